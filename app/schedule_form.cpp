/*
 * Turns the texts of the schedule dialog into a schedule and back, without touching the screen.
 * NewScheduleForm and ScheduleFormOf fill a form, ToTransfer and FromTransfer carry it into and
 * out of the dialog's data, and ReadScheduleForm checks it field by field. Checking stops at the
 * first refusal, which names the input line at fault so that the caller can point to it. Two
 * numberings are in use: refusals count input lines only, while the transfer record counts the
 * radio groups as well.
 */
#include "app/schedule_form.h"

#include <algorithm>
#include <cctype>

#include "app/schedule_text.h"
#include "common/convert.h"
#include "common/date_range.h"
#include "data/recurrence.h"
#include "ui/transfer_text.h"

namespace {

// Places of the input lines: a card's dialog has no check number.
struct Fields {
  bool card;
  std::size_t Account() const { return 0; }
  std::size_t Description() const { return 1; }
  std::size_t Amount() const { return 2; }
  std::size_t Number() const { return 3; }
  std::size_t Every() const { return card ? 3 : 4; }
  std::size_t First() const { return Every() + 1; }
  std::size_t Day() const { return Every() + 2; }
  std::size_t EndValue() const { return Every() + 3; }
};

// A record that is too short, or that holds a text at this place, gives the fallback instead of an
// exception.
uint16_t IndexAt(const TTransferRecord& rec, std::size_t i, uint16_t fallback) {
  if (i < rec.size())
    if (const auto* v = std::get_if<uint16_t>(&rec[i])) return *v;
  return fallback;
}

std::string Trimmed(std::string_view text) {
  std::string s(text);
  // For a text of blanks only, find_last_not_of returns npos, and npos + 1 wraps to 0, so the
  // whole text is erased.
  s.erase(s.find_last_not_of(' ') + 1);
  s.erase(0, s.find_first_not_of(' '));
  return s;
}

TFieldCheck Refuse(std::size_t field, std::string text) {
  return TRefusal{field, std::move(text), false};
}

bool ReadWhole(std::string_view text, int32_t lo, int32_t hi, int32_t& out) {
  return ValInt(Trimmed(text), out) && out >= lo && out <= hi;
}

TFieldCheck ReadDate(std::string_view name, std::string_view text, std::size_t field, TDate& out) {
  std::string m, d, y;
  int32_t mm = 0, dd = 0;
  if (!ReadDateText(Trimmed(text), m, d, y) || !ValInt(m, mm) || !ValInt(d, dd) ||
      !ReadYearText(y, out.Year))
    return Refuse(field, std::string(name) + ": " + std::string(text) + " is not a date");
  out.Month = static_cast<uint16_t>(mm);
  out.Day = static_cast<uint16_t>(dd);
  return std::nullopt;
}

TFieldCheck ReadAccount(const TScheduleForm& f, uint8_t reg, int32_t cardCount, TScheduleRec& r) {
  const std::string account = Trimmed(f.Account);
  if (reg == skCard) {
    int32_t n = 0;
    // Card numbers start at 0: with three cards 0 to 2 are accepted, and with no cards the upper
    // limit is -1, so every number is refused.
    if (!ReadWhole(account, 0, cardCount - 1, n))
      return Refuse(0, "Card: " + account + " is not the number of a card");
    r.CardNo = static_cast<int16_t>(n);
    return std::nullopt;
  }
  std::string name = account;
  // HOME becomes HOME.CKB, while a name that already has a dot is kept. The length is checked
  // afterwards, so the added ending counts towards it.
  if (name.find('.') == std::string::npos) name += ".CKB";
  if (!IsBareRegisterName(name) || name.size() > kScheduleNameLen)
    return Refuse(0, "Checkbook: " + account + " is not a checkbook of the data folder");
  r.Checkbook = name;
  return std::nullopt;
}

TFieldCheck ReadRecurrence(const TScheduleForm& f, const Fields& at, TScheduleRec& r) {
  r.Freq = static_cast<uint8_t>(std::min<uint16_t>(f.Unit, sfYears));
  int32_t every = 1;
  const int32_t most = r.Freq == sfWeeks ? kMaxWeeks : kMaxMonths;
  // For years the Every field is not looked at and the interval is 1. For weeks and months an
  // empty field also means 1, and the upper limit depends on the unit.
  if (r.Freq != sfYears && !Trimmed(f.Every).empty() && !ReadWhole(f.Every, 1, most, every))
    return Refuse(at.Every(),
                  "Every: " + f.Every + " is not a number from 1 to " + std::to_string(most));
  r.Interval = static_cast<uint16_t>(r.Freq == sfYears ? 1 : every);
  if (TFieldCheck e = ReadDate("First date", f.First, at.First(), r.First)) return e;
  // Set for every unit, not just weeks, so the weekday always agrees with the first date.
  r.Weekday = static_cast<uint8_t>(WeekdayOf(r.First));
  std::string day = Trimmed(f.Day);
  std::transform(day.begin(), day.end(), day.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // With a first date of 3/15/2025 an empty Day gives 15, `last` in upper or lower case gives
  // kLastDayOfMonth, and a number from 1 to 31 is taken as typed.
  int32_t d = r.First.Day;
  if (day == "last") {
    d = kLastDayOfMonth;
  } else if (!day.empty() && !ReadWhole(day, 1, 31, d)) {
    return Refuse(at.Day(), "Day: " + f.Day + " is not a day from 1 to 31 or last");
  }
  r.MonthDay = static_cast<uint8_t>(d);
  return std::nullopt;
}

TFieldCheck ReadEnd(const TScheduleForm& f, const Fields& at, TScheduleRec& r) {
  r.End = static_cast<uint8_t>(std::min<uint16_t>(f.End, seOnDate));
  // Both are cleared first, so a schedule changed from a count to an end date, or to never ending,
  // does not keep the old value.
  r.EndCount = 0;
  r.EndDate = {};
  if (r.End == seAfterCount) {
    int32_t n = 0;
    if (!ReadWhole(f.EndValue, 1, 9999, n))
      return Refuse(at.EndValue(), "Times: " + f.EndValue + " is not a number from 1 to 9999");
    r.EndCount = static_cast<uint16_t>(n);
  } else if (r.End == seOnDate) {
    return ReadDate("End date", f.EndValue, at.EndValue(), r.EndDate);
  }
  return std::nullopt;
}

}  // namespace

TTransferRecord TScheduleForm::ToTransfer(bool card) const {
  // The order must be that in which MakeScheduleDialog inserts its controls, since the values are
  // matched by place; Type therefore comes last, although it stands at the top left of the dialog.
  TTransferRecord rec{Account, Description, Amount};
  if (!card) rec.emplace_back(Number);
  rec.insert(rec.end(), {Every, Unit, First, Day, End, EndValue, Mode, Type});
  return rec;
}

TScheduleForm TScheduleForm::FromTransfer(const TTransferRecord& rec, bool card) {
  TScheduleForm f;
  // A card's record has no check number, so what follows the amount moves up by one: Every is at 3
  // instead of 4, and Type at 10 instead of 11.
  const std::size_t k = card ? 3 : 4;
  f.Account = TextAt(rec, 0);
  f.Description = TextAt(rec, 1);
  f.Amount = TextAt(rec, 2);
  if (!card) f.Number = TextAt(rec, 3);
  f.Every = TextAt(rec, k);
  f.Unit = IndexAt(rec, k + 1, 1);
  f.First = TextAt(rec, k + 2);
  f.Day = TextAt(rec, k + 3);
  f.End = IndexAt(rec, k + 4, seNever);
  f.EndValue = TextAt(rec, k + 5);
  f.Mode = IndexAt(rec, k + 6, smRemind);
  f.Type = IndexAt(rec, k + 7, 1);
  return f;
}

TScheduleForm NewScheduleForm(uint8_t reg, const TDate& today) {
  TScheduleForm f;
  // Built a character at a time: g++ 12 at -O3 warns falsely on these short assignments.
  if (reg == skCard) f.Account.push_back('0');
  f.Every.push_back('1');
  f.First = Trimmed(ScheduleDateText(today));
  return f;
}

TScheduleForm ScheduleFormOf(const TScheduleRec& s) {
  TScheduleForm f;
  f.Account = s.Register == skCard ? std::to_string(s.CardNo) : s.Checkbook.Str();
  f.Description = s.Description.Str();
  f.Amount = Trimmed(AmountStr(s.Amount, 0));
  // A check number of 0 stands for none and is shown as an empty field.
  f.Number = s.CheckNum == 0 ? "" : std::to_string(s.CheckNum);
  f.Every = std::to_string(s.Interval);
  f.Unit = s.Freq;
  f.First = Trimmed(ScheduleDateText(s.First));
  f.Day = s.MonthDay == kLastDayOfMonth ? "last" : std::to_string(s.MonthDay);
  f.End = s.End;
  f.EndValue = s.End == seAfterCount ? std::to_string(s.EndCount)
               : s.End == seOnDate   ? Trimmed(ScheduleDateText(s.EndDate))
                                     : "";
  f.Mode = s.Mode;
  f.Type = s.TransType;
  return f;
}

TFieldCheck ReadScheduleForm(const TScheduleForm& f, uint8_t reg, int32_t cardCount,
                             TScheduleRec& out) {
  const Fields at{reg == skCard};
  // All reading goes into a copy, and `out` is replaced only after the last check, so a refusal
  // leaves it unchanged. Starting from `out` also keeps what the form has no field for. The checks
  // follow the order of the input lines, so the first wrong one is reported.
  TScheduleRec r = out;
  r.Register = reg;
  if (TFieldCheck e = ReadAccount(f, reg, cardCount, r)) return e;
  r.Description = f.Description;
  r.TransType = f.Type;
  const bool isVoid = f.Type == 0;
  if (TFieldCheck e = ReadAmountField("Amount", f.Amount, at.Amount(), isVoid, r.Amount)) return e;
  r.CheckNum = 0;
  if (reg == skCheckbook)
    if (TFieldCheck e = ReadCheckNumber(f.Number, at.Number(), r.CheckNum)) return e;
  if (TFieldCheck e = ReadRecurrence(f, at, r)) return e;
  if (TFieldCheck e = ReadEnd(f, at, r)) return e;
  r.Mode = static_cast<uint8_t>(std::min<uint16_t>(f.Mode, smAuto));
  out = r;
  return std::nullopt;
}
