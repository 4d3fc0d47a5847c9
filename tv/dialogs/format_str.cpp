#include <string>

#include "tv/dialogs/message_box.h"

namespace {

std::string ToText(const TFormatArg& arg, char kind) {
  if (const auto* s = std::get_if<std::string>(&arg)) return *s;
  const int32_t n = std::get<int32_t>(arg);
  if (kind == 'x') {
    static constexpr char kHex[] = "0123456789ABCDEF";
    uint32_t u = static_cast<uint32_t>(n);
    std::string out;
    do {
      out.insert(out.begin(), kHex[u & 0xF]);
      u >>= 4;
    } while (u != 0);
    return out;
  }
  if (kind == 'c') return std::string(1, static_cast<char>(n & 0xFF));
  return std::to_string(n);
}

// One specifier after its "%": flags, width and kind; `end` is where the kind letter is (or
// where parsing stopped).
struct TSpec {
  bool left = false;
  char fill = ' ';
  size_t width = 0;
  char kind = '\0';
  size_t end = 0;
};

TSpec ParseSpec(std::string_view format, size_t j) {
  TSpec spec;
  if (j < format.size() && format[j] == '-') spec.left = true, ++j;
  if (j < format.size() && format[j] == '0') spec.fill = '0', ++j;
  while (j < format.size() && format[j] >= '0' && format[j] <= '9' && spec.width < 1000) {
    spec.width = spec.width * 10 + static_cast<size_t>(format[j] - '0');
    ++j;
  }
  spec.end = j;
  spec.kind = j < format.size() ? format[j] : '\0';
  return spec;
}

bool IsKind(char kind) {
  return kind == 's' || kind == 'd' || kind == 'x' || kind == 'c';
}

void Pad(std::string& text, const TSpec& spec) {
  if (text.size() >= spec.width) return;
  const std::string pad(spec.width - text.size(), spec.left ? ' ' : spec.fill);
  if (spec.left) {
    text += pad;
  } else if (spec.fill == '0' && !text.empty() && text[0] == '-') {
    text.insert(1, pad);  // zeros go after the sign
  } else {
    text.insert(0, pad);
  }
}

}  // namespace

// "%" [ "-" ] [ "0" ] [ width ] ( "s" | "d" | "x" | "c" ), or "%%". Each specifier takes the
// next parameter; a missing one gives nothing, one of the other kind is shown as it is.
// Anything else after "%" is copied as written.
std::string FormatStr(std::string_view format, const std::vector<TFormatArg>& params) {
  std::string out;
  size_t next = 0;
  size_t i = 0;
  while (i < format.size()) {
    if (format[i] != '%') {
      out += format[i++];
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '%') {
      out += '%';
      i += 2;
      continue;
    }
    const TSpec spec = ParseSpec(format, i + 1);
    if (!IsKind(spec.kind)) {
      out += format.substr(i, spec.end - i);
      i = spec.end;
      continue;
    }
    std::string text = next < params.size() ? ToText(params[next], spec.kind) : std::string();
    ++next;
    Pad(text, spec);
    out += text;
    i = spec.end + 1;
  }
  return out;
}
