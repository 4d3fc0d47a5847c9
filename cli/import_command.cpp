#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <new>
#include <sstream>
#include <string_view>
#include <thread>
#include <utility>

#include "cli/card_import.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/export_text.h"
#include "cli/import_plan.h"
#include "cli/journal_check.h"
#include "cli/register_files.h"
#include "cli/statement_accounts.h"
#include "cli/statement_category.h"
#include "cli/statement_fields.h"
#include "cli/statement_formats.h"
#include "common/convert.h"
#include "common/convert_fields.h"
#include "common/globals.h"
#include "data/card_file.h"
#include "store/history.h"
#include "store/transaction.h"
#include "sys/cp437.h"
#include "sys/env.h"
#include "sys/io_result.h"
#include "sys/path_names.h"

namespace cli {

namespace {

// The most a statement that fits a register can be: 32,767 transactions at a few hundred
// bytes each in the wordiest format (OFX) stay far below it. Nothing larger is read.
constexpr std::size_t kMaxStatementBytes = std::size_t{64} << 20;

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ > STDERR_FILENO) sys::Os().Close(fd_);
  }
  int Get() const { return fd_; }

 private:
  int fd_;
};

std::string TooLarge() {
  return "more than " + std::to_string(kMaxStatementBytes >> 20) +
         " MiB, more than a statement that fits a register (32767 records) can be";
}

// What the next read asks for: the room left first; then the text's room doubles up to the
// bound, so no more than the bound (and the old copy while it moves) is ever held, whatever
// a pipe goes on sending. 0 when the text holds the bound.
std::size_t NextPiece(std::string& text) {
  if (text.capacity() == text.size() && text.size() < kMaxStatementBytes)
    text.reserve(std::min(std::max<std::size_t>(2 * text.capacity(), 65536), kMaxStatementBytes));
  return std::min(text.capacity(), kMaxStatementBytes) - text.size();
}

// A program started beside the import (`cat s.csv > pipe &`) may open a named pipe just
// after it: so long it is waited for, and no longer.
constexpr int kWriterWaitMs = 3000;

// Waits until a program has the named pipe `fd` (opened without blocking) open for writing,
// kWriterWaitMs at most; the byte a read may already take is the first of `text`. False,
// with the problem, when no program opens it for writing in that time.
bool WaitForWriter(int fd, std::string& text, std::string& problem) {
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    char first = 0;
    const ssize_t n = sys::Os().Read(fd, &first, 1);
    if (n == 1) {
      text.push_back(first);
      return true;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;  // written to later
    if (n < 0 && errno != EINTR) {
      problem = std::strerror(errno);
      return false;
    }
    // The end of the file: no writer (yet).
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - start)
                            .count();
    if (waited >= kWriterWaitMs) break;
    pollfd ready{fd, POLLIN, 0};
    const int timeout = static_cast<int>(std::min<int64_t>(100, kWriterWaitMs - waited));
    // A writer that came and went leaves the pipe hung up: poll no longer waits then.
    if (::poll(&ready, 1, timeout) > 0 && (ready.revents & POLLIN) == 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(timeout));
  }
  problem = "is a named pipe that no program writes to";
  return false;
}

bool NotReadable(const struct stat& info, std::string& problem) {
  if (S_ISREG(info.st_mode) || S_ISFIFO(info.st_mode)) return false;
  problem = S_ISDIR(info.st_mode) ? "is a directory" : "is not a file: devices are not read";
  return true;
}

// Clears O_NONBLOCK of `fd`; false, with the problem, when it cannot.
bool MakeBlocking(int fd, std::string& problem) {
  if (sys::Os().SetNonBlocking(fd, false) == 0) return true;
  problem = std::strerror(errno);
  return false;
}

