#pragma once
// The distinct descriptions met in a pass, each with a number of its own (0, 1, ... in the
// order met). Real registers repeat their payees, so a pass over whole registers asks the
// rules about each text once; every other record is a hash, one small slot and a compare of
// three words. A key holds the text's length and up to kMaxText bytes.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace data {

class TDescriptionMemo {
 public:
  static constexpr std::size_t kMaxText = 23;
  static constexpr uint32_t kNone = UINT32_MAX;

  struct Key {
    uint64_t Words[3] = {};  // the length byte, then the text, zero after it
    friend bool operator==(const Key&, const Key&) = default;
  };

  // The key of a text of at most kMaxText bytes.
  static Key KeyOf(std::string_view text);
  // The key of a stored short string of `capacity` (at most kMaxText) characters: its length
  // byte, cut to the capacity, and that many characters. Reads 24 bytes at `stored`, which a
  // record that begins with its description always holds.
  static Key KeyOfStored(const uint8_t* stored, std::size_t capacity) {
    const std::size_t cap = capacity < kMaxText ? capacity : kMaxText;
    const std::size_t n = stored[0] < cap ? stored[0] : cap;
    Key key{{WordAt(stored), WordAt(stored + 8), WordAt(stored + 16)}};
    // The length byte as cut, and nothing past the text: bytes there carry no meaning.
    key.Words[0] = (key.Words[0] & ~uint64_t{0xFF}) | n;
    for (std::size_t w = 0; w < 3; ++w) key.Words[w] &= KeepMask(n + 1, 8 * w);
    return key;
  }

  // The number of `key`, kNone when it was not met yet.
  uint32_t Find(const Key& key) const {
    const uint64_t h = Hash(key);
    const auto tag = static_cast<uint32_t>(h);
    for (std::size_t at = h >> shift_;; at = (at + 1) & mask_) {
      const Slot s = slots_[at];
      if (s.Number == kNone || (s.Tag == tag && keys_[s.Number] == key)) return s.Number;
    }
  }
  // Numbers a key not met yet: the count of those met before it.
  uint32_t Insert(const Key& key);
  std::size_t Size() const { return keys_.size(); }

 private:
  // Eight bytes as a little-endian word, in one load.
  static uint64_t WordAt(const uint8_t* p) {
    uint64_t w = 0;
    std::memcpy(&w, p, sizeof w);
    if constexpr (std::endian::native == std::endian::big) w = ByteSwapped(w);
    return w;
  }
  static uint64_t ByteSwapped(uint64_t w) {
    uint64_t r = 0;
    for (int k = 0; k < 8; ++k) r |= ((w >> (8 * k)) & 0xFF) << (8 * (7 - k));
    return r;
  }
  // The bits of the bytes below `end` of the word that begins at byte `first`.
  static uint64_t KeepMask(std::size_t end, std::size_t first) {
    if (end >= first + 8) return ~uint64_t{0};
    return end <= first ? 0 : (uint64_t{1} << (8 * (end - first))) - 1;
  }
  // A product carries a change of a word's top byte into the top bits only; the shift
  // and the second product spread it over all of them (texts differ in their last bytes).
  static uint64_t Hash(const Key& key) {
    uint64_t h = key.Words[0] * 0x9E3779B97F4A7C15ULL ^ key.Words[1] * 0xC2B2AE3D27D4EB4FULL ^
                 key.Words[2] * 0x165667B19E3779F9ULL;
    h ^= h >> 32;
    h *= 0xFF51AFD7ED558CCDULL;
    return h ^ (h >> 29);
  }
  // A slot of the table, found by the top bits of the hash (every key bit reaches them);
  // the low ones are its tag, so a probe rarely reads a key that is not the one looked for.
  // Small slots keep the table in the cache.
  struct Slot {
    uint32_t Tag = 0;
    uint32_t Number = kNone;
  };
  void Place(uint64_t hash, uint32_t number);
  void Grow();

  static constexpr unsigned kFirstBits = 8;
  std::vector<Slot> slots_ = std::vector<Slot>(std::size_t{1} << kFirstBits);
  std::size_t mask_ = (std::size_t{1} << kFirstBits) - 1;
  unsigned shift_ = 64 - kFirstBits;
  std::vector<Key> keys_;  // by number
};

}  // namespace data
