/*
 * Turns a schedule into its 96 bytes and back through one table of offsets, and checks the values.
 * Decode refuses nothing, so Problem has to be asked before a decoded record is used. It returns
 * the first reason it finds: the register and type, then the recurrence, then the check number.
 */
#include "data/schedule_rec.h"

#include <cctype>

#include "data/card_trans_file.h"
#include "data/check_file.h"
#include "sys/little_endian.h"

namespace {

// Byte offsets of the fields.
enum : std::size_t {
  // Encode and Decode both go by these offsets, and they are the file's format: moving one makes
  // existing files read wrongly.
  kRegister = 0,
  kCheckbook = 1,
  kCardNo = 42,
  kTransType = 44,
  kDescription = 46,
  kAmount = 67,
  kCheckNum = 73,
  kFreq = 75,
  kInterval = 76,
  kWeekday = 78,
  kMonthDay = 79,
  kFirst = 80,
  kEnd = 84,
  kEndCount = 85,
  kEndDate = 87,
  kMode = 91,
  kLastDone = 92,
};
// A changed string length would run into the next field; these stop the build instead. The name
// takes 1 + 41 = 42, the description 46 + 21 = 67.
static_assert(kCheckbook + ShortString<kScheduleNameLen>::kEncodedSize == kCardNo);
static_assert(kDescription + ShortString<20>::kEncodedSize == kAmount);
static_assert(kLastDone + 4 == TScheduleRec::kSize);

// A date in four bytes: the year in two, the month and the day in one each.
void PutDate(uint8_t* p, const TDate& d) {
  // 31 December 2024 is stored as E8 07 0C 1F.
  sys::Put<uint16_t>(p, d.Year);
  p[2] = static_cast<uint8_t>(d.Month);
  p[3] = static_cast<uint8_t>(d.Day);
}

TDate GetDate(const uint8_t* p) {
  return TDate{sys::Get<uint16_t>(p), p[2], p[3]};
}

// Only the fields of the record's own register are checked: a card schedule's Checkbook is not
// looked at.
std::string TypeProblem(const TScheduleRec& r) {
  if (r.Register == skCheckbook) {
    if (!IsBareRegisterName(r.Checkbook.View())) return "its checkbook is not a file of the folder";
    if (r.TransType >= kCheckTypeCount) return "its type is unknown";
  } else if (r.Register == skCard) {
    if (r.CardNo < 0 || r.CardNo >= DeletedCard) return "its card number is out of range";
    if (r.TransType >= kCardTransTypeCount) return "its type is unknown";
  } else {
    return "its register is unknown";
  }
  return {};
}

std::string RecurrenceProblem(const TScheduleRec& r) {
  switch (r.Freq) {
    case sfWeeks:
      // An Interval of 0 must not pass, as the search for occurrences divides by it.
      if (r.Interval < 1 || r.Interval > kMaxWeeks || r.Weekday > 6)
        return "its weeks are out of range";
      break;
    case sfMonths:
      // A MonthDay of 0 passes, being kLastDayOfMonth.
      if (r.Interval < 1 || r.Interval > kMaxMonths || r.MonthDay > 31)
        return "its months are out of range";
      break;
    case sfYears:
      break;
    default:
      return "its recurrence is unknown";
  }
  if (!IsCalendarDate(r.First)) return "its first date is not a date";
  if (r.End > seOnDate) return "its end is unknown";
  if (r.End == seAfterCount && r.EndCount == 0) return "its count is 0";
  if (r.End == seOnDate && !IsCalendarDate(r.EndDate)) return "its end date is not a date";
  if (r.Mode > smAuto) return "its mode is unknown";
  // Year 0 means nothing dealt with yet, so the month and day are then left unchecked.
  if (r.LastDone.Year != 0 && !IsCalendarDate(r.LastDone)) return "its last date is not a date";
  return {};
}

}  // namespace

bool IsBareRegisterName(std::string_view name) {
  // The program's own files (dot names, the card files, the printer file) are never a
  // checkbook: a schedule must not append records to them.
  if (name.empty() || name.front() == '.') return false;
  std::string upper;
  for (const char c : name) {
    // A slash would lead out of the folder. Without the cast, the bytes of UTF-8 letters could be
    // negative where char is signed, and be refused as control bytes.
    if (c == '/' || static_cast<unsigned char>(c) < 0x20) return false;
    upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return upper != "CREDIT.CRD" && upper != "CARDTRAN.CRD" && upper != "LPT1.TXT";
}

void TScheduleRec::Encode(uint8_t* out) const {
  // `out` needs room for kSize bytes; clearing them first keeps old buffer content out of any byte
  // that a field does not write.
  for (std::size_t i = 0; i < kSize; ++i) out[i] = 0;
  out[kRegister] = Register;
  Checkbook.Encode(out + kCheckbook);
  sys::Put<int16_t>(out + kCardNo, CardNo);
  sys::Put<uint16_t>(out + kTransType, TransType);
  Description.Encode(out + kDescription);
  Amount.Encode(out + kAmount);
  sys::Put<int16_t>(out + kCheckNum, CheckNum);
  out[kFreq] = Freq;
  sys::Put<uint16_t>(out + kInterval, Interval);
  out[kWeekday] = Weekday;
  out[kMonthDay] = MonthDay;
  PutDate(out + kFirst, First);
  out[kEnd] = End;
  sys::Put<uint16_t>(out + kEndCount, EndCount);
  PutDate(out + kEndDate, EndDate);
  out[kMode] = Mode;
  PutDate(out + kLastDone, LastDone);
}

// Reads kSize bytes from `in` without a length check, so the caller makes sure they are there, as
// DecodeSchedules does by counting whole records only.
TScheduleRec TScheduleRec::Decode(const uint8_t* in) {
  TScheduleRec r;
  r.Register = in[kRegister];
  r.Checkbook = ShortString<kScheduleNameLen>::Decode(in + kCheckbook);
  r.CardNo = sys::Get<int16_t>(in + kCardNo);
  r.TransType = sys::Get<uint16_t>(in + kTransType);
  r.Description = ShortString<20>::Decode(in + kDescription);
  r.Amount = Real48::Decode(in + kAmount);
  r.CheckNum = sys::Get<int16_t>(in + kCheckNum);
  r.Freq = in[kFreq];
  r.Interval = sys::Get<uint16_t>(in + kInterval);
  r.Weekday = in[kWeekday];
  r.MonthDay = in[kMonthDay];
  r.First = GetDate(in + kFirst);
  r.End = in[kEnd];
  r.EndCount = sys::Get<uint16_t>(in + kEndCount);
  r.EndDate = GetDate(in + kEndDate);
  r.Mode = in[kMode];
  r.LastDone = GetDate(in + kLastDone);
  return r;
}

std::string TScheduleRec::Problem() const {
  std::string p = TypeProblem(*this);
  if (p.empty()) p = RecurrenceProblem(*this);
  if (p.empty() && CheckNum < 0) p = "its check number is negative";
  return p;
}