// Reads `fd` to its end onto `text`, `piece` bytes at first; false, with the problem, when a
// read fails or the text would pass kMaxStatementBytes.
bool ReadToEnd(int fd, std::size_t piece, std::string& text, std::string& problem) {
  text.reserve(std::min(piece, kMaxStatementBytes));
  for (;;) {
    const std::size_t had = text.size();
    piece = std::min(piece, kMaxStatementBytes - had);
    // At the bound one byte more, read aside, tells a statement of the bound from a larger one.
    char beyond = 0;
    if (piece > 0) text.resize(had + piece);
    const ssize_t n =
        sys::Os().Read(fd, piece > 0 ? text.data() + had : &beyond, piece > 0 ? piece : 1);
    const int error = errno;
    if (piece > 0) text.resize(had + static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
    if (n < 0 && error == EINTR) continue;
    if (n < 0) {
      problem = std::strerror(error);
      return false;
    }
    if (n == 0) return true;
    if (piece == 0) {
      problem = TooLarge();
      return false;
    }
    piece = NextPiece(text);
  }
}

// The statement at `path` ("-": standard input), a file or a pipe, read whole up to
// kMaxStatementBytes; false, with the problem, for anything else or anything larger.
bool ReadStatementBytes(const std::string& path, std::string& text, std::string& problem) {
  const bool standardInput = path == "-";
  struct stat info {};
  // Looked at before it is opened: opening a device may already do something.
  if (!standardInput && sys::Os().Stat(path.c_str(), &info) == 0 && NotReadable(info, problem))
    return false;
  // Opened without waiting: a named pipe that no program writes to would block the open.
  const FileDescriptor fd(
      standardInput
          ? STDIN_FILENO
          : sys::Os().Open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0));
  if (fd.Get() < 0 || sys::Os().FStat(fd.Get(), &info) != 0) {
    problem = std::strerror(errno);
    return false;
  }
  if (NotReadable(info, problem)) return false;
  text.clear();
  if (!standardInput && S_ISFIFO(info.st_mode) && !WaitForWriter(fd.Get(), text, problem))
    return false;
  // A pipe with a writer is read as it comes, waiting for the writer, as any reader does.
  if (!standardInput && !MakeBlocking(fd.Get(), problem)) return false;
  if (S_ISREG(info.st_mode) && static_cast<uint64_t>(info.st_size) > kMaxStatementBytes) {
    problem = TooLarge();
    return false;
  }
  // Read straight into the text: a regular file in one read of its size (and one more to
  // see its end), a pipe a piece at a time.
  return ReadToEnd(fd.Get(),
                   S_ISREG(info.st_mode) ? static_cast<std::size_t>(info.st_size) + 1 : 65536, text,
                   problem);
}

// The one account of the statement to import (--account picks it out of several).
int ChooseAccount(const Options& o, Statement& st, std::ostream& err) {
  const AccountChoice choice = PickAccount(st, o.Account);
  if (choice.Code == kExitOk) return kExitOk;
  const std::size_t eol = std::min(choice.Problem.find('\n'), choice.Problem.size());
  err << "tallywick: " << ShownText(o.StatementPath) << ": " << choice.Problem.substr(0, eol);
  if (choice.Code == kExitFailure) err << "; nothing imported";
  err << choice.Problem.substr(eol) << "\n";
  return choice.Code;
}

// What the summary adds when part of the statement was left out.
std::string LeftOut(const Statement& st) {
  if (st.InvestmentLinesLeftOut == 0) return {};
  return ", " + std::to_string(st.InvestmentLinesLeftOut) + " investment line" +
         (st.InvestmentLinesLeftOut == 1 ? "" : "s") + " left out";
}

// A listed line is built in a buffer with room for its longest fields (a description and a
// category of three-byte characters, the widest amounts) and the slack the field writers
// may use.
constexpr std::size_t kListedLineRoom = 512;

// CP437 text as UTF-8 at `out`, `width` columns padded with blanks (0: as long as it is):
// printable ASCII is the same byte in both. Returns the end.
char* PutCp437(char* out, std::string_view bytes, std::size_t width) {
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7F) {
      *out++ = c;
    } else {
      const std::string glyph = sys::Cp437ToUtf8(std::string_view(&c, 1));
      out = std::copy(glyph.begin(), glyph.end(), out);
    }
  }
  if (bytes.size() < width) out = std::fill_n(out, width - bytes.size(), ' ');
  return out;
}

char* PutText(char* out, std::string_view text) {
  return std::copy(text.begin(), text.end(), out);
}

