#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/import_plan.h"
#include "cli/register_files.h"
#include "cli/statement_fields.h"
#include "common/convert.h"
#include "sys/cp437.h"

namespace cli {

namespace {

StatementFormat FormatFromName(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  const std::string ext = dot == std::string::npos ? "" : Folded(path.substr(dot));
  if (ext == "ofx" || ext == "qfx") return StatementFormat::kOfx;
  if (ext == "qif") return StatementFormat::kQif;
  if (ext == "csv") return StatementFormat::kCsv;
  return StatementFormat::kFromExtension;
}

// The most a statement that fits a register can be: 32,767 transactions at a few hundred
// bytes each in the wordiest format (OFX) stay far below it. Nothing larger is read.
constexpr std::size_t kMaxStatementBytes = std::size_t{64} << 20;

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ > STDERR_FILENO) ::close(fd_);
  }
  int Get() const { return fd_; }

 private:
  int fd_;
};

std::string TooLarge() {
  return "more than " + std::to_string(kMaxStatementBytes >> 20) +
         " MiB, more than a statement that fits a register (32767 records) can be";
}

// The statement at `path` ("-": standard input), a file or a pipe, read whole up to
// kMaxStatementBytes; false, with the problem, for anything else or anything larger.
// `pipe`: it cannot be opened again by its name (standard input, a pipe).
bool ReadStatementBytes(const std::string& path, std::string& text, bool& pipe,
                        std::string& problem) {
  const bool standardInput = path == "-";
  struct stat info {};
  // Looked at before it is opened: opening a device may already do something.
  if (!standardInput && ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) &&
      !S_ISFIFO(info.st_mode)) {
    problem = S_ISDIR(info.st_mode) ? "is a directory" : "is not a file: devices are not read";
    return false;
  }
  const FileDescriptor fd(standardInput ? STDIN_FILENO
                                        : ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  if (fd.Get() < 0 || ::fstat(fd.Get(), &info) != 0) {
    problem = std::strerror(errno);
    return false;
  }
  if (!S_ISREG(info.st_mode) && !S_ISFIFO(info.st_mode)) {
    problem = S_ISDIR(info.st_mode) ? "is a directory" : "is not a file: devices are not read";
    return false;
  }
  pipe = standardInput || !S_ISREG(info.st_mode);
  if (S_ISREG(info.st_mode) && static_cast<uint64_t>(info.st_size) > kMaxStatementBytes) {
    problem = TooLarge();
    return false;
  }
  text.clear();
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd.Get(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      problem = std::strerror(errno);
      return false;
    }
    if (n == 0) return true;
    if (text.size() + static_cast<std::size_t>(n) > kMaxStatementBytes) {
      problem = TooLarge();
      return false;
    }
    text.append(buf, static_cast<std::size_t>(n));
  }
}

