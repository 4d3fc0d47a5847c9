// The QIF reader on arbitrary bytes: it never fails hard, and what it reads is a line the
// import can store.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "cli/import_plan.h"
#include "cli/statement.h"
#include "fuzz/statement_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // The first byte's low bit picks day-first dates, so both orders are tried.
  const cli::Statement st = cli::ReadQif(text, size > 0 && (data[0] & 1) != 0);
  fuzz_check::Statement(st);
  fuzz_check::Accounts(st);
  return 0;
}