// "  1/15/2024  CHECK   101  COFFEE SHOP             -42.50    1457.50"
char* PutRecordLine(char* out, const TCheckRec& r) {
  out = PutDateField(out, r.Month, r.Day, r.Year);
  out = PutText(out, "  ");
  out = PutText(out, CheckTypeName(r.TransType));
  out = PutText(out, "  ");
  out = r.CheckNum != 0 ? PutIntField(out, r.CheckNum, 5) : std::fill_n(out, 5, ' ');
  out = PutText(out, "  ");
  out = PutCp437(out, r.Description.View().substr(0, 20), 20);
  out = PutText(out, "  ");
  out = PutAmountField(out, r.Amount, 10);
  out = PutText(out, "  ");
  return PutAmountField(out, r.Balance, 10);
}

int StatementFailure(const std::string& path, const StatementError& e, std::ostream& err) {
  err << "tallywick: " << ShownText(path);
  if (e.Line > 0) err << ":" << e.Line;
  err << ": " << ShownText(e.Problem) << "; nothing imported\n";
  return kExitFailure;
}

// The statement the options name, read whole; an exit code other than kExitOk, with the
// problem written to `err`, when it cannot be read.
int ReadStatement(const Options& o, Statement& st, std::ostream& err) {
  const StatementFormat* format = o.Format != nullptr ? o.Format : FormatOfPath(o.StatementPath);
  if (format == nullptr) {
    err << "tallywick: " << o.StatementPath
        << ": cannot tell the format from the name: give --format " << FormatChoices(", ", " or ")
        << "\n"
        << kHelpPointer;
    return kExitUsage;
  }
  if (const std::string misplaced = OptionNotFor(*format, o.Csv); !misplaced.empty()) {
    err << "tallywick: " << misplaced << "\n";
    return kExitUsage;
  }
  std::string text, problem;
  // Memory that runs out while the statement is read or its lines are built is said, with
  // nothing changed, like any other reason a statement cannot be read.
  try {
    if (!ReadStatementBytes(o.StatementPath, text, problem)) {
      err << "tallywick: " << ShownText(o.StatementPath) << ": " << problem
          << "; nothing imported\n";
      return kExitFailure;
    }
    st = format->Read(text, o.Csv);
  } catch (const std::bad_alloc&) {
    err << "tallywick: " << ShownText(o.StatementPath)
        << ": out of memory while reading the statement; nothing imported\n";
    return kExitFailure;
  }
  if (!st.Ok) return StatementFailure(o.StatementPath, st.Error, err);
  return ChooseAccount(o, st, err);
}

// With --categories, the statement must give categories the records can take: a statement
// without any, or with a name no record can keep, is refused rather than imported without.
int CheckCategories(const Options& o, const Statement& st, std::ostream& err) {
  if (!st.CategoriesGiven)
    return StatementFailure(o.StatementPath,
                            {0,
                             "--categories: the statement gives no categories (no category "
                             "column such as Category or Kategorie, no QIF L line)"},
                            err);
  if (const StatementError e = CategoryProblem(st); !e.Problem.empty())
    return StatementFailure(o.StatementPath, e, err);
  return kExitOk;
}

// What the summary adds when the statement held more than transactions: ", 2 rows skipped".
std::string SummaryNotes(const Statement& st, int numbersInDescription) {
  std::string notes;
  const auto skipped = [&notes](int n, const char* one, const char* many) {
    if (n > 0) notes += ", " + std::to_string(n) + " " + (n == 1 ? one : many) + " skipped";
  };
  skipped(st.RowsSkipped - st.HeadersSkipped - st.BalanceRowsSkipped, "row without a transaction",
          "rows without a transaction");
  skipped(st.HeadersSkipped, "repeated header", "repeated headers");
  skipped(st.BalanceRowsSkipped, "balance row (no transaction)", "balance rows (no transaction)");
  if (numbersInDescription > 0)
    notes += ", " + std::to_string(numbersInDescription) + " check number" +
             (numbersInDescription == 1 ? "" : "s") +
             " too large for the register kept in the description";
  return notes + LeftOut(st);
}

