#include "data/check_file.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "data/record_bytes.h"
#include "sys/transaction.h"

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
  return file_.Init(fileName, create);
}

int32_t TCheckFile::Count() {
  return file_.Count();
}

void TCheckFile::Read(int32_t i, TCheckRec& rec) {
  file_.Read(i, rec);
}

std::vector<TCheckRec> TCheckFile::ReadRange(int32_t first, int32_t n) {
  return file_.ReadRange(first, n);
}

void TCheckFile::Write(int32_t i, const TCheckRec& rec) {
  file_.Write(i, rec);
}

void TCheckFile::Append(const TCheckRec& rec) {
  file_.Append(rec);
}

namespace {

// Sets the balance of each record in `bytes` to the running sum carried in `balance`.
// Only the balance bytes change: every other byte goes back as it was read. False when a
// sum leaves the range of the format.
bool RunBalances(std::vector<uint8_t>& bytes, Real48& balance) {
  // A local sum: through the reference every record would store it and load it back, as
  // the byte writes may alias it, and that round trip would lie on the chain of sums.
  Real48 running = balance;
  const std::size_t n = bytes.size() / TCheckRec::kSize;
  for (std::size_t k = 0; k < n; ++k) {
    uint8_t* rec = data::RecordIn<TCheckRec>(bytes, k);
    if (!TryAdd(running, Real48::Decode(rec + kAmountAt), running)) return false;
    running.Encode(rec + kBalanceAt);
  }
  balance = running;
  return true;
}

}  // namespace

Real48 TCheckFile::BalanceBefore(int32_t i) {
  if (i <= 0) return Real48();
  const std::vector<uint8_t> prev = file_.ReadBytes(i - 1, 1);
  return Real48::Decode(prev.data() + kBalanceAt);
}

bool TCheckFile::Delete(int32_t i) {
  const int32_t n = Count();
  if (n == 0 || i < 0) return true;  // no such record
  sys::Transaction op;
  if (i >= n - 1) {
    // The last record: nothing moves; the new last record is rebalanced.
    file_.Truncate(n - 1);
    return Rebalance(i);
  }
  // The later records move down with their new balances: the file ends with the same
  // bytes as after the move followed by the rebalance.
  Real48 balance = BalanceBefore(i);
  std::vector<uint8_t> tail = file_.ReadBytes(i + 1, n - 1 - i);
  if (!RunBalances(tail, balance)) {
    sys::Transaction::Refuse();
    return false;
  }
  file_.WriteBytes(i, std::move(tail));
  file_.Truncate(n - 1);
  return true;
}

bool TCheckFile::Rebalance(int32_t i) {
  const int32_t n = Count();
  if (n == 0) return true;
  i = std::clamp(i, 0, n - 1);
  sys::Transaction op;
  Real48 balance = BalanceBefore(i);
  std::vector<uint8_t> tail = file_.ReadBytes(i, n - i);
  if (!RunBalances(tail, balance)) {
    sys::Transaction::Refuse();
    return false;
  }
  file_.WriteBytes(i, std::move(tail));
  return true;
}

int TCheckFile::Done() {
  return file_.Done();
}