// The OFX library reads files only: a statement from standard input or a pipe goes through a
// copy.
class TemporaryCopy {
 public:
  explicit TemporaryCopy(const std::string& text) {
    const char* dir = std::getenv("TMPDIR");
    std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/tallywick-XXXXXX";
    const FileDescriptor fd(::mkstemp(pattern.data()));
    if (fd.Get() < 0) return;
    path_ = pattern;
    std::size_t done = 0;
    while (done < text.size()) {
      const ssize_t n = ::write(fd.Get(), text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ok_ = done == text.size();
  }
  TemporaryCopy(const TemporaryCopy&) = delete;
  TemporaryCopy& operator=(const TemporaryCopy&) = delete;
  ~TemporaryCopy() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  bool Ok() const { return ok_; }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  bool ok_ = false;
};

bool AnyColumnOption(const CsvOptions& csv) {
  return !csv.DateCol.empty() || !csv.AmountCol.empty() || !csv.DescCol.empty() ||
         !csv.NumberCol.empty();
}

// A CSV option given with a statement of another format; an error, or nothing.
std::string OptionForAnotherFormat(StatementFormat format, const CsvOptions& csv) {
  if (format != StatementFormat::kCsv && AnyColumnOption(csv))
    return "--date-col, --amount-col, --desc-col and --number-col are for CSV statements";
  if (format == StatementFormat::kOfx && !csv.DateFormat.empty())
    return "--date-format is for CSV and QIF statements";
  return {};
}

// "  1/15/2024  CHECK   101  COFFEE SHOP             -42.50    1457.50"
std::string RecordLine(const TCheckRec& r) {
  std::string line = IntStr(r.Month, 2) + "/" + IntStr(r.Day, 2) + "/" + IntStr(r.Year, 4) + "  " +
                     std::string(CheckTypeName(r.TransType)) + "  " +
                     (r.CheckNum != 0 ? IntStr(r.CheckNum, 5) : std::string(5, ' ')) + "  " +
                     sys::Cp437ToUtf8(FitWidth(r.Description.View(), 20)) + "  " +
                     AmountStr(r.Amount, 10) + "  " + AmountStr(r.Balance, 10);
  return line;
}

int StatementFailure(const std::string& path, const StatementError& e, std::ostream& err) {
  err << "tallywick: " << path;
  if (e.Line > 0) err << ":" << e.Line;
  err << ": " << e.Problem << "; nothing imported\n";
  return kExitFailure;
}

// The statement the options name, read whole; an exit code other than kExitOk, with the
// problem written to `err`, when it cannot be read.
int ReadStatement(const Options& o, Statement& st, std::ostream& err) {
  StatementFormat format = o.Format;
  if (format == StatementFormat::kFromExtension) format = FormatFromName(o.StatementPath);
  if (format == StatementFormat::kFromExtension) {
    err << "tallywick: " << o.StatementPath
        << ": cannot tell the format from the name: give --format ofx, qif or csv\n"
        << UsageText();
    return kExitUsage;
  }
  if (const std::string wrong = OptionForAnotherFormat(format, o.Csv); !wrong.empty()) {
    err << "tallywick: " << wrong << "\n" << UsageText();
    return kExitUsage;
  }
  std::string text, problem;
  bool pipe = false;
  if (!ReadStatementBytes(o.StatementPath, text, pipe, problem)) {
    err << "tallywick: " << o.StatementPath << ": " << problem << "; nothing imported\n";
    return kExitFailure;
  }
  if (format == StatementFormat::kOfx && pipe) {
    const TemporaryCopy copy(text);
    if (!copy.Ok()) {
      err << "tallywick: " << o.StatementPath
          << ": cannot copy the statement for the OFX reader; nothing imported\n";
      return kExitFailure;
    }
    st = ReadOfx(copy.Path(), text);
  } else {
    st = format == StatementFormat::kOfx   ? ReadOfx(o.StatementPath, text)
         : format == StatementFormat::kQif ? ReadQif(text)
                                           : ReadCsv(text, o.Csv);
  }
  return st.Ok ? kExitOk : StatementFailure(o.StatementPath, st.Error, err);
}

// What the summary adds when the statement held more than transactions: ", 2 rows skipped".
std::string SummaryNotes(const Statement& st, const ImportPlan& plan) {
  std::string notes;
  if (st.RowsSkipped > 0)
    notes += ", " + std::to_string(st.RowsSkipped) + " row" + (st.RowsSkipped == 1 ? "" : "s") +
             " without a transaction skipped";
  if (plan.NumbersInDescription > 0)
    notes += ", " + std::to_string(plan.NumbersInDescription) + " check number" +
             (plan.NumbersInDescription == 1 ? "" : "s") +
             " too large for the register kept in the description";
  return notes;
}

// "line 12:  1/16/2024    -42.50  CHECK 101": a statement line beside the record it matched.
std::string StatementLineText(const StatementLine& line) {
  return "line " + std::to_string(line.Line) + ": " + IntStr(line.Date.Month, 2) + "/" +
         IntStr(line.Date.Day, 2) + "/" + IntStr(line.Date.Year, 4) + "  " +
         AmountStr(line.Amount, 10) + "  " + sys::Cp437ToUtf8(line.Description);
}

void PrintDryRun(const std::vector<TCheckRec>& existing, const Statement& st,
                 const ImportPlan& plan, std::ostream& out) {
  for (std::size_t i = 0; i < plan.MarkPaid.size(); ++i)
    out << "mark paid  " << RecordLine(existing[static_cast<std::size_t>(plan.MarkPaid[i])])
        << "  <- " << StatementLineText(plan.MatchedBy[i]) << "\n";
  for (const TCheckRec& r : plan.Appends) out << "add        " << RecordLine(r) << "\n";
  out << "dry run: " << plan.Appends.size() << " to add, " << plan.MarkPaid.size()
      << " to mark paid, " << plan.AlreadyThere << " already there" << SummaryNotes(st, plan)
      << "; nothing changed\n";
}

}  // namespace

int RunImport(const Options& o, std::ostream& out, std::ostream& err) {
  const RegisterName reg = ResolveRegister(o.File);
  if (reg.Kind != RegisterKind::kCheckbook) {
    err << "tallywick: " << reg.Display << ": import writes checkbooks only\n";
    return kExitFailure;
  }
  Statement st;
  if (const int read = ReadStatement(o, st, err); read != kExitOk) return read;
  if (!DataFolderUsable(o.File, err)) return kExitFailure;

  TCheckFile file;
  const int code = file.Init(reg.Path, false);
  if (code != 0) {
    err << "tallywick: " << reg.Display << ": " << OpenProblem(code) << "\n";
    return kExitFailure;
  }
  // The file stays open from the first read to the last write, so the plan's positions and
  // balances are those of the file it is applied to.
  const std::vector<TCheckRec> existing = ReadAll(file);
  const ImportPlan plan = PlanImport(existing, st.Lines);
  if (!plan.Ok) {
    file.Done();
    return StatementFailure(o.StatementPath, plan.Error, err);
  }
  if (o.DryRun) {
    PrintDryRun(existing, st, plan, out);
    file.Done();
    return kExitOk;
  }
  ApplyImport(file, plan);
  const int closed = file.Done();
  if (closed != 0) {
    err << "tallywick: " << reg.Display << ": " << OpenProblem(closed) << " while closing\n";
    return kExitFailure;
  }
  out << plan.Appends.size() << " added, " << plan.MarkPaid.size() << " marked paid, "
      << plan.AlreadyThere << " already there" << SummaryNotes(st, plan) << "\n";
  return kExitOk;
}

}  // namespace cli
