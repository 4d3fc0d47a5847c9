#pragma once
// A record's own category, which wins over the rules, kept beside its register in
// "<register>.CAT": a 16-byte header ("TWOWNCAT", version 1 as 16 bits, 16 bits of zero,
// the entry count as 32 bits) and 49-byte entries, all little-endian: the record's position
// (32 bits), a fingerprint of the record (32 bits) and the category name (a length byte and
// 40 characters, UTF-8). The register's own file objects change it in the same operation as
// every change that moves records (an insert, a delete, a sort, a card delete), so the undo
// history keeps the two together. The fingerprint covers what an edit changes but a
// rebalance, a Paid mark, a card renumbering or a negated limit do not (the description, the
// date, the type, the check number and the amount without its sign); an edit updates it.
// A register written by another program (an older copy, a restored file) no longer holds
// the records the entries were made for: the entries are then set aside, never applied.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace data {

constexpr char kOwnCategoriesSuffix[] = ".CAT";
constexpr std::size_t kOwnHeaderSize = 16;
constexpr std::size_t kOwnEntrySize = 49;
constexpr std::size_t kMaxOwnEntries = 1 << 20;

struct TOwnEntry {
  int32_t Position = 0;
  uint32_t Fingerprint = 0;
  std::string Category;
  friend bool operator==(const TOwnEntry&, const TOwnEntry&) = default;
};

std::string OwnCategoriesPath(const std::string& registerPath);

std::string EncodeOwn(const std::vector<TOwnEntry>& entries);
// False with `why` for bytes that are not such a file.
bool DecodeOwn(std::string_view bytes, std::vector<TOwnEntry>& entries, std::string& why);

uint32_t CheckFingerprint(const uint8_t* rec);      // 44 bytes of a TCheckRec
uint32_t CardTransFingerprint(const uint8_t* rec);  // 43 bytes of a TCardTransRec

// What each kind of change does to the entries. `order[k]` is where the record now at k
// stood.
void OwnAfterDelete(std::vector<TOwnEntry>& entries, int32_t position);
void OwnAfterInsert(std::vector<TOwnEntry>& entries, int32_t position);
void OwnAfterOrder(std::vector<TOwnEntry>& entries, const std::vector<int32_t>& order);
void OwnAfterTruncate(std::vector<TOwnEntry>& entries, int32_t count);
// Sets (an empty `category`: removes) the own category of the record at `position`.
void SetOwnEntry(std::vector<TOwnEntry>& entries, int32_t position, uint32_t fingerprint,
                 std::string_view category);

// Changes the entries beside `registerPath` within the running operation (or as one of its
// own). A register without own categories has nothing to change; a file that is refused is
// left as it is (it is set aside when it is next read). With `create` a missing file is made.
void ChangeOwnCategories(const std::string& registerPath,
                         const std::function<void(std::vector<TOwnEntry>&)>& change,
                         bool create = false);

// The record at `position` was edited: its own category, if it has one, stays with it.
void RefingerprintOwnCategory(const std::string& registerPath, int32_t position,
                              uint32_t fingerprint);

// The records moved to new places (`order` as above): ChangeOwnCategories with
// OwnAfterOrder.
void MoveOwnCategories(const std::string& registerPath, const std::vector<int32_t>& order);

// The own categories of a register, by position, checked against the records: where any
// entry no longer matches its record (`fingerprintAt` gives the record's fingerprint, or
// false past the end), the file is set aside under a ".set-aside" name and `notice` says
// so; none are applied then. A refused or damaged file is left where it is, with a notice.
struct TOwnCategories {
  std::vector<TOwnEntry> Entries;  // by position
  std::string Notice;
  // The category of the record at `position`, empty when it has none.
  std::string_view At(int32_t position) const;
};
// A reader that must not change the folder (an export) passes `setAside` false: entries that
// no longer match are then only left unused, with the notice.
TOwnCategories LoadOwnCategories(const std::string& registerPath,
                                 const std::function<bool(int32_t, uint32_t&)>& fingerprintAt,
                                 bool setAside = true);

// Whether `name` can be an own category (see data::NameProblem).
bool ValidOwnName(const std::string& name);

// What a register's file object does with the two above, on its typed file and with its
// record's fingerprint.
using Fingerprinter = uint32_t (*)(const uint8_t* rec);

template <typename Typed>
void SetOwnCategoryIn(Typed& file, Fingerprinter fingerprint, int32_t i,
                      std::string_view category) {
  const int32_t n = file.Count();
  if (n == 0) return;
  i = i < 0 ? 0 : i >= n ? n - 1 : i;
  const uint32_t mark = fingerprint(file.ReadBytes(i, 1).data());
  ChangeOwnCategories(
      file.Path(),
      [&](std::vector<TOwnEntry>& entries) { SetOwnEntry(entries, i, mark, category); },
      !category.empty());
}

// The records from `first` on get `names` (UTF-8; an empty or refused one: none), in one change.
template <typename Typed>
void SetOwnCategoriesIn(Typed& file, Fingerprinter fingerprint, int32_t first,
                        const std::vector<std::string>& names) {
  const int32_t n = file.Count();
  std::vector<std::pair<int32_t, uint32_t>> marks;
  for (std::size_t k = 0; k < names.size(); ++k) {
    const int32_t i = first + static_cast<int32_t>(k);
    if (i < 0 || i >= n || names[k].empty() || !ValidOwnName(names[k])) continue;
    marks.emplace_back(i, fingerprint(file.ReadBytes(i, 1).data()));
  }
  if (marks.empty()) return;
  ChangeOwnCategories(
      file.Path(),
      [&](std::vector<TOwnEntry>& entries) {
        for (const auto& [i, mark] : marks)
          SetOwnEntry(entries, i, mark, names[static_cast<std::size_t>(i - first)]);
      },
      true);
}

template <typename Typed>
TOwnCategories OwnCategoriesIn(Typed& file, Fingerprinter fingerprint) {
  const int32_t n = file.Count();
  return LoadOwnCategories(file.Path(), [&](int32_t i, uint32_t& mark) {
    if (i >= n) return false;
    mark = fingerprint(file.ReadBytes(i, 1).data());
    return true;
  });
}

}  // namespace data
