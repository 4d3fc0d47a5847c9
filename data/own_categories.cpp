/*
 * Keeps the categories set on single records of a register in a side file beside it, as entries of
 * position, fingerprint and name. Changes go through ChangeOwnCategories, which decodes the file,
 * lets a callback edit the entries and writes them back if they differ; the OwnAfter functions are
 * edits that keep positions in step with records deleted, inserted, reordered or cut off.
 * LoadOwnCategories compares each fingerprint with the record now at that position and uses the
 * entries only if all of them match. Entries stay in strictly ascending order of position, which
 * DecodeOwn demands and the binary searches need.
 */
#include "data/own_categories.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "data/card_trans_file.h"
#include "data/categories.h"
#include "data/check_file.h"
#include "data/record_layout.h"
#include "data/side_files.h"
#include "store/shared_file.h"
#include "sys/dos.h"
#include "sys/folder_file.h"
#include "sys/io_result.h"
#include "sys/little_endian.h"
#include "sys/path_names.h"

namespace data {

namespace {

constexpr char kMagic[] = "TWOWNCAT";
// Leaves out the literal's closing zero, which is not part of the file.
constexpr std::size_t kMagicSize = 8;
constexpr uint16_t kVersion = 1;
constexpr std::size_t kNameCapacity = 40;
constexpr std::size_t kMaxOwnBytes = kOwnHeaderSize + kOwnEntrySize * kMaxOwnEntries;

// FNV-1a over the bytes given, a field at a time.
class Fnv {
 public:
  // The multiplication wraps at 32 bits, as FNV intends. Results are stored in files, so a change
  // to the constants, the fields hashed or their order would make every stored fingerprint fail to
  // match.
  void Add(const uint8_t* p, std::size_t n) {
    for (std::size_t k = 0; k < n; ++k) hash_ = (hash_ ^ p[k]) * 16777619u;
  }
  uint32_t Value() const { return hash_; }

