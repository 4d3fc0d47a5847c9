// The journal reader on arbitrary bytes, as a file found under a journal's name holds them:
// whatever they say, reading never crashes, never reads past the file, and a journal it
// takes as whole names only files it may name, with lengths and regions a register can
// hold. Half the inputs are sealed around their body first, so the checks past the seal
// are reached too.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "store/journal.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

// No part of the name between slashes is "..".
bool NoWayUp(const std::string& name) {
  std::size_t from = 0;
  for (;;) {
    const std::size_t slash = name.find('/', from);
    if (name.substr(from, slash == std::string::npos ? std::string::npos : slash - from) == "..")
      return false;
    if (slash == std::string::npos) return true;
    from = slash + 1;
  }
}

void Read(const std::vector<uint8_t>& bytes, off_t claimedSize) {
  const store::JournalBytes read = [&bytes](uint8_t* buf, std::size_t n, off_t off) -> ssize_t {
    Check(off >= 0 && n <= 65536);
    if (off >= static_cast<off_t>(bytes.size())) return 0;
    const std::size_t take = std::min(n, bytes.size() - static_cast<std::size_t>(off));
    std::memcpy(buf, bytes.data() + off, take);
    return static_cast<ssize_t>(take);
  };
  std::vector<store::JournalFile> files;
  std::string why;
  const store::JournalCheck check = store::ReadJournal(read, claimedSize, "/books", files, why);
  if (check != store::JournalCheck::kWhole) {
    Check(files.empty());
    Check(check != store::JournalCheck::kInvalid || !why.empty());
    return;
  }
  Check(files.size() <= store::kMaxJournalFiles);
  for (const store::JournalFile& f : files) {
    Check(!f.name.empty() && NoWayUp(f.name));
    Check(f.bare ? f.name.find('/') == std::string::npos : f.name[0] == '/');
    Check(f.originalSize >= 0 && f.originalSize <= store::kMaxRecordFileBytes);
    off_t end = 0;
    for (const auto& r : f.regions) {
      Check(r.offset >= end && !r.bytes.empty());
      end = r.offset + static_cast<off_t>(r.bytes.size());
      Check(end <= f.originalSize);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::vector<uint8_t> bytes(data + 1, data + size);
  if ((data[0] & 1) != 0) bytes = store::SealJournal(bytes);
  Read(bytes, static_cast<off_t>(bytes.size()));
  // A file that claims more than it holds, as one cut short by a crash does.
  Read(bytes, static_cast<off_t>(bytes.size()) + data[0]);
  return 0;
}
