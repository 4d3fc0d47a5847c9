#include "data/sum_checks.h"

#include <algorithm>
#include <vector>

#include "data/record_layout.h"
#include "sys/little_endian.h"

// The records a check needs are read in one block, as the operations themselves read them.

namespace {

// A check register as an operation leaves it before its balances are recomputed: the
// file's records with one removed, one amount replaced or one record appended.
class CheckRegisterAfter {
 public:
  explicit CheckRegisterAfter(TCheckFile& file) : file_(file), stored_(file.Count()) {}

  CheckRegisterAfter& Remove(int32_t at) {
    removed_ = at;
    return *this;
  }
  CheckRegisterAfter& Replace(int32_t at, Real48 amount) {
    replaced_ = at;
    amount_ = amount;
    return *this;
  }
  CheckRegisterAfter& Append(Real48 amount) {
    appended_ = true;
    amount_ = amount;
    return *this;
  }

  int32_t Count() const { return stored_ - (removed_ >= 0 ? 1 : 0) + (appended_ ? 1 : 0); }
  // Reads the stored records from `first` on, the only ones the sums below ask for.
  void Load(int32_t first) {
    first_ = std::max(first, 0);
    bytes_ = file_.ReadBytes(first_, stored_ - first_);
  }

  Real48 Amount(int32_t k) {
    if (appended_ && k == stored_) return amount_;
    const int32_t at = Source(k);
    if (at == replaced_) return amount_;
    return Real48::Decode(Stored(at) + data::check_layout::kAmount);
  }
  // Rebalancing starts from the balance stored before the first record it recomputes,
  // which always lies before the change.
  Real48 Balance(int32_t k) {
    return Real48::Decode(Stored(Source(k)) + data::check_layout::kBalance);
  }

 private:
  int32_t Source(int32_t k) const { return removed_ >= 0 && k >= removed_ ? k + 1 : k; }
  const uint8_t* Stored(int32_t at) const {
    return bytes_.data() + TCheckRec::kSize * static_cast<std::size_t>(at - first_);
  }

  TCheckFile& file_;
  const int32_t stored_;
  int32_t removed_ = -1;
  int32_t replaced_ = -1;
  bool appended_ = false;
  Real48 amount_;
  int32_t first_ = 0;
  std::vector<uint8_t> bytes_;  // the records from first_ on
};

// The sums of TCheckFile::Rebalance from `from` (clamped the same way) over `reg`.
bool RebalanceFits(CheckRegisterAfter& reg, int32_t from) {
  const int32_t n = reg.Count();
  if (n == 0) return true;
  from = std::clamp(from, 0, n - 1);
  reg.Load(from - 1);
  Real48 running = from > 0 ? reg.Balance(from - 1) : Real48();
  for (int32_t j = from; j < n; ++j) {
    if (!TryAdd(running, reg.Amount(j), running)) return false;
  }
  return true;
}

// What happens to the transactions of one card before it is rebalanced.
struct CardChange {
  int16_t cardNo = 0;
  Real48 limit;
  bool negate = false;    // every stored amount of the card negated
  int32_t removed = -1;   // this record deleted
  int32_t replaced = -1;  // this record given `amount`
  bool inserted = false;  // a record of `amount` inserted after the card's others
  Real48 amount;
};

// The sums of TCardTransFile::Rebalance of `c.cardNo` over the file as `c` changes it.
bool RebalanceFits(TCardTransFile& trans, const CardChange& c) {
  if (c.cardNo == DeletedCard) return true;  // never rebalanced
  Real48 running = c.limit;
  bool insertPending = c.inserted;
  const int32_t n = trans.Count();
  const std::vector<uint8_t> bytes = trans.ReadBytes(0, n);
  for (int32_t i = 0; i < n; ++i) {
    const uint8_t* rec = bytes.data() + TCardTransRec::kSize * static_cast<std::size_t>(i);
    const int16_t cardNo = sys::Get<int16_t>(rec + data::card_trans_layout::kCardNo);
    // Insert places a record before the first one of a greater card number.
    if (insertPending && cardNo > c.cardNo) {
      insertPending = false;
      if (!TryAdd(running, c.amount, running)) return false;
    }
    if (i == c.removed || cardNo != c.cardNo) continue;
    Real48 amount =
        i == c.replaced ? c.amount : Real48::Decode(rec + data::card_trans_layout::kAmount);
    if (c.negate && i != c.replaced) amount = -amount;
    if (!TryAdd(running, amount, running)) return false;
  }
  return !insertPending || TryAdd(running, c.amount, running);
}

// The record that an operation on transaction `at` takes, clamped as Read clamps; false
// for an empty file.
bool ReadClamped(TCardTransFile& trans, int32_t& at, TCardTransRec& rec) {
  const int32_t n = trans.Count();
  if (n == 0) return false;
  at = std::clamp(at, 0, n - 1);
  trans.Read(at, rec);
  return true;
}

}  // namespace

