// `tallywick import --dry-run` of a bank's OFX history (20,000 and 32,767 transactions, an
// SGML file as banks write it), run as the command runs: from the file, through the command
// line. Beside it the floor, reading the same file once, and a peer: LibOFX parsing the
// same file with a callback per transaction.
#include <benchmark/benchmark.h>
#include <libofx/libofx.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/statement.h"
#include "data/check_file.h"
#include "tests/support/scratch_dir.h"

namespace {

const std::string& TempDir() {
  static const ScratchDir dir("tw_ofx_bench_");
  return dir.Path();
}

// A checking account's history: one STMTTRN of seven lines per transaction, with checks,
// deposits, ATM lines and card purchases.
std::string History(int transactions) {
  std::string out =
      "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\nENCODING:USASCII\r\n"
      "CHARSET:1252\r\nCOMPRESSION:NONE\r\nOLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n\r\n<OFX>\r\n"
      "<SIGNONMSGSRSV1><SONRS><STATUS><CODE>0<SEVERITY>INFO</STATUS><DTSERVER>20240101"
      "<LANGUAGE>ENG</SONRS></SIGNONMSGSRSV1>\r\n<BANKMSGSRSV1><STMTTRNRS><TRNUID>1<STATUS>"
      "<CODE>0<SEVERITY>INFO</STATUS>\r\n<STMTRS><CURDEF>USD\r\n<BANKACCTFROM><BANKID>123456789"
      "<ACCTID>0001234<ACCTTYPE>CHECKING</BANKACCTFROM>\r\n<BANKTRANLIST><DTSTART>19900101"
      "<DTEND>20240101\r\n";
  static const char* const kTypes[] = {"CHECK", "DEP", "ATM", "POS", "DEBIT", "SRVCHG"};
  for (int i = 0; i < transactions; ++i) {
    const int type = i % 6;
    const std::string date = std::to_string(1990 + i % 30) + (i % 12 < 9 ? "0" : "") +
                             std::to_string(1 + i % 12) + (i % 28 < 9 ? "0" : "") +
                             std::to_string(1 + i % 28);
    out += "<STMTTRN>\r\n<TRNTYPE>" + std::string(kTypes[type]) + "\r\n<DTPOSTED>" + date +
           "120000.000[-5:EST]\r\n<TRNAMT>" + (type == 1 ? "" : "-") + std::to_string(i % 900 + 1) +
           "." + std::to_string(10 + i % 90) + "\r\n<FITID>" + std::to_string(1000000 + i) + "\r\n";
    if (type == 0) out += "<CHECKNUM>" + std::to_string(1 + i % 30000) + "\r\n";
    out += "<NAME>PAYEE NUMBER " + std::to_string(i) + "\r\n<MEMO>POS PURCHASE REF " +
           std::to_string(i * 7) + "\r\n</STMTTRN>\r\n";
  }
  out +=
      "</BANKTRANLIST>\r\n<LEDGERBAL><BALAMT>0.00<DTASOF>20240101</LEDGERBAL>\r\n"
      "</STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\r\n";
  return out;
}

// The statement of `transactions` lines on disk, written once per size.
std::string StatementFile(int transactions) {
  std::string path = TempDir() + "/history" + std::to_string(transactions) + ".ofx";
  std::ifstream probe(path);
  if (!probe) std::ofstream(path, std::ios::binary) << History(transactions);
  return path;
}

void BM_ReadFileOnce(benchmark::State& state) {
  const std::string path = StatementFile(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::string text(static_cast<std::size_t>(in.tellg()), '\0');
    in.seekg(0);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    benchmark::DoNotOptimize(text.data());
  }
}

void BM_ImportDryRun(benchmark::State& state) {
  const std::string path = StatementFile(static_cast<int>(state.range(0)));
  TCheckFile book;
  if (book.Init(TempDir() + "/HOUSE.CKB", true) != 0 || book.Done() != 0) {
    state.SkipWithError("cannot create the register");
    return;
  }
  // The listing goes where `> /dev/null` would send it.
  std::ofstream out("/dev/null");
  for (auto _ : state) {
    std::ostringstream err;
    int code = -1;
    cli::RunCommandLine({"--data", TempDir(), "import", "HOUSE", path, "--dry-run"}, out, err,
                        code);
    if (code != 0) state.SkipWithError(err.str().c_str());
  }
}

// The part of the import that is the reader's: the file's text in memory to lines.
void BM_ReadOfx(benchmark::State& state) {
  std::ifstream in(StatementFile(static_cast<int>(state.range(0))), std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  for (auto _ : state) {
    const cli::Statement st = cli::ReadOfx(text);
    if (static_cast<int64_t>(st.Lines.size()) != state.range(0)) state.SkipWithError("lines lost");
  }
}

int CountTransaction(const OfxTransactionData, void* count) {
  ++*static_cast<int*>(count);
  return 0;
}

void BM_LibOfxParse(benchmark::State& state) {
  const std::string path = StatementFile(static_cast<int>(state.range(0)));
  ofx_PARSER_msg = ofx_DEBUG_msg = ofx_DEBUG1_msg = ofx_DEBUG2_msg = ofx_DEBUG3_msg = 0;
  ofx_DEBUG4_msg = ofx_DEBUG5_msg = ofx_STATUS_msg = ofx_INFO_msg = 0;
  ofx_WARNING_msg = ofx_ERROR_msg = ofx_show_position = 0;
  for (auto _ : state) {
    int count = 0;
    const std::unique_ptr<void, int (*)(LibofxContextPtr)> context(libofx_get_new_context(),
                                                                   libofx_free_context);
    ofx_set_transaction_cb(context.get(), CountTransaction, &count);
    libofx_proc_file(context.get(), path.c_str(), AUTODETECT);
    if (count != state.range(0)) state.SkipWithError("LibOFX did not deliver every transaction");
  }
}

}  // namespace

BENCHMARK(BM_ReadFileOnce)->Arg(20000)->Arg(32767)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadOfx)->Arg(20000)->Arg(32767)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportDryRun)->Arg(20000)->Arg(32767)->Unit(benchmark::kMillisecond);
// Seconds per run: one run each is the figure.
BENCHMARK(BM_LibOfxParse)->Arg(20000)->Arg(32767)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