// "line 12:  1/16/2024    -42.50  CHECK 101": a statement line beside the record it matched.
void AppendStatementLine(std::string& out, const StatementLine& line) {
  out += "line ";
  AppendInt(out, line.Line, 0);
  out += ": ";
  AppendInt(out, line.Date.Month, 2);
  out += '/';
  AppendInt(out, line.Date.Day, 2);
  out += '/';
  AppendInt(out, line.Date.Year, 4);
  out += "  ";
  AppendAmount(out, line.Amount, 10);
  out += "  ";
  out += sys::Cp437ToUtf8(line.Description);
}

// "  Food:Groceries" after a record to add: the category --categories gives it.
char* PutCategory(char* out, const std::vector<std::string>& categories, std::size_t i) {
  if (i >= categories.size() || categories[i].empty()) return out;
  return PutText(PutText(out, "  "), ShownText(categories[i]));
}

// The listing is built whole and written at once: tens of thousands of lines through the
// stream one field at a time would cost more than reading the statement.
void PrintDryRun(const std::vector<TCheckRec>& existing, const Statement& st,
                 const ImportPlan& plan, bool categories, std::ostream& out) {
  std::string text;
  text.reserve((plan.MarkPaid.size() * 2 + plan.Appends.size() + 1) * 100);
  char line[kListedLineRoom];
  for (std::size_t i = 0; i < plan.MarkPaid.size(); ++i) {
    char* end = PutText(line, "mark paid  ");
    end = PutRecordLine(end, existing[static_cast<std::size_t>(plan.MarkPaid[i])]);
    end = PutText(end, "  <- ");
    text.append(line, end);
    AppendStatementLine(text, plan.MatchedBy[i]);
    text += '\n';
  }
  for (std::size_t i = 0; i < plan.Appends.size(); ++i) {
    char* end = PutText(line, "add        ");
    end = PutRecordLine(end, plan.Appends[i]);
    if (categories) end = PutCategory(end, plan.AppendCategories, i);
    *end++ = '\n';
    text.append(line, end);
  }
  text += "dry run: ";
  text += std::to_string(plan.Appends.size());
  text += " to add, ";
  text += std::to_string(plan.MarkPaid.size());
  text += " to mark paid, ";
  text += std::to_string(plan.AlreadyThere);
  text += " already there";
  text += SummaryNotes(st, plan.NumbersInDescription);
  text += "; nothing changed\n";
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// "  1/15/2024  PURCH   COFFEE SHOP               -3.50": a card transaction to add.
void PrintCardDryRun(const CardImportPlan& plan, const Statement& st, bool categories,
                     std::ostream& out) {
  std::string text;
  char line[kListedLineRoom];
  for (std::size_t i = 0; i < plan.Inserts.size(); ++i) {
    const TCardTransRec& r = plan.Inserts[i];
    char* end = PutText(line, "add        ");
    end = PutDateField(end, r.Month, r.Day, r.Year);
    end = PutText(end, "  ");
    end = PutText(end, CardTransTypeName(r.TransType));
    end = PutText(end, "  ");
    end = PutCp437(end, r.Description.View().substr(0, 20), 20);
    end = PutText(end, "  ");
    end = PutAmountField(end, r.Amount, 10);
    if (categories) end = PutCategory(end, plan.InsertCategories, i);
    *end++ = '\n';
    text.append(line, end);
  }
  text += "dry run: " + std::to_string(plan.Inserts.size()) + " to add, " +
          std::to_string(plan.AlreadyThere) + " already there" + SummaryNotes(st, 0) +
          "; nothing changed\n";
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// Sets the run to reading only (a dry run) for its span.
class ReadingOnlyWhile {
 public:
  explicit ReadingOnlyWhile(bool on) : on_(on) { store::SetReadingOnly(on); }
  ~ReadingOnlyWhile() {
    if (on_) store::SetReadingOnly(false);
  }
  ReadingOnlyWhile(const ReadingOnlyWhile&) = delete;
  ReadingOnlyWhile& operator=(const ReadingOnlyWhile&) = delete;

 private:
  bool on_;
};

// The import's operation was given up over a change from outside: said, and a failure.
int GivenUp(const RegisterName& reg, std::ostream& err) {
  err << "tallywick: " << reg.Display
      << ": changed by another program while the import ran; nothing was imported\n";
  return kExitFailure;
}

std::string StepText(const Options& o, const RegisterName& reg, const std::string& what) {
  return "Import of " + sys::BaseName(o.StatementPath) + " into " + sys::BaseName(reg.Path) + ": " +
         what;
}

int ImportIntoCheckbook(const Options& o, const RegisterName& reg, const Statement& st,
                        std::ostream& out, std::ostream& err) {
  TCheckFile file;
  const ReadingOnlyWhile readingOnly(o.DryRun);
  int code = file.Init(reg.Path, false);
  const bool create = code == sys::kFileNotFound && o.Create;
  if (code != 0 && !create) {
    err << "tallywick: " << reg.Display << ": " << OpenProblem(code);
    if (code == sys::kFileNotFound)
      err << " (--create makes a new checkbook of that name, empty, before the import)";
    err << "\n";
    return kExitFailure;
  }
  // The file stays open from the first read to the last write, so the plan's positions and
  // balances are those of the file it is applied to. A checkbook --create makes is planned
  // empty and made only once the plan and the undo history allow the import.
  std::vector<TCheckRec> existing = create ? std::vector<TCheckRec>() : ReadAll(file);
  ImportPlan plan = PlanImport(existing, st.Lines);
  const auto close = [&] {
    if (!create) file.Done();
  };
  if (!plan.Ok) {
    close();
    return StatementFailure(o.StatementPath, plan.Error, err);
  }
  if (o.DryRun) {
    PrintDryRun(existing, st, plan, o.Categories, out);
    close();
    return kExitOk;
  }
  // The import becomes a step of the undo history; with the history held elsewhere it
  // would be a change no Undo could follow, so it waits.
  if (!OpenUndoHistory(err, true)) {
    close();
    return kExitFailure;
  }
  if (create) {
    if ((code = file.Init(reg.Path, true)) != 0) {
      err << "tallywick: " << reg.Display << ": " << OpenProblem(code) << "; nothing imported\n";
      return kExitFailure;
    }
    // Made by another program since it was found missing: planned again on what it holds.
    if (file.Count() != 0) plan = PlanImport(existing = ReadAll(file), st.Lines);
  }
  const store::StepLabel step(StepText(o, reg,
                                       (create ? "new checkbook, " : "") +
                                           std::to_string(plan.Appends.size()) + " added, " +
                                           std::to_string(plan.MarkPaid.size()) + " marked paid"));
  if (plan.Ok) ApplyImport(file, plan, o.Categories);
  WarnUnkeptStep(err);
  if (plan.Ok && store::Transaction::GivenUp()) {
    file.Done();
    return GivenUp(reg, err);
  }
  const int closed = file.Done();
  if (!plan.Ok) return StatementFailure(o.StatementPath, plan.Error, err);
  if (closed != 0) {
    err << "tallywick: " << reg.Display << ": " << OpenProblem(closed) << " while closing\n";
    return kExitFailure;
  }
  out << plan.Appends.size() << " added, " << plan.MarkPaid.size() << " marked paid, "
      << plan.AlreadyThere << " already there" << SummaryNotes(st, plan.NumbersInDescription)
      << "\n";
  return kExitOk;
}

// The card file the transactions' running values are made from is the data folder's (as
// the screens rebalance): a CARDTRAN.CRD elsewhere would be rebalanced with other cards.
bool BesideTheCards(const RegisterName& reg) {
  struct stat a {
  }, b{};
  const std::string dir = sys::DirPrefix(reg.Path);
  return sys::Os().Stat(dir.empty() ? "." : dir.c_str(), &a) == 0 &&
         sys::Os().Stat(DataDir.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

int ImportIntoCards(const Options& o, const RegisterName& reg, const Statement& st,
                    std::ostream& out, std::ostream& err) {
  if (!BesideTheCards(reg)) {
    err << "tallywick: " << reg.Display
        << ": card statements go into the data folder's CARDTRAN.CRD (give --data DIR)\n";
    return kExitFailure;
  }
  const ReadingOnlyWhile readingOnly(o.DryRun);
  std::vector<TCardRec> cards;
  {
    TCardFile cardFile;
    if (const int code = cardFile.Init(CardFileName(), false); code != 0) {
      err << "tallywick: CREDIT.CRD: " << OpenProblem(code) << "; nothing imported\n";
      return kExitFailure;
    }
    cards.resize(static_cast<std::size_t>(cardFile.Count()));
    for (std::size_t i = 0; i < cards.size(); ++i) cardFile.Read(static_cast<int32_t>(i), cards[i]);
    cardFile.Done();
  }
  const CardChoice choice = PickCard(cards, o.Card);
  if (choice.Card < 0) {
    // As a --account that names no account or several: a usage error.
    err << "tallywick: " << reg.Display << ": " << choice.Problem << "\n";
    return kExitUsage;
  }
  TCardTransFile file;
  if (const int code = file.Init(reg.Path, false); code != 0) {
    err << "tallywick: " << reg.Display << ": " << OpenProblem(code) << "\n";
    return kExitFailure;
  }
  const std::vector<TCardTransRec> all = file.ReadRange(0, file.Count());
  const CardImportPlan plan =
      PlanCardImport(all, choice.Card, cards[static_cast<std::size_t>(choice.Card)], st.Lines);
  if (!plan.Ok || o.DryRun || !OpenUndoHistory(err, true)) {
    file.Done();
    if (!plan.Ok) return StatementFailure(o.StatementPath, plan.Error, err);
    if (!o.DryRun) return kExitFailure;
    PrintCardDryRun(plan, st, o.Categories, out);
    return kExitOk;
  }
  const std::string cardName =
      Utf8Text(cards[static_cast<std::size_t>(choice.Card)].Description.View());
  const store::StepLabel step(
      StepText(o, reg, std::to_string(plan.Inserts.size()) + " added to " + cardName));
  const bool fits = ApplyCardImport(file, plan, choice.Card, o.Categories);
  WarnUnkeptStep(err);
  if (store::Transaction::GivenUp()) {
    file.Done();
    return GivenUp(reg, err);
  }
  const int closed = file.Done();
  if (!fits) {
    err << "tallywick: " << o.StatementPath
        << ": the card's running values would leave the range of the register; nothing "
           "imported\n";
    return kExitFailure;
  }
  if (closed != 0) {
    err << "tallywick: " << reg.Display << ": " << OpenProblem(closed) << " while closing\n";
    return kExitFailure;
  }
  out << plan.Inserts.size() << " added, " << plan.AlreadyThere << " already there"
      << SummaryNotes(st, 0) << "\n";
  return kExitOk;
}

}  // namespace

int RunImport(const Options& o, std::ostream& out, std::ostream& err) {
  const RegisterName reg = ResolveRegister(o.File);
  const bool cards = reg.Kind == RegisterKind::kCardTrans;
  if (reg.Kind == RegisterKind::kCardList) {
    err << "tallywick: " << reg.Display
        << ": the card list holds no transactions: import into CARDTRAN.CRD with --card\n";
    return kExitFailure;
  }
  if (cards && o.Create) {
    err << "tallywick: --create makes checkbooks; the card register is made by the screens\n";
    return kExitUsage;
  }
  if (!cards && !o.Card.empty()) {
    err << "tallywick: --card is for CARDTRAN.CRD, not a checkbook\n";
    return kExitUsage;
  }
  Statement st;
  if (const int read = ReadStatement(o, st, err); read != kExitOk) return read;
  if (o.Categories && CheckCategories(o, st, err) != kExitOk) return kExitFailure;
  if (!DataFolderUsable(o.File, err)) return kExitFailure;

  if (!RecoverBeforeOpening(reg.Path, o.Force, err)) return kExitFailure;
  // Said before anything is changed: without a journal an import cannot be made whole.
  const std::string journals = JournalFolderOf(reg.Path);
  if (const std::string problem = store::JournalFolderProblem(journals);
      !problem.empty() && !o.DryRun) {
    err << "tallywick: no journal can be made in " << journals << " (" << problem
        << "); nothing imported\n";
    return kExitFailure;
  }
  return cards ? ImportIntoCards(o, reg, st, out, err) : ImportIntoCheckbook(o, reg, st, out, err);
}

}  // namespace cli