 private:
  uint32_t hash_ = 2166136261u;
};

// The amount without its sign (the top bit of the last byte).
void AddUnsignedAmount(Fnv& fnv, const uint8_t* amount) {
  uint8_t bytes[6];
  std::memcpy(bytes, amount, 6);
  // A record whose amount only changes sign keeps its fingerprint: last bytes 0x92 and 0x12 both
  // hash as 0x12.
  bytes[5] &= 0x7F;
  if (bytes[0] == 0) std::memset(bytes, 0, 6);  // every zero is the same zero
  fnv.Add(bytes, 6);
}

void AddDescription(Fnv& fnv, const uint8_t* rec) {
  // The first byte is the text's length. Only the bytes in use are hashed, since leftovers behind
  // a shorter text may differ between equal records: length 5 hashes 6 bytes, and a length of 25
  // is held to 21.
  const std::size_t n = std::min<std::size_t>(rec[0], 20);
  fnv.Add(rec, 1 + n);
}

}  // namespace

std::string OwnCategoriesPath(const std::string& registerPath) {
  return registerPath + kOwnCategoriesSuffix;
}

// The header holds the magic at 0, the version at 8 and the count at 12; an entry holds its
// position at 0, fingerprint at 4, name length at 8 and name from 9. Bytes not written stay zero.
// Entries are written in the order given, so they must already be sorted and have names, or
// DecodeOwn will refuse the file.
std::string EncodeOwn(const std::vector<TOwnEntry>& entries) {
  std::string out(kOwnHeaderSize + kOwnEntrySize * entries.size(), '\0');
  std::memcpy(out.data(), kMagic, kMagicSize);
  sys::Put<uint16_t>(out.data() + 8, kVersion);
  sys::Put<uint32_t>(out.data() + 12, static_cast<uint32_t>(entries.size()));
  std::size_t at = kOwnHeaderSize;
  for (const TOwnEntry& e : entries) {
    sys::Put<uint32_t>(out.data() + at, static_cast<uint32_t>(e.Position));
    sys::Put<uint32_t>(out.data() + at + 4, e.Fingerprint);
    const std::size_t n = std::min(e.Category.size(), kNameCapacity);
    out[at + 8] = static_cast<char>(n);
    std::memcpy(out.data() + at + 9, e.Category.data(), n);
    at += kOwnEntrySize;
  }
  return out;
}

// Empty input is refused too, so callers test for it first. After a failure `entries` may still
// hold those read before the damaged one and must not be used.
bool DecodeOwn(std::string_view bytes, std::vector<TOwnEntry>& entries, std::string& why) {
  entries.clear();
  if (bytes.size() < kOwnHeaderSize ||
      bytes.substr(0, kMagicSize) != std::string_view(kMagic, kMagicSize)) {
    why = "it is not a file of own categories";
    return false;
  }
  const unsigned version = sys::Get<uint16_t>(bytes.data() + 8);
  if (version != kVersion) {
    why = "it was written by another version";
    return false;
  }
  const uint32_t count = sys::Get<uint32_t>(bytes.data() + 12);
  // The count is bounded before it is multiplied or reserved for, so a damaged one cannot ask for
  // huge memory. The exact length also makes the loop below end on a whole entry.
  if (count > kMaxOwnEntries || bytes.size() != kOwnHeaderSize + kOwnEntrySize * count) {
    why = "its length does not fit its count of entries";
    return false;
  }
  entries.reserve(count);
  for (std::size_t at = kOwnHeaderSize; at < bytes.size(); at += kOwnEntrySize) {
    TOwnEntry e;
    const uint32_t pos = sys::Get<uint32_t>(bytes.data() + at);
    const std::size_t n = static_cast<uint8_t>(bytes[at + 8]);
    if (pos > 0x7FFFFFFF || n == 0 || n > kNameCapacity) {
      why = "an entry is damaged";
      return false;
    }
    e.Position = static_cast<int32_t>(pos);
    e.Fingerprint = sys::Get<uint32_t>(bytes.data() + at + 4);
    e.Category = std::string(bytes.substr(at + 9, n));
    // Equal positions are refused as well: 3, 7, 7 fails at the second 7.
    if (!entries.empty() && entries.back().Position >= e.Position) {
      why = "its entries are out of order";
      return false;
    }
    entries.push_back(std::move(e));
  }
  return true;
}

uint32_t CheckFingerprint(const uint8_t* rec) {
  namespace l = check_layout;
  Fnv fnv;
  AddDescription(fnv, rec);
  // Hashes one run of bytes, so it relies on these fields lying together in the layout, right
  // before the amount.
  fnv.Add(rec + l::kYear, l::kAmount - l::kYear);  // date, type, check number
  AddUnsignedAmount(fnv, rec + l::kAmount);
  return fnv.Value();
}

uint32_t CardTransFingerprint(const uint8_t* rec) {
  namespace l = card_trans_layout;
  Fnv fnv;
  AddDescription(fnv, rec);
  fnv.Add(rec + l::kYear, l::kCardNo - l::kYear);  // the date; the card number changes
  fnv.Add(rec + l::kType, 2);
  AddUnsignedAmount(fnv, rec + l::kAmount);
  return fnv.Value();
}

void OwnAfterDelete(std::vector<TOwnEntry>& entries, int32_t position) {
  // The erase has to come before the shift. With entries at 5 and 6 and record 5 deleted, shifting
  // first would bring 6 down to 5 and the erase would then drop both.
  std::erase_if(entries, [&](const TOwnEntry& e) { return e.Position == position; });
  for (TOwnEntry& e : entries) {
    if (e.Position > position) --e.Position;
  }
}

// Makes room for the new record: an insert at 3 moves entries 3 and 4 to 4 and 5, and leaves 3
// without an entry.
void OwnAfterInsert(std::vector<TOwnEntry>& entries, int32_t position) {
  for (TOwnEntry& e : entries) {
    if (e.Position >= position) ++e.Position;
  }
}

// `order[k]` is the old position of the record now at k, and `now` is its inverse. For order {2,
// 0, 1}, now is {1, 2, 0}, so the entry at 2 moves to 0. `order` must name each old position once.
void OwnAfterOrder(std::vector<TOwnEntry>& entries, const std::vector<int32_t>& order) {
  std::vector<int32_t> now(order.size());
  for (std::size_t k = 0; k < order.size(); ++k) {
    if (order[k] >= 0 && static_cast<std::size_t>(order[k]) < now.size())
      now[static_cast<std::size_t>(order[k])] = static_cast<int32_t>(k);
  }
  for (TOwnEntry& e : entries) {
    if (static_cast<std::size_t>(e.Position) < now.size())
      e.Position = now[static_cast<std::size_t>(e.Position)];
  }
  // The moves can leave positions in any order, and a file written that way would be refused by
  // DecodeOwn.
  std::sort(entries.begin(), entries.end(),
            [](const TOwnEntry& a, const TOwnEntry& b) { return a.Position < b.Position; });
}

void OwnAfterTruncate(std::vector<TOwnEntry>& entries, int32_t count) {
  std::erase_if(entries, [&](const TOwnEntry& e) { return e.Position >= count; });
}

// Sets, replaces or, for an empty category, removes the entry at a position. Inserting at the
// lower bound keeps the order without a sort.
void SetOwnEntry(std::vector<TOwnEntry>& entries, int32_t position, uint32_t fingerprint,
                 std::string_view category) {
  const auto at = std::lower_bound(entries.begin(), entries.end(), position,
                                   [](const TOwnEntry& e, int32_t p) { return e.Position < p; });
  const bool there = at != entries.end() && at->Position == position;
  if (category.empty()) {
    if (there) entries.erase(at);
    return;
  }
  // Cut to what the file can hold, so that setting the same long name again compares equal to the
  // entry read back.
  TOwnEntry e{position, fingerprint, std::string(category.substr(0, kNameCapacity))};
  if (there)
    *at = std::move(e);
  else
    entries.insert(at, std::move(e));
}

void ChangeOwnCategories(const std::string& registerPath,
                         const std::function<void(std::vector<TOwnEntry>&)>& change, bool create) {
  int code = 0;
  std::string why;
  const std::shared_ptr<store::SharedFile> file =
      OpenSideFile(OwnCategoriesPath(registerPath), create, kMaxOwnBytes, code, why);
  if (file == nullptr) return;
  std::vector<TOwnEntry> entries;
  const std::string bytes = ReadWhole(*file);
  // A file that cannot be decoded is left as it is rather than overwritten; an empty one, as when
  // just created, counts as having no entries.
  if (!bytes.empty() && !DecodeOwn(bytes, entries, why)) return;  // set aside when read
  const std::vector<TOwnEntry> before = entries;
  change(entries);
  // An empty file is written even without a change, so that it gets its header.
  if (entries != before || bytes.empty()) WriteWhole(*file, EncodeOwn(entries));
}

bool ValidOwnName(const std::string& name) {
  return NameProblem(name).empty();
}

// For a record edited in place. With the old fingerprint left in its entry, the next load would
// find a mismatch and use none of the register's own categories.
void RefingerprintOwnCategory(const std::string& registerPath, int32_t position,
                              uint32_t fingerprint) {
  ChangeOwnCategories(registerPath, [&](std::vector<TOwnEntry>& entries) {
    for (TOwnEntry& e : entries) {
      if (e.Position == position) e.Fingerprint = fingerprint;
    }
  });
}

void MoveOwnCategories(const std::string& registerPath, const std::vector<int32_t>& order) {
  ChangeOwnCategories(registerPath,
                      [&](std::vector<TOwnEntry>& entries) { OwnAfterOrder(entries, order); });
}

// An empty view means no entry, which is unambiguous because DecodeOwn refuses empty names. The
// view points into Entries and is valid only while they are unchanged.
std::string_view TOwnCategories::At(int32_t position) const {
  const auto at = std::lower_bound(Entries.begin(), Entries.end(), position,
                                   [](const TOwnEntry& e, int32_t p) { return e.Position < p; });
  return at != Entries.end() && at->Position == position ? std::string_view(at->Category)
                                                         : std::string_view();
}

namespace {

// Renames the file out of the way, never over another; the name it took, or empty.
std::string SetAside(const std::string& path) {
  // Tries ".set-aside", then ".set-aside.1" up to ".set-aside.99". Any failed rename moves on to
  // the next name, and after the last the file stays where it was.
  for (int k = 0; k < 100; ++k) {
    std::string aside = path;
    aside += ".set-aside";
    if (k > 0) {
      aside += '.';
      aside += std::to_string(k);
    }
    if (sys::RenameFile(path, aside) == 0) return aside;
  }
  return {};
}

}  // namespace

TOwnCategories LoadOwnCategories(const std::string& registerPath,
                                 const std::function<bool(int32_t, uint32_t&)>& fingerprintAt,
                                 bool setAside) {
  TOwnCategories own;
  const std::string path = OwnCategoriesPath(registerPath);
  std::string why;
  std::string bytes;
  // Read without the lock: a reader never keeps a change from being made.
  const int code = ReadSideFile(path, kMaxOwnBytes, bytes, why);
  if (code != 0) {
    if (code != sys::kFileNotFound)
      own.Notice = "The own categories of " + sys::BaseName(registerPath) +
                   " are not used: " + (why.empty() ? "they cannot be read" : why) + ".";
    return own;
  }
  std::vector<TOwnEntry> entries;
  // An empty file holds no entries and deserves no notice.
  if (bytes.empty()) return own;
  if (!DecodeOwn(bytes, entries, why)) {
    own.Notice =
        "The own categories of " + sys::BaseName(registerPath) + " are not used: " + why + ".";
    return own;
  }
  // All or nothing: a record inserted by another program shifts those behind it, so entries that
  // still match say little about the rest. A false from `fingerprintAt` counts as a mismatch, and
  // a list without entries fits.
  const bool fits = std::all_of(entries.begin(), entries.end(), [&](const TOwnEntry& e) {
    uint32_t fp = 0;
    return fingerprintAt(e.Position, fp) && fp == e.Fingerprint;
  });
  if (fits) {
    own.Entries = std::move(entries);
    return own;
  }
  // An empty name here means either that the caller asked for no renaming or that it failed; the
  // notice then leaves out where the file went.
  const std::string aside = setAside ? SetAside(path) : std::string();
  own.Notice =
      sys::BaseName(registerPath) +
      " was changed by another program: its own categories no longer match its "
      "records and are not used" +
      (aside.empty() ? std::string(".") : ", they were set aside as " + sys::BaseName(aside) + ".");
  return own;
}

}  // namespace data
