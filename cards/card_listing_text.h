#pragma once
// The lines of the credit card listing, apart from any screen.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "data/card_file.h"
#include "ui/report_page.h"

inline constexpr std::string_view kCardListingTitle =
    "                          Credit Card Listing Output";
inline constexpr std::string_view kCardListingHeader =
    "Rec# |     Card Issuer    |  Card Description  | Credit Limit";

// One card's row: number, issuer, description and limit (or "NONE").
std::string CardListingLine(int32_t cardNo, const TCardRec& card);
void AppendCardListingLine(std::string& line, int32_t cardNo, const TCardRec& card);

// The listing of the `count` cards of the file, formatted straight from their bytes as
// `read` gives them, a block at a time, with its own page blocks of 58 rows.
void WriteCardListing(TLineSink& out, int32_t count, const TRecordBytesRead& read);
std::vector<std::string> CardListingLines(const std::vector<TCardRec>& cards);
