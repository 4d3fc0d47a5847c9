#include "cli/ofx_markup.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "cli/statement_fields.h"
#include "sys/cp437.h"
#include "sys/utf8.h"

namespace cli::ofx {

namespace {

bool Blank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && Blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && Blank(s.back())) s.remove_suffix(1);
  return s;
}

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

// The first `c` from `from`, or the end.
std::size_t Find(std::string_view text, std::size_t from, char c) {
  if (from >= text.size()) return text.size();
  const void* at = std::memchr(text.data() + from, c, text.size() - from);
  return at == nullptr ? text.size()
                       : static_cast<std::size_t>(static_cast<const char*>(at) - text.data());
}

// Windows-1252 at 0x80..0x9F (0 where the code page has no character); the rest is Latin-1.
constexpr std::array<uint16_t, 32> kCp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

std::string Cp1252ToUtf8(std::string_view s) {
  std::string out;
  for (const char ch : s) {
    const auto b = static_cast<unsigned char>(ch);
    uint32_t cp = b;
    if (b >= 0x80 && b < 0xA0) cp = kCp1252High[b - 0x80] != 0 ? kCp1252High[b - 0x80] : '?';
    sys::AppendUtf8(out, cp);
  }
  return out;
}

// "#38" or "#x26" (what follows "&" in a character reference): the character, or false.
bool CharacterReference(std::string_view name, uint32_t& cp) {
  if (name.size() < 2 || name[0] != '#') return false;
  const bool hex = name[1] == 'x' || name[1] == 'X';
  const std::string_view digits = name.substr(hex ? 2 : 1);
  if (digits.empty()) return false;
  uint32_t v = 0;
  for (const char c : digits) {
    const char u = Upper(c);
    const int d = c >= '0' && c <= '9' ? c - '0' : hex && u >= 'A' && u <= 'F' ? u - 'A' + 10 : -1;
    if (d < 0) return false;
    v = v * (hex ? 16u : 10u) + static_cast<uint32_t>(d);
    if (v > 0x10FFFF) return false;
  }
  if (v == 0 || (v >= 0xD800 && v <= 0xDFFF)) return false;
  cp = v;
  return true;
}

// "&amp;" and the like at `pos` (just after the '&'): the character, moving `pos` past the
// ';'; false (and `pos` untouched) for anything else, which then stays as written.
bool Entity(std::string_view s, std::size_t& pos, uint32_t& cp) {
  const std::size_t semi = s.find(';', pos);
  if (semi == std::string_view::npos || semi - pos > 10) return false;
  const std::string_view name = s.substr(pos, semi - pos);
  static constexpr std::array<std::pair<std::string_view, char>, 5> kNamed = {
      {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}}};
  bool found = false;
  for (const auto& [n, c] : kNamed)
    if (name == n) {
      cp = static_cast<unsigned char>(c);
      found = true;
    }
  if (!found && !CharacterReference(name, cp)) return false;
  pos = semi + 1;
  return true;
}

// Counted in blocks of at most 255 bytes into a byte counter, a loop the compiler turns into
// wide compares: the whole file passes through here once.
int CountNewlines(std::string_view s) {
  int lines = 0;
  for (std::size_t at = 0; at < s.size();) {
    const std::size_t block = std::min<std::size_t>(255, s.size() - at);
    const char* const p = s.data() + at;
    uint8_t n = 0;
    for (std::size_t i = 0; i < block; ++i) n = static_cast<uint8_t>(n + (p[i] == '\n' ? 1 : 0));
    lines += n;
    at += block;
  }
  return lines;
}

// Whether the end tag of `name` stands at `at`.
bool EndTagAt(std::string_view text, std::size_t at, std::string_view name) {
  const std::size_t len = name.size();
  return at <= text.size() && text.size() - at >= len + 3 && text[at + 1] == '/' &&
         text[at + 2 + len] == '>' && SameName(text.substr(at + 2, len), name);
}

}  // namespace

bool PlainText(std::string_view value) {
  return std::all_of(value.begin(), value.end(),
                     [](char c) { return c != '&' && static_cast<unsigned char>(c) < 0x80; });
}

std::string DecodeText(std::string_view value) {
  if (PlainText(value)) return std::string(value);
  std::string text = sys::IsUtf8(value) ? std::string(value) : Cp1252ToUtf8(value);
  if (text.find('&') == std::string::npos) return text;
  std::string out;
  for (std::size_t pos = 0; pos < text.size();) {
    uint32_t cp = 0;
    std::size_t after = pos + 1;
    if (text[pos] == '&' && Entity(text, after, cp)) {
      sys::AppendUtf8(out, cp);
      pos = after;
    } else {
      out += text[pos++];
    }
  }
  return out;
}

