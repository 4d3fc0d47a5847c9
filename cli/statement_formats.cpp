/*
 * Keeps one table of statement formats and answers the lookups and messages drawn from it. A name
 * or a path's extension leads to a table entry, whose reader then takes the text and the options.
 * Small adapters give the OFX and QIF readers the signature the table needs. The usage errors are
 * built from the same flags, so they follow the table when an entry changes.
 */
#include "cli/statement_formats.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "cli/statement_fields.h"

namespace cli {

namespace {

// A --date-format that puts the day before the month ("DD.MM.YYYY", "%d/%m/%Y").
bool DayFirst(std::string_view pattern) {
  // Only the first day and first month letter count. After "%" the case matters: in "%m/%d/%Y
  // %H:%M" the month is found at 1 and the day at 4, and the "%M" is not taken for a month.
  std::size_t day = std::string_view::npos, month = std::string_view::npos;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const bool percent = i > 0 && pattern[i - 1] == '%';
    const char c = pattern[i];
    if (day == std::string_view::npos && (percent ? c == 'd' || c == 'e' : c == 'D')) day = i;
    if (month == std::string_view::npos && (percent ? c == 'm' || c == 'b' || c == 'B' : c == 'M'))
      month = i;
  }
  // A part not found stays npos, above any index: an empty pattern gives false, one with a day and
  // no month gives true.
  return day < month;
}

Statement Ofx(std::string_view text, const CsvOptions&) {
  return ReadOfx(text);
}
// Only the order of day and month reaches the QIF reader, not the pattern itself.
Statement Qif(std::string_view text, const CsvOptions& options) {
  return ReadQif(text, DayFirst(options.DateFormat));
}

// In the order --help offers them.
constexpr StatementFormat kFormats[] = {
    {.Name = "OFX", .Extensions = {"ofx", "qfx"}, .Read = Ofx},
    {.Name = "QIF", .Extensions = {"qif"}, .TakesDateFormat = true, .Read = Qif},
    {.Name = "CSV",
     .Extensions = {"csv"},
     .TakesColumns = true,
     .TakesDateFormat = true,
     .Read = ReadCsv},
};

std::string Joined(const std::vector<std::string_view>& words, std::string_view separator,
                   std::string_view last) {
  std::string out;
  for (std::size_t i = 0; i < words.size(); ++i) {
    // `last` replaces the separator before the final word, so two words get `last` alone and one
    // word gets neither.
    if (i > 0) out += i + 1 == words.size() ? last : separator;
    out += words[i];
  }
  return out;
}

// The names of the formats that take an option, in the order of the alphabet: "CSV and QIF".
std::string FormatsTaking(bool StatementFormat::*takes) {
  std::vector<std::string_view> names;
  for (const StatementFormat& f : kFormats)
    if (f.*takes) names.push_back(f.Name);
  std::sort(names.begin(), names.end());
  return Joined(names, ", ", " and ");
}

}  // namespace

std::span<const StatementFormat> StatementFormats() {
  return kFormats;
}

const StatementFormat* FindStatementFormat(std::string_view name) {
  // An entry with one extension leaves its second slot empty, so without the test an empty name
  // would match QIF. The comparison is exact: `name` must already be in lower case.
  for (const StatementFormat& f : kFormats)
    if (!name.empty() &&
        std::find(f.Extensions.begin(), f.Extensions.end(), name) != f.Extensions.end())
      return &f;
  return nullptr;
}

const StatementFormat* FormatOfPath(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  // The piece cut off still starts with its dot, which Folded drops: ".QFX" becomes "qfx".
  if (dot == std::string_view::npos) return nullptr;
  // Folded as names are compared everywhere: "S.QFX" is an OFX statement.
  return FindStatementFormat(Folded(path.substr(dot)));
}

std::string FormatChoices(std::string_view separator, std::string_view last) {
  std::vector<std::string_view> first;
  for (const StatementFormat& f : kFormats) first.push_back(f.Extensions[0]);
  return Joined(first, separator, last);
}

std::string OptionNotFor(const StatementFormat& format, const CsvOptions& options) {
  const std::string name(format.Name);
  // An empty value means the option was not given. The first one that does not fit is reported and
  // the rest are left: "--amount-col is for CSV statements, not QIF".
  if (!format.TakesColumns)
    for (const auto& [option, value] :
         {std::pair{"--date-col", &options.DateCol}, std::pair{"--amount-col", &options.AmountCol},
          std::pair{"--desc-col", &options.DescCol}, std::pair{"--number-col", &options.NumberCol}})
      if (!value->empty())
        return std::string(option) + " is for " + FormatsTaking(&StatementFormat::TakesColumns) +
               " statements, not " + name;
  if (!format.TakesDateFormat && !options.DateFormat.empty())
    return "--date-format is for " + FormatsTaking(&StatementFormat::TakesDateFormat) +
           " statements: " + name + " dates have one form";
  return {};
}

}  // namespace cli
