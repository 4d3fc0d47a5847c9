#pragma once
// The markup of an OFX file as a stream of tags, for both versions: 1 (SGML: "KEY:VALUE"
// headers, end tags of elements often left out) and 2 (XML: a declaration and processing
// instructions). One pass over the bytes, no copies: names and values point into the text.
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

class Scanner {
 public:
  // `text` is the whole file: a byte order mark and the version 1 header are skipped.
  explicit Scanner(std::string_view text);
  Tag Next();
  // The 1-based line of an offset. Lines are counted only when asked for, onwards from the
  // last offset asked: in order, the whole file is counted once.
  int LineOf(std::size_t offset);

 private:
  bool SkipMarkup(Tag& tag);  // comments, declarations, processing instructions
  static Tag Failed(std::size_t offset, std::string_view problem);

  std::string_view text_;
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
