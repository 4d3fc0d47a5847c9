#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/export.h"
#include "cli/journal_check.h"
#include "cli/register_files.h"
#include "common/globals.h"
#include "sys/transaction.h"

namespace cli {

namespace {

// The code a register refused for a record no format can write (see UnwritableRecord).
constexpr int kUnwritable = -1;

// Each reader fills `text` with the export, or returns the code the register did not open
// with, or kUnwritable with the record's position in `bad`.
int ExportCardRegister(const RegisterName& reg, const Options& o, std::string& text, int32_t& bad) {
  TCardTransFile file;
  const int code = file.Init(reg.Path, false);
  if (code != 0) return code;
  CardExport data;
  data.Records.resize(static_cast<std::size_t>(file.Count()));
  for (std::size_t i = 0; i < data.Records.size(); ++i)
    file.Read(static_cast<int32_t>(i), data.Records[i]);
  file.Done();
  // The cards the transactions name are those of the card file beside them.
  data.Cards = ReadCards(DirectoryOf(reg.Path) + "CREDIT.CRD");
  bad = UnwritableRecord(data.Records, o.Range);
  if (bad >= 0) return kUnwritable;
  text = ExportCards(data, o.Export, o.Range);
  return 0;
}

int ExportCheckRegister(const RegisterName& reg, const Options& o, std::string& text,
                        int32_t& bad) {
  TCheckFile file;
  const int code = file.Init(reg.Path, false);
  if (code != 0) return code;
  CheckbookExport data;
  data.Name = reg.Stem;
  data.Records = ReadAll(file);
  file.Done();
  // Check entry books card payments in the data directory's card file.
  data.Cards = ReadCards(DataDir + "/CREDIT.CRD");
  bad = UnwritableRecord(data.Records, o.Range);
  if (bad >= 0) return kUnwritable;
  text = ExportCheckbook(data, o.Export, o.Range);
  return 0;
}

}  // namespace

int RunExport(const Options& o, std::ostream& out, std::ostream& err) {
  const RegisterName reg = ResolveRegister(o.File);
  if (reg.Kind == RegisterKind::kCardList) {
    err << "tallywick: " << reg.Display
        << ": the card list is not a register: export CARDTRAN.CRD for the cards\n";
    return kExitFailure;
  }
  if (!DataFolderUsable(o.File, err)) return kExitFailure;
  if (!RecoverBeforeOpening(reg.Path, o.Force, err)) return kExitFailure;
  // An export only reads: it needs no folder where a journal can be made.
  struct ReadingOnly {
    ReadingOnly() { sys::SetReadingOnly(true); }
    ~ReadingOnly() { sys::SetReadingOnly(false); }
  } readingOnly;
  std::string text;
  int32_t bad = -1;
  const int code = reg.Kind == RegisterKind::kCardTrans ? ExportCardRegister(reg, o, text, bad)
                                                        : ExportCheckRegister(reg, o, text, bad);
  if (code == kUnwritable) {
    err << "tallywick: " << reg.Display << ": record # " << bad
        << " holds an amount out of range (bad bytes); nothing exported\n";
    return kExitFailure;
  }
  if (code != 0) {
    err << "tallywick: " << reg.Display << ": " << OpenProblem(code) << "\n";
    return kExitFailure;
  }
  out << text;
  out.flush();
  if (!out) {
    err << "tallywick: cannot write the export\n";
    return kExitFailure;
  }
  return kExitOk;
}

}  // namespace cli