uint64_t ByteFinder::Mask(std::size_t block) const {
  const char* const p = text_.data() + block;
  const std::size_t n = std::min(kBlock, text_.size() - block);
  uint64_t mask = 0;
#if defined(__SSE2__)
  if (n == kBlock) {
    const __m128i a = _mm_set1_epi8(a_);
    const __m128i b = _mm_set1_epi8(b_);
    for (std::size_t i = 0; i < 4; ++i) {
      __m128i v;
      std::memcpy(&v, p + 16 * i, sizeof v);
      const __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(v, a), _mm_cmpeq_epi8(v, b));
      mask |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(hit))} << (16 * i);
    }
    return mask;
  }
#endif
  for (std::size_t i = 0; i < n; ++i)
    if (p[i] == a_ || p[i] == b_) mask |= uint64_t{1} << i;
  return mask;
}

Scanner::Scanner(std::string_view text)
    : text_(text), tagStart_(text, '<', '<'), tagEnd_(text, '>', '<') {
  // Version 1 opens with "KEY:VALUE" lines; whatever stands before the first tag is header.
  pos_ = Find(text_, text_.starts_with("\xEF\xBB\xBF") ? 3 : 0, '<');
}

int Scanner::LineOf(std::size_t offset) {
  offset = std::min(offset, text_.size());
  if (offset < counted_) {  // asked out of order: count again from the start
    counted_ = 0;
    countedLines_ = 1;
  }
  countedLines_ += CountNewlines(text_.substr(counted_, offset - counted_));
  counted_ = offset;
  return countedLines_;
}

// Fills in the tag being read rather than returning another: with one object returned on
// every path, the tag is built where the caller keeps it.
void Scanner::Failed(Tag& tag, std::size_t offset, std::string_view problem) {
  tag.Kind = TagKind::kError;
  tag.Offset = offset;
  tag.Problem = problem;
}

void Scanner::SkipMarkup(Tag& tag) {
  const char second = text_[pos_ + 1];
  const std::string_view rest = text_.substr(pos_);
  const std::string_view close = rest.starts_with("<!--") ? "-->" : second == '?' ? "?>" : ">";
  const std::size_t end = text_.find(close, pos_ + 2);
  if (end == std::string_view::npos) {
    Failed(tag, pos_, "a comment or declaration without its end");
    return;
  }
  pos_ = end + close.size();
}

Tag Scanner::Next() {
  Tag tag;
  const char* const data = text_.data();
  const std::size_t size = text_.size();
  for (;;) {
    pos_ = tagStart_.Next(pos_);  // text between aggregates is layout
    if (pos_ >= size) {
      tag.Kind = TagKind::kEndOfFile;
      tag.Offset = pos_;
      return tag;
    }
    const char second = pos_ + 1 < size ? data[pos_ + 1] : '\0';
    if (second != '!' && second != '?') break;
    SkipMarkup(tag);
    if (tag.Kind == TagKind::kError) return tag;
  }
  tag.Offset = pos_;
  // The tag ends at the first '>'; a '<' before it means the '>' is missing.
  const std::size_t gt = tagEnd_.Next(pos_ + 1);
  if (gt >= size || data[gt] == '<') {
    Failed(tag, pos_, "a tag without its '>'");
    return tag;
  }
  std::size_t first = pos_ + 1;  // what is inside: [first, last)
  std::size_t last = gt;
  const bool end = first < last && data[first] == '/';
  const bool selfClosing = !end && first < last && data[last - 1] == '/';
  if (end) ++first;
  if (selfClosing) --last;
  std::size_t nameEnd = first;
  while (nameEnd < last &&
         (static_cast<unsigned char>(data[nameEnd]) > ' ' || !Blank(data[nameEnd])))
    ++nameEnd;
  if (nameEnd == first) {
    Failed(tag, pos_, "a tag without a name");
    return tag;
  }
  tag.Name = std::string_view(data + first, nameEnd - first);
  pos_ = gt + 1;
  tag.Kind = end ? TagKind::kEnd : TagKind::kStart;
  if (end) return tag;
  if (selfClosing) {
    tag.HasValue = true;
    return tag;
  }
  // The text up to the next tag: the value of an element, or layout inside an aggregate.
  const std::size_t next = tagStart_.Next(pos_);
  tag.Value = TrimBlanks(std::string_view(data + pos_, next - pos_));
  pos_ = next;
  // Its own end tag right after: an element, empty or not ("<CODE>0</CODE>", "<MEMO></MEMO>").
  const bool closed = EndTagAt(text_, next, tag.Name);
  tag.HasValue = !tag.Value.empty() || closed;
  if (closed) pos_ += tag.Name.size() + 3;
  return tag;
}

}  // namespace cli::ofx
