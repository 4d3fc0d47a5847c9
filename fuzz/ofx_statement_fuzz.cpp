// The OFX reader on arbitrary bytes. LibOFX reads files only, so each input goes through one.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "cli/statement.h"
#include "fuzz/statement_checks.h"

// LibOFX (not ours) leaks parser objects when it stops on a malformed file.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libofx.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/tw_ofx_fuzz_" + std::to_string(getpid()) + ".ofx";
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  fuzz_check::Statement(cli::ReadOfx(path, text));
  std::remove(path.c_str());
  return 0;
}