bool CheckAppendFits(TCheckFile& file, Real48 amount) {
  CheckRegisterAfter reg(file);
  const int32_t n = file.Count();
  return RebalanceFits(reg.Append(amount), n);
}

bool CheckAdjustmentFits(TCheckFile& file, Real48 amount) {
  CheckRegisterAfter reg(file);
  const int32_t n = file.Count();
  return RebalanceFits(reg.Append(amount), n - 1);
}

bool CheckEditFits(TCheckFile& file, int32_t at, Real48 amount) {
  const int32_t n = file.Count();
  if (n == 0) return true;
  at = std::clamp(at, 0, n - 1);
  CheckRegisterAfter reg(file);
  return RebalanceFits(reg.Replace(at, amount), at);
}

bool CheckDeleteFits(TCheckFile& file, int32_t at) {
  const int32_t n = file.Count();
  if (n == 0 || at < 0) return true;  // Delete changes nothing then
  at = std::min(at, n - 1);
  CheckRegisterAfter reg(file);
  return RebalanceFits(reg.Remove(at), at);
}

Real48 RebalanceLimit(TCardFile& cards, int16_t cardNo) {
  if (!cards.Holds(cardNo)) return Real48();
  TCardRec card;
  cards.Read(cardNo, card);
  return card.CreditLimit;
}

bool CardInsertFits(TCardTransFile& trans, TCardFile& cards, int16_t cardNo, Real48 amount) {
  CardChange c;
  c.cardNo = cardNo;
  c.limit = RebalanceLimit(cards, cardNo);
  c.inserted = true;
  c.amount = amount;
  return RebalanceFits(trans, c);
}

bool CardEditFits(TCardTransFile& trans, TCardFile& cards, int32_t at, Real48 amount) {
  TCardTransRec rec;
  if (!ReadClamped(trans, at, rec)) return true;
  CardChange c;
  c.cardNo = rec.CardNo;
  if (rec.CardNo != DeletedCard) c.limit = RebalanceLimit(cards, rec.CardNo);
  c.replaced = at;
  c.amount = amount;
  return RebalanceFits(trans, c);
}

bool CardDeleteFits(TCardTransFile& trans, TCardFile& cards, int32_t at) {
  TCardTransRec rec;
  if (at < 0 || !ReadClamped(trans, at, rec)) return true;
  CardChange c;
  c.cardNo = rec.CardNo;
  if (rec.CardNo != DeletedCard) c.limit = RebalanceLimit(cards, rec.CardNo);
  c.removed = at;
  return RebalanceFits(trans, c);
}

bool CardRelimitFits(TCardTransFile& trans, int16_t cardNo, Real48 limit, bool negate) {
  CardChange c;
  c.cardNo = cardNo;
  c.limit = limit;
  c.negate = negate;
  return RebalanceFits(trans, c);
}
