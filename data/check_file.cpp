#include "data/check_file.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "data/date_order.h"
#include "data/own_categories.h"
#include "data/record_layout.h"
#include "store/transaction.h"
#include "sys/little_endian.h"

namespace {

namespace layout = data::check_layout;

constexpr std::array<std::string_view, kCheckTypeCount> kTypeNames = {
    "VOID  ", "CHECK ", "CCPYMT", "ATM WD", "SVCCHG", "OTHER ", "DPOSIT"};
constexpr std::array<std::string_view, kCheckTypeCount> kReportNames = {
    "VOID CHECK", "WITHDRAWAL", "CARD PAYMNT", "ATM WDRAWAL", "SRVCE CHRGE", "OTHER", "DEPOSIT"};

}  // namespace

void TCheckRec::Encode(uint8_t* out) const {
  Description.Encode(out);
  sys::Put<uint16_t>(out + layout::kYear, Year);
  sys::Put<uint16_t>(out + layout::kMonth, Month);
  sys::Put<uint16_t>(out + layout::kDay, Day);
  sys::Put<uint16_t>(out + layout::kType, TransType);
  sys::Put<int16_t>(out + layout::kCheckNum, CheckNum);
  Amount.Encode(out + layout::kAmount);
  Balance.Encode(out + layout::kBalance);
  out[layout::kPaid] = Paid;
}

TCheckRec TCheckRec::Decode(const uint8_t* in) {
  TCheckRec r;
  r.Description = ShortString<20>::Decode(in);
  r.Year = sys::Get<uint16_t>(in + layout::kYear);
  r.Month = sys::Get<uint16_t>(in + layout::kMonth);
  r.Day = sys::Get<uint16_t>(in + layout::kDay);
  r.TransType = sys::Get<uint16_t>(in + layout::kType);
  r.CheckNum = sys::Get<int16_t>(in + layout::kCheckNum);
  r.Amount = Real48::Decode(in + layout::kAmount);
  r.Balance = Real48::Decode(in + layout::kBalance);
  r.Paid = in[layout::kPaid];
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
  // An edit keeps the record's own category: its fingerprint follows the new fields.
  if (i < 0 || i >= Count()) {
    file_.Write(i, rec);
    return;
  }
  store::Transaction op;
  uint8_t bytes[TCheckRec::kSize] = {};
  rec.Encode(bytes);
  data::RefingerprintOwnCategory(file_.Path(), i, data::CheckFingerprint(bytes));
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
    if (!TryAdd(running, Real48::Decode(rec + layout::kAmount), running)) return false;
    running.Encode(rec + layout::kBalance);
  }
  balance = running;
  return true;
}

}  // namespace

Real48 TCheckFile::BalanceBefore(int32_t i) {
  if (i <= 0) return Real48();
  const std::vector<uint8_t> prev = file_.ReadBytes(i - 1, 1);
  return Real48::Decode(prev.data() + layout::kBalance);
}

bool TCheckFile::Delete(int32_t i) {
  const int32_t n = Count();
  if (n == 0 || i < 0) return true;  // no such record
  store::Transaction op;
  data::ChangeOwnCategories(file_.Path(), [&](std::vector<data::TOwnEntry>& entries) {
    data::OwnAfterDelete(entries, i >= n ? n - 1 : i);
  });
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
    store::Transaction::Refuse();
    return false;
  }
  file_.WriteBytes(i, std::move(tail));
  file_.NoteMove(i + 1, i, n - 1 - i);
  file_.Truncate(n - 1);
  return true;
}

bool TCheckFile::Rebalance(int32_t i) {
  const int32_t n = Count();
  if (n == 0) return true;
  i = std::clamp(i, 0, n - 1);
  store::Transaction op;
  Real48 balance = BalanceBefore(i);
  std::vector<uint8_t> tail = file_.ReadBytes(i, n - i);
  if (!RunBalances(tail, balance)) {
    store::Transaction::Refuse();
    return false;
  }
  file_.WriteBytes(i, std::move(tail));
  return true;
}

bool TCheckFile::SortByDate(std::vector<int32_t>& order) {
  const int32_t n = Count();
  store::Transaction op;
  const std::vector<uint8_t> bytes = file_.ReadBytes(0, n);
  order =
      data::DateOrder(bytes, {TCheckRec::kSize, layout::kYear, layout::kMonth, layout::kDay}, 0, n);
  std::vector<uint8_t> sorted = data::Rearranged(bytes, TCheckRec::kSize, order);
  Real48 balance;
  if (!RunBalances(sorted, balance)) {
    store::Transaction::Refuse();
    return false;
  }
  // Only what differs is written, so a register already in order stays untouched.
  if (sorted != bytes) {
    data::MoveOwnCategories(file_.Path(), order);
    file_.WriteBytes(0, std::move(sorted));
  }
  return true;
}

int TCheckFile::Done() {
  return file_.Done();
}

void TCheckFile::SetOwnCategory(int32_t i, std::string_view category) {
  data::SetOwnCategoryIn(file_, data::CheckFingerprint, i, category);
}

void TCheckFile::SetOwnCategories(int32_t first, const std::vector<std::string>& names) {
  data::SetOwnCategoriesIn(file_, data::CheckFingerprint, first, names);
}

data::TOwnCategories TCheckFile::OwnCategories() {
  return data::OwnCategoriesIn(file_, data::CheckFingerprint);
}
