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
  std::string_view Value;  // trimmed; entities still encoded (see DecodeText)
  int Line = 0;            // 1-based line of the tag
  std::string Problem;     // kError: what is wrong at Line
};

class Scanner {
 public:
  // `text` is the whole file: a byte order mark and the version 1 header are skipped.
  explicit Scanner(std::string_view text);
  Tag Next();

 private:
  void Advance(std::size_t to);
  bool SkipMarkup(Tag& tag);  // comments, declarations, processing instructions

  std::string_view text_;
  std::size_t pos_ = 0;
  int line_ = 1;
};

// ASCII case-insensitive: real files write some tags in lower case.
bool SameName(std::string_view a, std::string_view b);

// An element's value as UTF-8 text: character entities decoded (&amp; &lt; &gt; &quot;
// &apos; &#N; &#xN;), and bytes that are not UTF-8 read as Windows-1252, the charset of
// version 1 files (banks also write UTF-8 under a 1252 header).
std::string DecodeText(std::string_view value);

}  // namespace cli::ofx
