#include <algorithm>

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/export.h"
#include "cli/journal_check.h"
#include "cli/register_files.h"
#include "cli/statement_fields.h"
#include "common/globals.h"
#include "sys/env.h"
#include "sys/io_result.h"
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

// The checkbooks of the data folder (names ending in .CKB in any case), by name.
std::vector<std::string> CheckbookNames() {
  std::vector<std::string> names, books;
  if (sys::Os().ListDir(DataDir.c_str(), names) != 0) return books;
  for (const std::string& n : names)
    if (n.size() > 4 && n[0] != '.' && Folded(n.substr(n.size() - 4)) == "ckb") books.push_back(n);
  std::sort(books.begin(), books.end());
  return books;
}

// Reads the whole books into `books`; the code a file did not open with (its name in
// `failed`), or kUnwritable with the file in `failed` and the record's position in `bad`.
int ReadBooks(BooksExport& books, const TDateRange& range, std::string& failed, int32_t& bad) {
  const std::vector<TCardRec> cards = ReadCards(CardFileName());
  for (const std::string& name : CheckbookNames()) {
    failed = name;
    TCheckFile file;
    if (const int code = file.Init(DataDir + "/" + name, false); code != 0) return code;
    CheckbookExport book;
    book.Name = name.substr(0, name.size() - 4);
    book.Records = ReadAll(file);
    file.Done();
    book.Cards = cards;
    if ((bad = UnwritableRecord(book.Records, range)) >= 0) return kUnwritable;
    books.Checkbooks.push_back(std::move(book));
  }
  failed = "CARDTRAN.CRD";
  books.Cards.Cards = cards;
  TCardTransFile trans;
  const int code = trans.Init(CardTransFileName(), false);
  if (code == sys::kFileNotFound) return 0;  // no card register: the checkbooks alone
  if (code != 0) return code;
  books.Cards.Records = trans.ReadRange(0, trans.Count());
  trans.Done();
  if ((bad = UnwritableRecord(books.Cards.Records, range)) >= 0) return kUnwritable;
  return 0;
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
    err << "tallywick: " << failed << ": " << OpenProblem(code) << "; nothing exported\n";
    return kExitFailure;
  }
  return WriteExport(ExportBooks(books, o.Export, o.Range), out, err) ? kExitOk : kExitFailure;
}

// Reading only for the span of an export: it needs no folder where a journal can be made.
struct ReadingOnly {
  ReadingOnly() { sys::SetReadingOnly(true); }
  ~ReadingOnly() { sys::SetReadingOnly(false); }
  ReadingOnly(const ReadingOnly&) = delete;
  ReadingOnly& operator=(const ReadingOnly&) = delete;
};

}  // namespace

int RunExport(const Options& o, std::ostream& out, std::ostream& err) {
  if (o.All) {
    if (!DataFolderUsable("", err)) return kExitFailure;
    if (!RecoverBeforeOpening(DataDir + "/CARDTRAN.CRD", o.Force, err)) return kExitFailure;
    const ReadingOnly readingOnly;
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
  const ReadingOnly readingOnly;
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
  return WriteExport(text, out, err) ? kExitOk : kExitFailure;
}

}  // namespace cli
