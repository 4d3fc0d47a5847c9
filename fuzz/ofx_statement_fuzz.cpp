// The OFX reader on arbitrary bytes.
#include <cstdint>
#include <string_view>

#include "cli/statement.h"
#include "cli/statement_accounts.h"
#include "fuzz/statement_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The view carries its length, so the input may hold zero bytes and need not end in one.
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  cli::Statement st = cli::ReadOfx(text);
  fuzz_check::Statement(st);
  fuzz_check::Accounts(st);
  return 0;
}
