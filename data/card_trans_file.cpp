#include "data/card_trans_file.h"

#include <algorithm>
#include <array>
#include <vector>

#include "data/record_bytes.h"
#include "sys/io_result.h"

namespace {

constexpr std::size_t kYearAt = 21;
constexpr std::size_t kMonthAt = 23;
constexpr std::size_t kDayAt = 25;
constexpr std::size_t kCardNoAt = 27;
constexpr std::size_t kTypeAt = 29;
constexpr std::size_t kAmountAt = 31;
constexpr std::size_t kRunningAt = 37;

constexpr std::array<std::string_view, kCardTransTypeCount> kTypeNames = {
    "VOID  ", "PURCH ", "PAYMNT", "FINCHG", "SVCCHG", "CREDIT"};
constexpr std::array<std::string_view, kCardTransTypeCount> kReportNames = {
    "NONE ", "PURCH", "PAYMT", "FINCG", "SERCG", "CREDT"};

uint8_t* RecordAt(std::vector<uint8_t>& buf, int32_t k) {
  return buf.data() + TCardTransRec::kSize * static_cast<std::size_t>(k);
}

// Sets the running total of the records from `recs` on while they belong to `cardNo`, at
// most `count` of them; returns how many. The sum is kept in a local: left in the caller it
// lives on the stack, and its store and reload would lie on the chain of sums.
int32_t RunTotals(uint8_t* recs, int32_t count, int16_t cardNo, Real48& running) {
  Real48 sum = running;
  int32_t k = 0;
  for (; k < count; ++k) {
    uint8_t* rec = recs + TCardTransRec::kSize * static_cast<std::size_t>(k);
    if (data::GetI16(rec + kCardNoAt) != cardNo) break;
    sum += Real48::Decode(rec + kAmountAt);
    sum.Encode(rec + kRunningAt);
  }
  running = sum;
  return k;
}

}  // namespace

std::string_view CardTransTypeName(unsigned code) {
  return code < kTypeNames.size() ? kTypeNames[code] : "??????";
}

std::string_view CardTransReportName(unsigned code) {
  return code < kReportNames.size() ? kReportNames[code] : "?????";
}

void TCardTransRec::Encode(uint8_t* out) const {
  Description.Encode(out);
  data::PutU16(out + kYearAt, Year);
  data::PutU16(out + kMonthAt, Month);
  data::PutU16(out + kDayAt, Day);
  data::PutI16(out + kCardNoAt, CardNo);
  data::PutU16(out + kTypeAt, TransType);
  Amount.Encode(out + kAmountAt);
  Running.Encode(out + kRunningAt);
}

TCardTransRec TCardTransRec::Decode(const uint8_t* in) {
  TCardTransRec r;
  r.Description = ShortString<20>::Decode(in);
  r.Year = data::GetU16(in + kYearAt);
  r.Month = data::GetU16(in + kMonthAt);
  r.Day = data::GetU16(in + kDayAt);
  r.CardNo = data::GetI16(in + kCardNoAt);
  r.TransType = data::GetU16(in + kTypeAt);
  r.Amount = Real48::Decode(in + kAmountAt);
  r.Running = Real48::Decode(in + kRunningAt);
  return r;
}

int TCardTransFile::Init(const std::string& fileName, bool create) {
  return DataFile.Open(fileName, create);
}

int32_t TCardTransFile::Count() {
  return DataFile.Count();
}

void TCardTransFile::Read(int32_t i, TCardTransRec& rec) {
  const int32_t n = Count();
  if (i >= n) i = n - 1;
  if (i < 0) i = 0;
  std::array<uint8_t, TCardTransRec::kSize> buf{};
  DataFile.Read(i, buf.data());
  rec = TCardTransRec::Decode(buf.data());
}

void TCardTransFile::Write(int32_t i, const TCardTransRec& rec) {
  const int32_t n = Count();
  if (i > n) i = n;
  if (i < 0) i = 0;
  std::array<uint8_t, TCardTransRec::kSize> buf{};
  rec.Encode(buf.data());
  DataFile.Write(i, buf.data());
}

void TCardTransFile::Insert(const TCardTransRec& rec) {
  const int32_t n = Count();
  int32_t at = n;
  std::vector<uint8_t> buf(TCardTransRec::kSize *
                           static_cast<std::size_t>(std::min(n, data::kBlockRecords)));
  for (int32_t first = 0; first < n && at == n;) {
    const int32_t count = std::min(data::kBlockRecords, n - first);
    DataFile.Read(first, buf.data(), count);
    for (int32_t k = 0; k < count; ++k) {
      if (data::GetI16(RecordAt(buf, k) + kCardNoAt) > rec.CardNo) {
        at = first + k;
        break;
      }
    }
    first += count;
  }
  buf.clear();
  data::MoveUp(DataFile, at, n - at);
  std::array<uint8_t, TCardTransRec::kSize> one{};
  rec.Encode(one.data());
  DataFile.Write(at, one.data());
}

void TCardTransFile::Delete(int32_t i) {
  if (i < 0) return;  // no such record
  TCardTransRec removed;
  Read(i, removed);  // an empty file is fatal here, as for any read
  const int32_t n = Count();
  i = std::min(i, n - 1);
  data::MoveDown(DataFile, i + 1, n - 1 - i);
  Truncate(n - 1);
  Rebalance(removed.CardNo);
}

void TCardTransFile::Rebalance(int16_t cardNo) {
  // Opening and closing the card file is this operation's own business: whatever outcome
  // was pending for the caller stays pending.
  const int pending = sys::FetchIOResult();
  CardFile.Init(CardFileName(), false);

  const int32_t n = Count();
  bool started = false;
  Real48 running;
  std::vector<uint8_t> buf(TCardTransRec::kSize *
                           static_cast<std::size_t>(std::min(n, data::kBlockRecords)));
  for (int32_t first = 0; first < n;) {
    const int32_t count = std::min(data::kBlockRecords, n - first);
    DataFile.Read(first, buf.data(), count);
    // Rewrite each run of the card's records; other records are not written at all.
    for (int32_t k = 0; k < count;) {
      if (cardNo == DeletedCard || data::GetI16(RecordAt(buf, k) + kCardNoAt) != cardNo) {
        ++k;
        continue;
      }
      if (!started) {
        TCardRec card;
        CardFile.Read(cardNo, card);
        running = card.CreditLimit;
        started = true;
      }
      const int32_t runStart = k;
      k += RunTotals(RecordAt(buf, k), count - k, cardNo, running);
      DataFile.Write(first + runStart, RecordAt(buf, runStart), k - runStart);
    }
    first += count;
  }

  CardFile.Done();
  sys::SetIOResult(pending);
}

void TCardTransFile::Truncate(int32_t p) {
  const int32_t n = Count();
  if (p > n) p = n;  // nothing lies beyond the end; never lengthen the file
  if (p < 0) p = 0;
  DataFile.Truncate(p);
}

int TCardTransFile::Reset() {
  return DataFile.Reopen();
}

int TCardTransFile::Done() {
  return DataFile.Close();
}
