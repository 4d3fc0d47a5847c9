#include "data/check_file.h"

#include <algorithm>
#include <array>
#include <vector>

#include "data/record_bytes.h"

namespace {

constexpr std::size_t kYearAt = 21;
constexpr std::size_t kMonthAt = 23;
constexpr std::size_t kDayAt = 25;
constexpr std::size_t kTypeAt = 27;
constexpr std::size_t kCheckNumAt = 29;
constexpr std::size_t kAmountAt = 31;
constexpr std::size_t kBalanceAt = 37;
constexpr std::size_t kPaidAt = 43;

constexpr std::array<std::string_view, kCheckTypeCount> kTypeNames = {
    "VOID  ", "CHECK ", "CCPYMT", "ATM WD", "SVCCHG", "OTHER ", "DPOSIT"};
constexpr std::array<std::string_view, kCheckTypeCount> kReportNames = {
    "VOID CHECK", "WITHDRAWAL", "CARD PAYMNT", "ATM WDRAWAL", "SRVCE CHRGE", "OTHER", "DEPOSIT"};

}  // namespace

void TCheckRec::Encode(uint8_t* out) const {
  Description.Encode(out);
  data::PutU16(out + kYearAt, Year);
  data::PutU16(out + kMonthAt, Month);
  data::PutU16(out + kDayAt, Day);
  data::PutU16(out + kTypeAt, TransType);
  data::PutI16(out + kCheckNumAt, CheckNum);
  Amount.Encode(out + kAmountAt);
  Balance.Encode(out + kBalanceAt);
  out[kPaidAt] = Paid;
}

TCheckRec TCheckRec::Decode(const uint8_t* in) {
  TCheckRec r;
  r.Description = ShortString<20>::Decode(in);
  r.Year = data::GetU16(in + kYearAt);
  r.Month = data::GetU16(in + kMonthAt);
  r.Day = data::GetU16(in + kDayAt);
  r.TransType = data::GetU16(in + kTypeAt);
  r.CheckNum = data::GetI16(in + kCheckNumAt);
  r.Amount = Real48::Decode(in + kAmountAt);
  r.Balance = Real48::Decode(in + kBalanceAt);
  r.Paid = in[kPaidAt];
  return r;
}

std::string_view CheckTypeName(unsigned code) {
  return code < kTypeNames.size() ? kTypeNames[code] : "??????";
}

std::string_view CheckTypeReportName(unsigned code) {
  return code < kReportNames.size() ? kReportNames[code] : "?";
}

int TCheckFile::Init(const std::string& fileName, bool create) {
  return file_.Open(fileName, create);
}

int32_t TCheckFile::Count() {
  return file_.Count();
}

void TCheckFile::Read(int32_t i, TCheckRec& rec) {
  const int32_t n = Count();
  if (i >= n) i = n - 1;
  if (i < 0) i = 0;
  std::array<uint8_t, TCheckRec::kSize> buf{};
  file_.Read(i, buf.data());
  rec = TCheckRec::Decode(buf.data());
}

void TCheckFile::Write(int32_t i, const TCheckRec& rec) {
  const int32_t n = Count();
  if (i > n) i = n;
  if (i < 0) i = 0;
  std::array<uint8_t, TCheckRec::kSize> buf{};
  rec.Encode(buf.data());
  file_.Write(i, buf.data());
}

void TCheckFile::Append(const TCheckRec& rec) {
  Write(Count(), rec);
}

namespace {

// Sets the balance of each of `count` records in `buf` to the running sum carried in
// `balance`. Only the balance bytes change: every other byte goes back as it was read.
void RunBalances(uint8_t* buf, int32_t count, Real48& balance) {
  // A local sum: through the reference every record would store it and load it back, as
  // the byte writes may alias it, and that round trip would lie on the chain of sums.
  Real48 running = balance;
  for (int32_t k = 0; k < count; ++k) {
    uint8_t* rec = buf + TCheckRec::kSize * static_cast<std::size_t>(k);
    running += Real48::Decode(rec + kAmountAt);
    running.Encode(rec + kBalanceAt);
  }
  balance = running;
}

}  // namespace

void TCheckFile::Delete(int32_t i) {
  const int32_t n = Count();
  if (n == 0 || i < 0) return;  // no such record
  if (i >= n - 1) {
    // The last record: nothing moves; the new last record is rebalanced.
    file_.Truncate(n - 1);
    Rebalance(i);
    return;
  }
  // Moving the later records down and rebalancing them from i is done in one pass: the
  // file ends with the same bytes as after the move followed by the rebalance.
  std::vector<uint8_t> buf(TCheckRec::kSize *
                           static_cast<std::size_t>(std::min(data::kBlockRecords, n)));
  Real48 balance;
  if (i > 0) {
    file_.Read(i - 1, buf.data());
    balance = Real48::Decode(buf.data() + kBalanceAt);
  }
  for (int32_t first = i + 1; first < n;) {
    const int32_t count = std::min(data::kBlockRecords, n - first);
    file_.Read(first, buf.data(), count);
    RunBalances(buf.data(), count, balance);
    file_.Write(first - 1, buf.data(), count);
    first += count;
  }
  file_.Truncate(n - 1);
}

void TCheckFile::Rebalance(int32_t i) {
  const int32_t n = Count();
  if (n == 0) return;
  i = std::clamp(i, 0, n - 1);
  std::vector<uint8_t> buf(TCheckRec::kSize *
                           static_cast<std::size_t>(std::min(data::kBlockRecords, n)));
  Real48 balance;
  if (i > 0) {
    file_.Read(i - 1, buf.data());
    balance = Real48::Decode(buf.data() + kBalanceAt);
  }
  for (int32_t first = i; first < n;) {
    const int32_t count = std::min(data::kBlockRecords, n - first);
    file_.Read(first, buf.data(), count);
    RunBalances(buf.data(), count, balance);
    file_.Write(first, buf.data(), count);
    first += count;
  }
}

int TCheckFile::Done() {
  return file_.Close();
}
