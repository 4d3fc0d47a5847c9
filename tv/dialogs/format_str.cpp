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
struct TPlaceholder {
  bool left = false;
  char fill = ' ';
  size_t width = 0;
  char kind = '\0';
  size_t end = 0;
};

TPlaceholder ParsePlaceholder(std::string_view format, size_t j) {
  TPlaceholder ph;
  if (j < format.size() && format[j] == '-') ph.left = true, ++j;
  if (j < format.size() && format[j] == '0') ph.fill = '0', ++j;
  while (j < format.size() && format[j] >= '0' && format[j] <= '9' && ph.width < 1000) {
    ph.width = ph.width * 10 + static_cast<size_t>(format[j] - '0');
    ++j;
  }
  ph.end = j;
  ph.kind = j < format.size() ? format[j] : '\0';
  return ph;
}

bool IsKind(char kind) {
  return kind == 's' || kind == 'd' || kind == 'x' || kind == 'c';
}

void Pad(std::string& text, const TPlaceholder& ph) {
  if (text.size() >= ph.width) return;
  const std::string pad(ph.width - text.size(), ph.left ? ' ' : ph.fill);
  if (ph.left) {
    text += pad;
  } else if (ph.fill == '0' && !text.empty() && text[0] == '-') {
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
    const TPlaceholder ph = ParsePlaceholder(format, i + 1);
    if (!IsKind(ph.kind)) {
      out += format.substr(i, ph.end - i);
      i = ph.end;
      continue;
    }
    std::string text = next < params.size() ? ToText(params[next], ph.kind) : std::string();
    ++next;
    Pad(text, ph);
    out += text;
    i = ph.end + 1;
  }
  return out;
}
