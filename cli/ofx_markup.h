#pragma once
// The markup of an OFX file as a stream of tags, for both versions: 1 (SGML: "KEY:VALUE"
// headers, end tags of elements often left out) and 2 (XML: a declaration and processing
// instructions). One pass over the bytes, no copies: names and values point into the text.
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

namespace cli::ofx {

enum class TagKind { kStart, kEnd, kEndOfFile, kError };

struct Tag {
  TagKind Kind = TagKind::kEndOfFile;
  std::string_view Name;  // as written; compare with SameName
  // A start tag with a value (text before the next tag, or "<X></X>", "<X/>") is an element
  // and needs no end tag; one without is an aggregate, closed by its end tag.
  bool HasValue = false;
  std::string_view Value;    // trimmed; entities still encoded (see DecodeText)
  std::size_t Offset = 0;    // where the tag starts (Scanner::LineOf gives its line)
  std::string_view Problem;  // kError: what is wrong at Offset
};

// Finds the next of one or two bytes through a text, 64 bytes at a time: the positions of a
// block are kept as bits, so the next one is a shift and a bit scan while it lasts.
class ByteFinder {
 public:
  ByteFinder(std::string_view text, char a, char b) : text_(text), a_(a), b_(b) {}
  // The first `a` or `b` at or after `from`, or the end of the text.
  std::size_t Next(std::size_t from) {
    while (from < text_.size()) {
      const std::size_t block = from - from % kBlock;
      if (block != block_) {
        block_ = block;
        mask_ = Mask(block);
      }
      if (const uint64_t m = mask_ >> (from - block); m != 0)
        return from + static_cast<std::size_t>(std::countr_zero(m));
      from = block + kBlock;
    }
    return text_.size();
  }

 private:
  static constexpr std::size_t kBlock = 64;
  uint64_t Mask(std::size_t block) const;

  std::string_view text_;
  char a_, b_;
  std::size_t block_ = std::string_view::npos;  // where the block of `mask_` starts
  uint64_t mask_ = 0;
};

class Scanner {
 public:
  // `text` is the whole file: a byte order mark and the version 1 header are skipped.
  explicit Scanner(std::string_view text);
  Tag Next();
  // The 1-based line of an offset. Lines are counted only when asked for, onwards from the
  // last offset asked: in order, the whole file is counted once.
  int LineOf(std::size_t offset);

 private:
  // At "<!" or "<?": past a comment, declaration or processing instruction, or `tag` failed.
  void SkipMarkup(Tag& tag);
  static void Failed(Tag& tag, std::size_t offset, std::string_view problem);

  std::string_view text_;
  ByteFinder tagStart_;  // '<'
  ByteFinder tagEnd_;    // '>', or a '<' that cuts a tag short
  std::size_t pos_ = 0;
  std::size_t counted_ = 0;
  int countedLines_ = 1;
};

// ASCII case-insensitive: real files write some tags in lower case.
inline bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const char x = a[i] >= 'a' && a[i] <= 'z' ? static_cast<char>(a[i] - 32) : a[i];
    const char y = b[i] >= 'a' && b[i] <= 'z' ? static_cast<char>(b[i] - 32) : b[i];
    if (x != y) return false;
  }
  return true;
}

// An element's value as UTF-8 text: character entities decoded (&amp; &lt; &gt; &quot;
// &apos; &#N; &#xN;), and bytes that are not UTF-8 read as Windows-1252, the charset of
// version 1 files (banks also write UTF-8 under a 1252 header).
std::string DecodeText(std::string_view value);
// True when DecodeText would return the value as it is (ASCII, no entity): most values.
bool PlainText(std::string_view value);

}  // namespace cli::ofx
