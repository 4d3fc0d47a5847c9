// The CSV reader on arbitrary bytes, with columns found by header and by position, and
// dates by a strptime pattern.
#include <cstdint>
#include <string_view>

#include "cli/statement.h"
#include "fuzz/statement_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  fuzz_check::Statement(cli::ReadCsv(text, {}));
  fuzz_check::Statement(cli::ReadCsv(text, {"1", "2", "3", "4", "DD.MM.YYYY"}));
  fuzz_check::Statement(cli::ReadCsv(text, {"", "", "", "", "%e %b %Y %I:%M %p"}));
  return 0;
}
