#pragma once
// The statement formats the import reads, one entry each in one table: the name messages
// give it, the extensions it is recognised by (also its --format values), the options it
// takes and its reader. A statement's contents never choose its format: its name or
// --format does. A new format is its reader, its test and one entry.
#include <array>
#include <span>
#include <string>
#include <string_view>

#include "cli/statement.h"

namespace cli {

struct StatementFormat {
  std::string_view Name;  // "OFX"
  // Lower case. A statement whose name ends in "." and one of them (in any case), or
  // --format one of them; the first is the one --help and messages offer.
  std::array<std::string_view, 2> Extensions;
  bool TakesColumns = false;     // --date-col, --amount-col, --desc-col, --number-col
  bool TakesDateFormat = false;  // --date-format
  Statement (*Read)(std::string_view text, const CsvOptions& options) = nullptr;
};

std::span<const StatementFormat> StatementFormats();

// The format --format `name` gives, or nullptr.
const StatementFormat* FindStatementFormat(std::string_view name);
// The format the extension of `path` tells, or nullptr.
const StatementFormat* FormatOfPath(std::string_view path);

// The formats' first extensions in table order, the last after `last`: "ofx, qif or csv".
std::string FormatChoices(std::string_view separator, std::string_view last);

// An option `format` does not take, as the usage error that says so; or nothing.
std::string OptionNotFor(const StatementFormat& format, const CsvOptions& options);

}  // namespace cli
