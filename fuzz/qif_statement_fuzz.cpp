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
  fuzz_check::Statement(cli::ReadQif(text));
  return 0;
}
