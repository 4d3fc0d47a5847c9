#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/import_plan.h"
#include "cli/register_files.h"
#include "cli/statement_fields.h"
#include "common/convert.h"
#include "sys/cp437.h"
#include "sys/history.h"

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

bool ReadWholeFile(const std::string& path, std::string& text, std::string& problem) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    problem = "is a directory";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    problem = std::strerror(errno);
    return false;
  }
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) {
    problem = "read error";
    return false;
  }
  return true;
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
  std::string text, problem;
  if (!ReadWholeFile(o.StatementPath, text, problem)) {
    err << "tallywick: " << o.StatementPath << ": " << problem << "\n";
    return kExitFailure;
  }
  st = format == StatementFormat::kOfx   ? ReadOfx(o.StatementPath, text)
       : format == StatementFormat::kQif ? ReadQif(text)
                                         : ReadCsv(text, o.Csv);
  return st.Ok ? kExitOk : StatementFailure(o.StatementPath, st.Error, err);
}

void PrintDryRun(const std::vector<TCheckRec>& existing, const ImportPlan& plan,
                 std::ostream& out) {
  for (const int32_t pos : plan.MarkPaid)
    out << "mark paid  " << RecordLine(existing[static_cast<std::size_t>(pos)]) << "\n";
  for (const TCheckRec& r : plan.Appends) out << "add        " << RecordLine(r) << "\n";
  out << "dry run: " << plan.Appends.size() << " to add, " << plan.MarkPaid.size()
      << " to mark paid, " << plan.AlreadyThere << " already there; nothing changed\n";
}

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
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
    PrintDryRun(existing, plan, out);
    file.Done();
    return kExitOk;
  }
  // The import becomes a step of the undo history; with the history held elsewhere it
  // would be a change no Undo could follow, so it waits.
  if (!OpenUndoHistory(err, true)) {
    file.Done();
    return kExitFailure;
  }
  const sys::StepLabel step("Import of " + BaseName(o.StatementPath) + " into " +
                            BaseName(reg.Path) + ": " + std::to_string(plan.Appends.size()) +
                            " added, " + std::to_string(plan.MarkPaid.size()) + " marked paid");
  ApplyImport(file, plan);
  const int closed = file.Done();
  if (closed != 0) {
    err << "tallywick: " << reg.Display << ": " << OpenProblem(closed) << " while closing\n";
    return kExitFailure;
  }
  out << plan.Appends.size() << " added, " << plan.MarkPaid.size() << " marked paid, "
      << plan.AlreadyThere << " already there\n";
  return kExitOk;
}

}  // namespace cli
