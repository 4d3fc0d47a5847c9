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

}  // namespace

// "%" [ "-" ] [ "0" ] [ width ] ( "s" | "d" | "x" | "c" ), or "%%". Each specifier takes the
// next parameter; a missing one gives nothing, one of the other kind is shown as it is.
// Anything else after "%" is copied as written.
std::string FormatStr(std::string_view format, const std::vector<TFormatArg>& params) {
  std::string out;
  size_t next = 0;
  size_t i = 0;
  while (i < format.size()) {
    const char c = format[i];
    if (c != '%') {
      out += c;
      ++i;
      continue;
    }
    size_t j = i + 1;
    if (j < format.size() && format[j] == '%') {
      out += '%';
      i = j + 1;
      continue;
    }
    bool left = false;
    char fill = ' ';
    if (j < format.size() && format[j] == '-') left = true, ++j;
    if (j < format.size() && format[j] == '0') fill = '0', ++j;
    size_t width = 0;
    while (j < format.size() && format[j] >= '0' && format[j] <= '9' && width < 1000) {
      width = width * 10 + static_cast<size_t>(format[j] - '0');
      ++j;
    }
    const char kind = j < format.size() ? format[j] : '\0';
    if (kind != 's' && kind != 'd' && kind != 'x' && kind != 'c') {
      out += format.substr(i, j - i);
      i = j;
      continue;
    }
    std::string text = next < params.size() ? ToText(params[next], kind) : std::string();
    ++next;
    if (text.size() < width) {
      const std::string pad(width - text.size(), left ? ' ' : fill);
      if (left) {
        text += pad;
      } else if (fill == '0' && !text.empty() && text[0] == '-') {
        text.insert(1, pad);  // zeros go after the sign
      } else {
        text.insert(0, pad);
      }
    }
    out += text;
    i = j + 1;
  }
  return out;
}
