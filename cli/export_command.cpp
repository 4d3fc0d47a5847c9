#include <algorithm>

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/export.h"
#include "cli/journal_check.h"
#include "cli/register_files.h"
#include "cli/statement_fields.h"
#include "common/globals.h"
#include "data/money_books.h"
#include "store/book_snapshot.h"
#include "sys/dos.h"
#include "sys/env.h"
#include "sys/io_result.h"
#include "sys/path_names.h"

namespace cli {

namespace {

// The code a register refused for a record no format can write (see UnwritableRecord).
constexpr int kUnwritable = -1;

// The records a file's bytes hold; a trailing fragment is no record.
template <typename Rec>
std::vector<Rec> Records(const std::vector<uint8_t>& bytes) {
  std::vector<Rec> out(bytes.size() / Rec::kSize);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = Rec::Decode(bytes.data() + i * Rec::kSize);
  return out;
}

// The files an export reads, as they stood after the last finished change: an export never
// takes a lock, so it reads while the screens hold the books (see store/book_snapshot.h).
class BooksRead {
 public:
  // Adds a file to read; its index.
  std::size_t Add(const std::string& path) {
    files_.push_back({path, 0, {}});
    return files_.size() - 1;
  }
  // 0, or the code of reading them (kSharingViolation: they kept changing).
  int Take(const std::string& journalDir) { return store::TakeSnapshot(files_, journalDir); }
  const store::SnapshotFile& operator[](std::size_t i) const { return files_[i]; }
  // The cards of file `i`; none when it is missing or cannot be read, as the screens show.
  std::vector<TCardRec> Cards(std::size_t i) const {
    return files_[i].code == 0 ? Records<TCardRec>(files_[i].bytes) : std::vector<TCardRec>();
  }

