#pragma once
// One scheduled transaction as kept in the schedules file: what an Add dialog would enter
// (the register, the type, the description, the amount as typed, the next check number),
// how often it comes, from when until when, whether it is entered by itself, and the date
// of the last occurrence dealt with (entered or skipped). 96 bytes, little-endian, laid out
// field by field below; a record that does not hold a schedule the program could have
// written is refused with the reason, never used.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/date.h"
#include "common/real48.h"
#include "common/short_string.h"

enum : uint8_t { skCheckbook = 0, skCard = 1 };
enum : uint8_t { sfWeeks = 0, sfMonths = 1, sfYears = 2 };
enum : uint8_t { seNever = 0, seAfterCount = 1, seOnDate = 2 };
enum : uint8_t { smRemind = 0, smAuto = 1 };

// A month day of 0 stands for the last day of the month.
inline constexpr uint8_t kLastDayOfMonth = 0;
// Bounds of the interval: every 1 to 52 weeks, 1 to 120 months (years have none).
inline constexpr uint16_t kMaxWeeks = 52;
inline constexpr uint16_t kMaxMonths = 120;
// A checkbook is named by its bare file name in the data folder.
inline constexpr std::size_t kScheduleNameLen = 40;

struct TScheduleRec {
  static constexpr std::size_t kSize = 96;

  uint8_t Register = skCheckbook;
  ShortString<kScheduleNameLen> Checkbook;  // skCheckbook: the register's file name
  int16_t CardNo = 0;                       // skCard: the card's number
  uint16_t TransType = 0;                   // the Add dialog's radio index of its register
  ShortString<20> Description;
  Real48 Amount;         // as typed: the type's sign rule applies when it is entered
  int16_t CheckNum = 0;  // the next check number; 0: none, else it counts up
  uint8_t Freq = sfMonths;
  uint16_t Interval = 1;  // every N weeks or months
  uint8_t Weekday = 0;    // sfWeeks: 0 Sunday .. 6 Saturday
  uint8_t MonthDay = 1;   // sfMonths: 1..31 (a shorter month takes its last), or kLastDayOfMonth
  TDate First;            // no occurrence before it; sfYears: its month and day
  uint8_t End = seNever;
  uint16_t EndCount = 0;  // seAfterCount: so many occurrences
  TDate EndDate;          // seOnDate: none after it
  uint8_t Mode = smRemind;
  TDate LastDone;  // Year 0: nothing dealt with yet

  void Encode(uint8_t* out) const;
  static TScheduleRec Decode(const uint8_t* in);
  // Empty when the record is one the program could have written; else why not.
  std::string Problem() const;

  friend bool operator==(const TScheduleRec&, const TScheduleRec&) = default;
};

// Whether `name` can be a checkbook's bare file name of the data folder: no folder part, no
// control bytes, not a dot name nor one of the program's other files (CREDIT.CRD,
// CARDTRAN.CRD, LPT1.TXT, whatever their case).
bool IsBareRegisterName(std::string_view name);
