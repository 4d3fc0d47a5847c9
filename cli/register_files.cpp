/*
 * Turns the register name a user types into a path to open, checks the folder it is looked up in,
 * and loads whole files of records. The lookup and the folder check share the global DataDir and
 * one rule: a name with a "/" stands for itself, any other belongs to the data folder. The kind of
 * a register is judged from its file name, not from its contents.
 */
#include "cli/register_files.h"

#include "cli/statement_fields.h"
#include "common/globals.h"
#include "sys/dos.h"
#include "sys/folders.h"
#include "sys/io_result.h"
#include "sys/path_names.h"

namespace cli {

RegisterName ResolveRegister(const std::string& typed) {
  RegisterName r;
  std::string name = typed;
  const std::string dir = sys::DirPrefix(name);
  const std::string base = name.substr(dir.size());
  // Only the part after the folder is searched for a dot, so "../house" still becomes
  // "../house.CKB".
  if (base.find('.') == std::string::npos) name += ".CKB";
  r.Display = name;
  r.Path = sys::ResolveNameIgnoringCase(name.find('/') == std::string::npos ? DataDir + "/" + name
                                                                            : name);
  const std::string file = r.Path.substr(sys::DirPrefix(r.Path).size());
  const std::size_t dot = file.rfind('.');
  // The last dot ends the stem: "A.B.CKB" gives "A.B".
  r.Stem = dot == std::string::npos ? file : file.substr(0, dot);
  // Folded drops the dot as well as the case, hence "cardtrancrd" for CARDTRAN.CRD.
  const std::string folded = Folded(file);
  if (folded == "cardtrancrd") {
    r.Kind = RegisterKind::kCardTrans;
  } else if (folded == "creditcrd") {
    r.Kind = RegisterKind::kCardList;
  }
  return r;
}

bool DataFolderUsable(const std::string& typed, std::ostream& err) {
  if (!DataDirGiven && typed.find('/') != std::string::npos) return true;
  const std::string problem = sys::FolderProblem(DataDir);
  if (problem.empty()) return true;
  err << "tallywick: the data folder " << DataDir << " " << problem << "\n";
  return false;
}

std::string OpenProblem(int code) {
  switch (code) {
    case sys::kFileNotFound:
      return "file not found";
    case sys::kPathNotFound:
      return "path not found";
    case sys::kTooManyOpenFiles:
      return "too many open files";
    case sys::kAccessDenied:
      return "access denied";
    case sys::kSharingViolation:
      return "in use by another copy of tallywick";
    case sys::kJournalHeld:
      return "the books are closed to changes (a journal was not applied)";
    default:
      return "cannot open (error " + std::to_string(code) + ")";
  }
}

// The records of the whole register, in file order.
std::vector<TCheckRec> ReadAll(TCheckFile& file) {
  return file.ReadRange(0, file.Count());
}

// Every card of a card file that opens; none when it does not.
std::vector<TCardRec> ReadCards(const std::string& path) {
  std::vector<TCardRec> cards;
  TCardFile file;
  // Init returns 0 on success; Done is called only after that.
  if (file.Init(sys::ResolveNameIgnoringCase(path), false) != 0) return cards;
  cards.resize(static_cast<std::size_t>(file.Count()));
  for (std::size_t i = 0; i < cards.size(); ++i) file.Read(static_cast<int32_t>(i), cards[i]);
  file.Done();
  return cards;
}

}  // namespace cli
