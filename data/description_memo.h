#pragma once
// What a pass remembers of each distinct description it met. Real registers repeat their
// payees, so a pass over whole registers asks the rules about each text once; every other
// record is a hash, one small slot and the entry beside its key. A key holds the text's
// length and up to TDescriptionKey::kMaxText bytes.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace data {

namespace memo_detail {

// Masks[n][w]: the bits of key word w that hold the length byte and n characters.
struct KeepTable {
  static constexpr std::size_t kTexts = 24;
  uint64_t Masks[kTexts][3];
  constexpr KeepTable() : Masks() {
    for (std::size_t n = 0; n < kTexts; ++n) {
      for (std::size_t w = 0; w < 3; ++w) {
        const std::size_t end = n + 1;  // bytes of the key in use
        Masks[n][w] = end >= 8 * w + 8 ? ~uint64_t{0}
                      : end <= 8 * w   ? 0
                                       : (uint64_t{1} << (8 * (end - 8 * w))) - 1;
      }
    }
  }
};
inline constexpr KeepTable kKeep{};

// Eight bytes as a little-endian word, in one load.
inline uint64_t WordAt(const uint8_t* p) {
  uint64_t w = 0;
  std::memcpy(&w, p, sizeof w);
  if constexpr (std::endian::native == std::endian::big) {
    uint64_t r = 0;
    for (int k = 0; k < 8; ++k) r |= ((w >> (8 * k)) & 0xFF) << (8 * (7 - k));
    w = r;
  }
  return w;
}

}  // namespace memo_detail

struct TDescriptionKey {
  static constexpr std::size_t kMaxText = 23;
  uint64_t Words[3] = {};  // the length byte, then the text, zero after it
  friend bool operator==(const TDescriptionKey&, const TDescriptionKey&) = default;

  // The key of a text of at most kMaxText bytes.
  static TDescriptionKey Of(std::string_view text);
  // The key of a stored short string of `capacity` (at most kMaxText) characters: its length
  // byte, cut to the capacity, and that many characters. Reads 24 bytes at `stored`, which a
  // record that begins with its description always holds.
  static TDescriptionKey OfStored(const uint8_t* stored, std::size_t capacity) {
    using memo_detail::WordAt;
    const std::size_t cap = capacity < kMaxText ? capacity : kMaxText;
    const std::size_t n = stored[0] < cap ? stored[0] : cap;
    TDescriptionKey key{{WordAt(stored), WordAt(stored + 8), WordAt(stored + 16)}};
    // The length byte as cut, and nothing past the text: bytes there carry no meaning. By
    // table, not by tests: lengths vary from record to record, and a branch would guess.
    key.Words[0] = (key.Words[0] & ~uint64_t{0xFF}) | n;
    for (std::size_t w = 0; w < 3; ++w) key.Words[w] &= memo_detail::kKeep.Masks[n][w];
    return key;
  }

  // A product carries a change of a word's top byte into the top bits only; the shift and
  // the second product spread it over all of them (texts differ in their last bytes).
  uint64_t Hash() const {
    uint64_t h = Words[0] * 0x9E3779B97F4A7C15ULL ^ Words[1] * 0xC2B2AE3D27D4EB4FULL ^
                 Words[2] * 0x165667B19E3779F9ULL;
    h ^= h >> 32;
    h *= 0xFF51AFD7ED558CCDULL;
    return h ^ (h >> 29);
  }
};

template <typename Value>
class TDescriptionMemo {
 public:
  // What is kept for `key`, nullptr when it was not met yet; good until the next Insert.
  Value* Find(const TDescriptionKey& key) {
    const uint64_t h = key.Hash();
    const auto tag = static_cast<uint32_t>(h);
    for (std::size_t at = h >> shift_;; at = (at + 1) & mask_) {
      const Slot s = slots_[at];
      if (s.Number == kNone) return nullptr;
      if (s.Tag == tag && entries_[s.Number].Text == key) return &entries_[s.Number].Kept;
    }
  }
  // Keeps `value` for a key not met yet.
  Value& Insert(const TDescriptionKey& key, Value value) {
    if (2 * (entries_.size() + 1) > slots_.size()) Grow();
    Place(key.Hash(), static_cast<uint32_t>(entries_.size()));
    entries_.push_back({key, std::move(value)});
    return entries_.back().Kept;
  }
  std::size_t Size() const { return entries_.size(); }

 private:
  static constexpr uint32_t kNone = UINT32_MAX;
  // A slot of the table, found by the top bits of the hash (every key bit reaches them);
  // the low ones are its tag, so a probe rarely reads a key that is not the one looked for.
  // Small slots keep the table in the cache; the entry holds what is kept beside its key.
  struct Slot {
    uint32_t Tag = 0;
    uint32_t Number = kNone;
  };
  struct Entry {
    TDescriptionKey Text;
    Value Kept;
  };
  void Place(uint64_t hash, uint32_t number) {
    std::size_t at = hash >> shift_;
    while (slots_[at].Number != kNone) at = (at + 1) & mask_;
    slots_[at] = {static_cast<uint32_t>(hash), number};
  }
  void Grow() {
    slots_.assign(slots_.size() * 2, Slot());
    mask_ = slots_.size() - 1;
    --shift_;
    for (std::size_t number = 0; number < entries_.size(); ++number)
      Place(entries_[number].Text.Hash(), static_cast<uint32_t>(number));
  }

  static constexpr unsigned kFirstBits = 8;
  std::vector<Slot> slots_ = std::vector<Slot>(std::size_t{1} << kFirstBits);
  std::size_t mask_ = (std::size_t{1} << kFirstBits) - 1;
  unsigned shift_ = 64 - kFirstBits;
  std::vector<Entry> entries_;  // by number, in the order met
};

}  // namespace data
