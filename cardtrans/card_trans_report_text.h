#pragma once
// The lines of the credit card transaction report, apart from any screen.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "data/card_file.h"
#include "data/card_trans_file.h"
#include "ui/report_page.h"

inline constexpr std::string_view kCardTransReportTitle =
    "                          Credit Card Transaction Output";
inline constexpr std::string_view kCardTransReportHeader =
    "   Date   |Trans|     Credit Card    |Description|   Amount   |  Bal/Cr Av |B/CA";

// One transaction's row. `card` is the transaction's card; it is not used for a
// transaction of a deleted card.
std::string CardTransReportLine(const TCardTransRec& rec, const TCardRec& card);
void AppendCardTransReportLine(std::string& line, const TCardTransRec& rec, const TCardRec& card);

// The whole report over the `count` transactions of the file, in file order, formatted
// straight from their bytes as `read` gives them, a block at a time. The card of a printed
// row of a live card is read by `readCard` (by card number) once per report, at its first
// printed row.
void WriteCardTransReport(TLineSink& out, const TDateRange& range, const std::string& fileName,
                          int32_t count, const TRecordBytesRead& read,
                          const std::function<void(int32_t, TCardRec&)>& readCard);
// The same over records in memory; a card number past the list reads its last card.
std::vector<std::string> CardTransReportLines(const std::vector<TCardTransRec>& trans,
                                              const std::vector<TCardRec>& cards,
                                              const TDateRange& range, const std::string& fileName);
