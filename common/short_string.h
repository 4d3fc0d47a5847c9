#pragma once
// Text of at most N characters, one CP437 byte per character. In records it is a length
// byte followed by N character bytes; a longer value is cut to N without a message.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

template <std::size_t N>
class ShortString {
  static_assert(N >= 1 && N <= 255, "a length byte holds at most 255");

 public:
  static constexpr std::size_t kCapacity = N;
  static constexpr std::size_t kEncodedSize = N + 1;

  ShortString() = default;
  ShortString(std::string_view s) { Assign(s); }  // NOLINT: implicit like a Pascal string

  void Assign(std::string_view s) {
    len_ = static_cast<uint8_t>(std::min(s.size(), N));
    data_.fill(0);
    std::copy_n(s.data(), len_, data_.begin());
  }
  ShortString& operator=(std::string_view s) {
    Assign(s);
    return *this;
  }

  std::size_t Length() const { return len_; }
  bool Empty() const { return len_ == 0; }
  std::string_view View() const { return {data_.data(), len_}; }
  std::string Str() const { return std::string(View()); }

  // Writes exactly N + 1 bytes; bytes past the length are written as zero.
  void Encode(uint8_t* out) const {
    out[0] = len_;
    std::copy_n(data_.begin(), N, out + 1);
  }
  // Reads N + 1 bytes; a damaged length byte above N reads as N.
  static ShortString Decode(const uint8_t* in) {
    ShortString s;
    s.len_ = static_cast<uint8_t>(std::min<std::size_t>(in[0], N));
    std::copy_n(in + 1, s.len_, s.data_.begin());
    return s;
  }

  friend bool operator==(const ShortString& a, const ShortString& b) {
    return a.View() == b.View();
  }

 private:
  uint8_t len_ = 0;
  std::array<char, N> data_{};
};
