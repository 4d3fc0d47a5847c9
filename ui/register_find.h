#pragma once
// Finding records in a register without a screen: what the Find dialog asks for, the test of
// one record's bytes against it, and the passes over the register (in blocks of records, as
// the reports read them) for Find, Go to Date and the descriptions QuickFill offers.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/real48.h"
#include "tv/core/view.h"
#include "ui/report_page.h"

// Where the fields a search reads lie in a register's records. Both registers keep the
// description, the date and the amount at the same places; the 16-bit number differs.
struct TRegisterLayout {
  std::size_t RecordSize;
  std::size_t NumberAt;  // the check number, or the card number of a card transaction
};
extern const TRegisterLayout kCheckRegisterLayout;
extern const TRegisterLayout kCardRegisterLayout;

// The texts of the Find dialog. `Number` is the check number in a checkbook and the card
// number in the card register; the dialog shows it third or last.
struct TFindTexts {
  std::string Text;
  std::string Amount;
  std::string Number;
  std::string From;
  std::string To;

  TTransferRecord ToTransfer(bool cardRegister) const;
  static TFindTexts FromTransfer(const TTransferRecord& rec, bool cardRegister);
};

// What a record must have to be found; an empty field asks for nothing.
struct TFindCriteria {
  std::string Text;                  // a part of the description, any case
  std::optional<Real48> Amount;      // to the cent, either sign
  std::optional<int32_t> Number;     // check or card number
  std::optional<uint64_t> From, To;  // date keys (DateKey), both ends included
};

// Reads the texts; an error text for the first field that does not read, else nothing.
std::string ReadFindCriteria(const TFindTexts& texts, bool cardRegister, TFindCriteria& out);

// A date as one number that orders as dates compare: year, month, day.
inline uint64_t DateKey(uint16_t year, uint16_t month, uint16_t day) {
  return uint64_t{year} << 32 | uint64_t{month} << 16 | day;
}
// "M/D/YYYY" as the command line's --from reads it (a year below 100 is in the 1900s).
std::optional<uint64_t> ReadDateKey(std::string_view text);

// The test of a record's bytes against the criteria, prepared once per search.
class TRecordMatcher {
 public:
  TRecordMatcher(const TFindCriteria& criteria, const TRegisterLayout& layout);
  bool Matches(const uint8_t* rec) const;

 private:
  bool AmountMatches(const uint8_t* rec) const;
  bool TextMatches(const uint8_t* rec) const;

  TRegisterLayout layout_;
  std::string lowerText_;
  bool wantAmount_ = false;
  double cents_ = 0;        // the typed amount in cents, without its sign
  int amountExponent_ = 0;  // its exponent byte from 1.00 up, else 0
  std::string amountText_;  // and as text, for the records that come near it
  std::optional<int32_t> number_;
  uint64_t from_ = 0;
  uint64_t to_ = UINT64_MAX;
};

struct TFindResult {
  int32_t Position = -1;  // -1: no record matches
  bool Wrapped = false;   // found only after going on from the first record
};

// The next record after `current` that matches, going on from the first record after the
// last; `current` itself comes last. Reads the register's `count` records in blocks.
TFindResult FindNextRecord(int32_t count, int32_t current, const TRecordBytesRead& read,
                           const TRegisterLayout& layout, const TRecordMatcher& matcher);

// The first record, in the register's order, dated on or after `date`; -1 when none is.
int32_t FirstRecordOnOrAfter(int32_t count, uint64_t date, const TRecordBytesRead& read,
                             const TRegisterLayout& layout);

// The descriptions of a register, most recent first (by date, then by place in the file),
// each once; QuickFill offers the first that begins with what was typed.
class TDescriptionFill {
 public:
  TDescriptionFill(int32_t count, const TRecordBytesRead& read, const TRegisterLayout& layout);
  // The most recent description longer than `typed` that begins with it, any case; empty
  // when there is none.
  std::string Offer(std::string_view typed) const;

 private:
  std::vector<std::string> descriptions_;
};