 private:
  std::vector<store::SnapshotFile> files_;
};

// Each record's category, where the data folder keeps categories (a list, rules, or the
// register's own ones); none otherwise, and the export is as it always was.
std::vector<std::string> RecordCategories(const std::string& path, bool cards,
                                          const std::vector<uint8_t>& bytes) {
  const data::TMoneyLists lists = data::LoadMoneyLists(DataDir);
  std::string notice;
  bool own = false;
  std::vector<std::string> categories =
      data::CategoriesOf(path, cards ? data::RegisterKind::Card : data::RegisterKind::Checkbook,
                         bytes, data::TRuleEngine(lists.Rules), notice, own);
  if (!own && lists.Rules.empty() && lists.Categories.empty()) categories.clear();
  return categories;
}

std::string CardFileBeside(const std::string& dir) {
  return sys::ResolveNameIgnoringCase(dir + "CREDIT.CRD");
}

// Each reader fills `text` with the export, or returns the code the register did not open
// with, or kUnwritable with the record's position in `bad`.
int ExportRegister(const RegisterName& reg, const Options& o, std::string& text, int32_t& bad) {
  const bool cards = reg.Kind == RegisterKind::kCardTrans;
  BooksRead read;
  const std::size_t file = read.Add(reg.Path);
  // The cards a card register names are those of the card file beside it; check entry
  // books card payments in the data directory's card file.
  const std::size_t cardFile =
      read.Add(CardFileBeside(cards ? sys::DirPrefix(reg.Path) : DataDir + "/"));
  if (const int code = read.Take(JournalFolderOf(reg.Path)); code != 0) return code;
  if (read[file].code != 0) return read[file].code;
  if (cards) {
    CardExport data;
    data.Records = Records<TCardTransRec>(read[file].bytes);
    data.Cards = read.Cards(cardFile);
    data.Categories = RecordCategories(reg.Path, true, read[file].bytes);
    if ((bad = UnwritableRecord(data.Records, o.Range)) >= 0) return kUnwritable;
    text = ExportCards(data, o.Export, o.Range);
    return 0;
  }
  CheckbookExport data;
  data.Name = reg.Stem;
  data.Records = Records<TCheckRec>(read[file].bytes);
  data.Cards = read.Cards(cardFile);
  data.Categories = RecordCategories(reg.Path, false, read[file].bytes);
  if ((bad = UnwritableRecord(data.Records, o.Range)) >= 0) return kUnwritable;
  text = ExportCheckbook(data, o.Export, o.Range);
  return 0;
}

// The checkbooks of the data folder (names ending in .CKB in any case), by name.
std::vector<std::string> CheckbookNames() {
  std::vector<std::string> names, books;
  if (sys::Os().ListNames(DataDir.c_str(), names) != 0) return books;
  for (const std::string& n : names)
    if (n.size() > 4 && n[0] != '.' && Folded(n.substr(n.size() - 4)) == "ckb") books.push_back(n);
  std::sort(books.begin(), books.end());
  return books;
}

// Reads the whole books into `books`; the code a file could not be read with (its name in
// `failed`), or kUnwritable with the file in `failed` and the record's position in `bad`.
int ReadBooks(BooksExport& books, const TDateRange& range, std::string& failed, int32_t& bad) {
  const std::vector<std::string> names = CheckbookNames();
  BooksRead read;
  for (const std::string& name : names) {
    std::string path = DataDir;
    path += '/';
    read.Add(path += name);
  }
  const std::size_t trans = read.Add(CardTransFileName());
  const std::size_t cardFile = read.Add(CardFileName());
  failed = DataDir;
  if (const int code = read.Take(JournalFolderOf(CardTransFileName())); code != 0) return code;
  const std::vector<TCardRec> cards = read.Cards(cardFile);
  const auto path = [&](std::size_t i) { return DataDir + "/" + names[i]; };
  for (std::size_t i = 0; i < names.size(); ++i) {
    failed = names[i];
    if (read[i].code != 0) return read[i].code;
    CheckbookExport book;
    book.Name = names[i].substr(0, names[i].size() - 4);
    book.Records = Records<TCheckRec>(read[i].bytes);
    book.Cards = cards;
    book.Categories = RecordCategories(path(i), false, read[i].bytes);
    if ((bad = UnwritableRecord(book.Records, range)) >= 0) return kUnwritable;
    books.Checkbooks.push_back(std::move(book));
  }
  failed = "CARDTRAN.CRD";
  books.Cards.Cards = cards;
  if (read[trans].code == sys::kFileNotFound) return 0;  // no card register: the checkbooks alone
  if (read[trans].code != 0) return read[trans].code;
  books.Cards.Records = Records<TCardTransRec>(read[trans].bytes);
  books.Cards.Categories = RecordCategories(CardTransFileName(), true, read[trans].bytes);
  if ((bad = UnwritableRecord(books.Cards.Records, range)) >= 0) return kUnwritable;
  return 0;
}

std::string ReadProblem(int code) {
  if (code == sys::kSharingViolation)
    return "the books kept changing while they were read; nothing exported";
  if (code == sys::kDiskReadError)
    return "cannot be read, or is longer than any register can be; nothing exported";
  return OpenProblem(code);
}

// Writes the export text; false, said on `err`, when it cannot.
bool WriteExport(const std::string& text, std::ostream& out, std::ostream& err) {
  out << text;
  out.flush();
  if (out) return true;
  err << "tallywick: cannot write the export\n";
  return false;
}

int ExportAll(const Options& o, std::ostream& out, std::ostream& err) {
  BooksExport books;
  std::string failed;
  int32_t bad = -1;
  const int code = ReadBooks(books, o.Range, failed, bad);
  if (code == kUnwritable) {
    err << "tallywick: " << failed << ": record # " << bad
        << " holds an amount out of range (bad bytes); nothing exported\n";
    return kExitFailure;
  }
  if (code != 0) {
    err << "tallywick: " << failed << ": " << ReadProblem(code) << "\n";
    return kExitFailure;
  }
  return WriteExport(ExportBooks(books, o.Export, o.Range), out, err) ? kExitOk : kExitFailure;
}

}  // namespace

int RunExport(const Options& o, std::ostream& out, std::ostream& err) {
  if (o.All) {
    if (!DataFolderUsable("", err)) return kExitFailure;
    if (!RecoverBeforeOpening(CardTransFileName(), o.Force, err)) return kExitFailure;
    return ExportAll(o, out, err);
  }
  const RegisterName reg = ResolveRegister(o.File);
  if (reg.Kind == RegisterKind::kCardList) {
    err << "tallywick: " << reg.Display
        << ": the card list is not a register: export CARDTRAN.CRD for the cards\n";
    return kExitFailure;
  }
  if (!DataFolderUsable(o.File, err)) return kExitFailure;
  if (!RecoverBeforeOpening(reg.Path, o.Force, err)) return kExitFailure;
  std::string text;
  int32_t bad = -1;
  const int code = ExportRegister(reg, o, text, bad);
  if (code == kUnwritable) {
    err << "tallywick: " << reg.Display << ": record # " << bad
        << " holds an amount out of range (bad bytes); nothing exported\n";
    return kExitFailure;
  }
  if (code != 0) {
    err << "tallywick: " << reg.Display << ": " << ReadProblem(code) << "\n";
    return kExitFailure;
  }
  return WriteExport(text, out, err) ? kExitOk : kExitFailure;
}

}  // namespace cli
