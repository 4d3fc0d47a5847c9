#pragma once
// A record file of one record type: opening, counting, clamped reads and writes of one
// record, and block reads and writes of raw record bytes for the operations that work on
// many records at once. The three data files keep only what differs.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "store/record_file.h"

namespace data {

template <typename Rec>
class TypedFile {
 public:
  static constexpr std::size_t kSize = Rec::kSize;

  int Init(const std::string& fileName, bool create) { return file_.Open(fileName, create); }
  int Reset() { return file_.Reopen(); }
  int Done() { return file_.Close(); }
  int32_t Count() { return file_.Count(); }
  const std::string& Path() const { return file_.Path(); }

  // Position clamped into 0..Count-1; the file must hold a record.
  void Read(int32_t i, Rec& rec) {
    const int32_t n = Count();
    if (i >= n) i = n - 1;
    if (i < 0) i = 0;
    uint8_t buf[kSize];
    file_.Read(i, buf);
    rec = Rec::Decode(buf);
  }
  // Position clamped into 0..Count; Count appends.
  void Write(int32_t i, const Rec& rec) {
    const int32_t n = Count();
    if (i > n) i = n;
    if (i < 0) i = 0;
    uint8_t buf[kSize] = {};
    rec.Encode(buf);
    file_.Write(i, buf);
  }
  void Append(const Rec& rec) { Write(Count(), rec); }

  // Records first..first+n-1 (clamped to the file), decoded, read in one go.
  std::vector<Rec> ReadRange(int32_t first, int32_t n) {
    const int32_t count = Count();
    if (first < 0) first = 0;
    if (n > count - first) n = count - first;
    std::vector<Rec> recs;
    if (n <= 0) return recs;
    const std::vector<uint8_t> bytes = ReadBytes(first, n);
    recs.reserve(static_cast<std::size_t>(n));
    for (int32_t k = 0; k < n; ++k)
      recs.push_back(Rec::Decode(bytes.data() + kSize * static_cast<std::size_t>(k)));
    return recs;
  }
  // The bytes of records first..first+n-1, read in one go.
  std::vector<uint8_t> ReadBytes(int32_t first, int32_t n) {
    std::vector<uint8_t> bytes(kSize * static_cast<std::size_t>(n > 0 ? n : 0));
    if (n > 0) file_.Read(first, bytes.data(), n);
    return bytes;
  }
  // Writes whole records from `bytes` starting at record `first`.
  void WriteBytes(int32_t first, const std::vector<uint8_t>& bytes) {
    const auto n = static_cast<int32_t>(bytes.size() / kSize);
    if (n > 0) file_.Write(first, bytes.data(), n);
  }
  // The same, handing the block over: a whole new image is not copied again.
  void WriteBytes(int32_t first, std::vector<uint8_t>&& bytes) {
    if (bytes.size() >= kSize) file_.Write(first, std::move(bytes));
  }
  // The running operation moved `n` records from `from` to `to`: the undo history keeps the
  // move, not the bytes.
  void NoteMove(int32_t from, int32_t to, int32_t n) { file_.NoteMove(from, to, n); }
  // Cuts the file after `n` records.
  void Truncate(int32_t n) { file_.Truncate(n); }

 private:
  store::RecordFile file_{kSize};
};

// Record k of a block of record bytes.
template <typename Rec>
uint8_t* RecordIn(std::vector<uint8_t>& bytes, std::size_t k) {
  return bytes.data() + Rec::kSize * k;
}

}  // namespace data
