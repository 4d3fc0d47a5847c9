#pragma once
// What the history fuzz target and its seed generator share: the data folder's files the
// seeds' steps were made over, and how the target seals mutated records so the checks behind the
// checksum are reached (the generator checks that it leaves the program's own histories as they
// are).
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "store/history_format.h"
#include "store/history_hash.h"
#include "sys/little_endian.h"

namespace fuzz_history {

// The files of the data folder before the seeds' steps (and after they are all undone).
inline std::map<std::string, std::vector<uint8_t>> Files() {
  std::map<std::string, std::vector<uint8_t>> files;
  for (const auto& [name, records, size] :
       {std::tuple<const char*, int, int>{"A.CKB", 10, 44}, {"CARDTRAN.CRD", 6, 43}}) {
    std::vector<uint8_t>& bytes = files[name];
    for (int i = 0; i < records * size; ++i)
      bytes.push_back(static_cast<uint8_t>(i * 7 + i / size));
  }
  return files;
}

// The history's layout, as the program writes it.
constexpr std::size_t kFileMagicSize = sizeof store::history_format::kFileMagic;
constexpr std::size_t kHeaderSize = store::history_format::kHeaderSize;
constexpr std::size_t kHashedHeader = store::history_format::kHashedHeader;

// Writes the file's magic and, record by record as far as each body fits, the record magic
// and the checksum of its header and body. The version stays the first one when the input
// names it, else it is the second: both layouts of a step are reached.
inline void Seal(std::vector<uint8_t>& bytes) {
  namespace format = store::history_format;
  if (bytes.size() < kFileMagicSize) return;
  // The magics differ in their last byte only.
  for (std::size_t i = 0; i + 1 < kFileMagicSize; ++i) bytes[i] = format::kFileMagic[i];
  if (bytes[kFileMagicSize - 1] != format::kFileMagicV1[kFileMagicSize - 1])
    bytes[kFileMagicSize - 1] = format::kFileMagic[kFileMagicSize - 1];
  std::size_t at = kFileMagicSize;
  while (bytes.size() - at >= kHeaderSize) {
    uint8_t* head = bytes.data() + at;
    for (std::size_t i = 0; i < sizeof format::kRecordMagic; ++i) head[i] = format::kRecordMagic[i];
    const std::size_t body = format::RecordBodyLength(head);
    if (body > bytes.size() - at - kHeaderSize) return;
    const uint64_t h = store::HistoryHash(
        store::HistoryHash(store::kHistoryHashSeed, head, kHashedHeader), head + kHeaderSize, body);
    sys::Put<uint64_t>(head + format::kChecksumAt, h);
    at += kHeaderSize + body;
  }
}

}  // namespace fuzz_history
