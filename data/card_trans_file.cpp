#include "data/card_trans_file.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "data/date_order.h"
#include "data/own_categories.h"
#include "data/record_layout.h"
#include "store/transaction.h"
#include "sys/io_result.h"
#include "sys/little_endian.h"

namespace {

namespace layout = data::card_trans_layout;

constexpr std::array<std::string_view, kCardTransTypeCount> kTypeNames = {
    "VOID  ", "PURCH ", "PAYMNT", "FINCHG", "SVCCHG", "CREDIT"};
constexpr std::array<std::string_view, kCardTransTypeCount> kReportNames = {
    "NONE ", "PURCH", "PAYMT", "FINCG", "SERCG", "CREDT"};

int16_t CardOf(const uint8_t* rec) {
  return sys::Get<int16_t>(rec + layout::kCardNo);
}

// Sets the running total of the records from `recs` on while they belong to `cardNo`, at
// most `count` of them; returns how many, or -1 when a total leaves the range of the
// format. The sum is kept in a local: left in the caller it lives on the stack, and its
// store and reload would lie on the chain of sums.
int32_t RunTotals(uint8_t* recs, int32_t count, int16_t cardNo, Real48& running) {
  Real48 sum = running;
  int32_t k = 0;
  for (; k < count; ++k) {
    uint8_t* rec = recs + TCardTransRec::kSize * static_cast<std::size_t>(k);
    if (CardOf(rec) != cardNo) break;
    if (!TryAdd(sum, Real48::Decode(rec + layout::kAmount), sum)) return -1;
    sum.Encode(rec + layout::kRunning);
  }
  running = sum;
  return k;
}

// Writes records first..first+n-1 of `all`, the image of the whole file; the whole image is
// handed over rather than copied.
void WriteRun(data::TypedFile<TCardTransRec>& file, std::vector<uint8_t>& all, int32_t first,
              int32_t n) {
  const std::size_t from = TCardTransRec::kSize * static_cast<std::size_t>(first);
  const std::size_t size = TCardTransRec::kSize * static_cast<std::size_t>(n);
  if (from == 0 && size == all.size()) {
    file.WriteBytes(0, std::move(all));
    all.clear();
    return;
  }
  file.WriteBytes(first,
                  std::vector<uint8_t>(all.begin() + static_cast<std::ptrdiff_t>(from),
                                       all.begin() + static_cast<std::ptrdiff_t>(from + size)));
}

// The new order of the `n` records of `bytes`: each run of one card's transactions is
// ordered by date in its place; the deleted card's stay as they are.
void RunsByDate(const std::vector<uint8_t>& bytes, int32_t n, std::vector<int32_t>& order) {
  order.clear();
  order.reserve(static_cast<std::size_t>(n));
  for (int32_t start = 0; start < n;) {
    const int16_t card =
        CardOf(bytes.data() + TCardTransRec::kSize * static_cast<std::size_t>(start));
    int32_t end = start + 1;
    while (end < n &&
           CardOf(bytes.data() + TCardTransRec::kSize * static_cast<std::size_t>(end)) == card) {
      ++end;
    }
    if (card == DeletedCard) {
      for (int32_t k = start; k < end; ++k) order.push_back(k);
    } else {
      const std::vector<int32_t> run = data::DateOrder(
          bytes, {TCardTransRec::kSize, layout::kYear, layout::kMonth, layout::kDay}, start,
          end - start);
      order.insert(order.end(), run.begin(), run.end());
    }
    start = end;
  }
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
  sys::Put<uint16_t>(out + layout::kYear, Year);
  sys::Put<uint16_t>(out + layout::kMonth, Month);
  sys::Put<uint16_t>(out + layout::kDay, Day);
  sys::Put<int16_t>(out + layout::kCardNo, CardNo);
  sys::Put<uint16_t>(out + layout::kType, TransType);
  Amount.Encode(out + layout::kAmount);
  Running.Encode(out + layout::kRunning);
}

TCardTransRec TCardTransRec::Decode(const uint8_t* in) {
  TCardTransRec r;
  r.Description = ShortString<20>::Decode(in);
  r.Year = sys::Get<uint16_t>(in + layout::kYear);
  r.Month = sys::Get<uint16_t>(in + layout::kMonth);
  r.Day = sys::Get<uint16_t>(in + layout::kDay);
  r.CardNo = sys::Get<int16_t>(in + layout::kCardNo);
  r.TransType = sys::Get<uint16_t>(in + layout::kType);
  r.Amount = Real48::Decode(in + layout::kAmount);
  r.Running = Real48::Decode(in + layout::kRunning);
  return r;
}

int TCardTransFile::Init(const std::string& fileName, bool create) {
  return DataFile.Init(fileName, create);
}

int32_t TCardTransFile::Count() {
  return DataFile.Count();
}

void TCardTransFile::Read(int32_t i, TCardTransRec& rec) {
  DataFile.Read(i, rec);
}

std::vector<TCardTransRec> TCardTransFile::ReadRange(int32_t first, int32_t n) {
  return DataFile.ReadRange(first, n);
}

void TCardTransFile::Write(int32_t i, const TCardTransRec& rec) {
  // An edit keeps the record's own category: its fingerprint follows the new fields.
  if (i < 0 || i >= Count()) {
    DataFile.Write(i, rec);
    return;
  }
  store::Transaction op;
  uint8_t bytes[TCardTransRec::kSize] = {};
  rec.Encode(bytes);
  data::RefingerprintOwnCategory(DataFile.Path(), i, data::CardTransFingerprint(bytes));
  DataFile.Write(i, rec);
}

void TCardTransFile::Insert(const TCardTransRec& rec) {
  store::Transaction op;  // the move is noted within the operation that makes it
  const int32_t n = Count();
  std::vector<uint8_t> all = DataFile.ReadBytes(0, n);
  int32_t at = n;
  for (int32_t k = 0; k < n; ++k) {
    if (CardOf(data::RecordIn<TCardTransRec>(all, static_cast<std::size_t>(k))) > rec.CardNo) {
      at = k;
      break;
    }
  }
  // The new record and every later one, moved up by one, go out as one block.
  const std::size_t from = TCardTransRec::kSize * static_cast<std::size_t>(at);
  std::vector<uint8_t> block(TCardTransRec::kSize + all.size() - from);
  rec.Encode(block.data());
  if (from < all.size())
    std::memcpy(block.data() + TCardTransRec::kSize, all.data() + from, all.size() - from);
  data::ChangeOwnCategories(DataFile.Path(), [&](std::vector<data::TOwnEntry>& entries) {
    data::OwnAfterInsert(entries, at);
  });
  DataFile.WriteBytes(at, std::move(block));
  DataFile.NoteMove(at, at + 1, n - at);
}

bool TCardTransFile::Delete(int32_t i) {
  if (i < 0) return true;  // no such record
  TCardTransRec removed;
  Read(i, removed);  // an empty file is fatal here, as for any read
  const int32_t n = Count();
  i = std::min(i, n - 1);
  store::Transaction op;
  data::ChangeOwnCategories(DataFile.Path(), [&](std::vector<data::TOwnEntry>& entries) {
    data::OwnAfterDelete(entries, i);
  });
  DataFile.WriteBytes(i, DataFile.ReadBytes(i + 1, n - 1 - i));
  DataFile.NoteMove(i + 1, i, n - 1 - i);
  DataFile.Truncate(n - 1);
  return Rebalance(removed.CardNo);
}

bool TCardTransFile::Rebalance(int16_t cardNo) {
  // Opening and closing the card file is this operation's own business: whatever outcome
  // was pending for the caller stays pending.
  const sys::KeepIOResult keep;
  CardFile.Init(CardFileName(), false);

  store::Transaction op;
  const int32_t n = Count();
  std::vector<uint8_t> all = DataFile.ReadBytes(0, n);
  bool started = false;
  bool fits = true;
  Real48 running;
  // Each run of the card's records is rewritten; other records are not written at all.
  for (int32_t k = 0; fits && k < n;) {
    uint8_t* rec = data::RecordIn<TCardTransRec>(all, static_cast<std::size_t>(k));
    if (cardNo == DeletedCard || CardOf(rec) != cardNo) {
      ++k;
      continue;
    }
    if (!started) {
      // A card file emptied or made again outside leaves transactions naming cards it no
      // longer holds: like those of a deleted card, they have no limit to start from and
      // are left as they are.
      if (!CardFile.Holds(cardNo)) break;
      TCardRec card;
      CardFile.Read(cardNo, card);
      running = card.CreditLimit;
      started = true;
    }
    const int32_t len = RunTotals(rec, n - k, cardNo, running);
    if (len < 0) {
      fits = false;
      break;
    }
    WriteRun(DataFile, all, k, len);
    k += len;
  }
  if (!fits) store::Transaction::Refuse();

  CardFile.Done();
  return fits;
}

void TCardTransFile::NegateAmounts(int16_t cardNo) {
  const int32_t n = Count();
  std::vector<uint8_t> all = DataFile.ReadBytes(0, n);
  int32_t first = n;
  int32_t last = -1;
  for (int32_t k = 0; k < n; ++k) {
    uint8_t* at = data::RecordIn<TCardTransRec>(all, static_cast<std::size_t>(k));
    if (CardOf(at) != cardNo) continue;
    // The sign bit flips; a zero (exponent byte 0) stays a plain zero.
    uint8_t* amount = at + layout::kAmount;
    if (amount[0] == 0) {
      std::memset(amount, 0, Real48::kEncodedSize);
    } else {
      amount[5] ^= 0x80;
    }
    first = std::min(first, k);
    last = k;
  }
  if (last < 0) return;
  WriteRun(DataFile, all, first, last + 1 - first);
}

int TCardTransFile::SortByDate(std::vector<int32_t>& order) {
  const sys::KeepIOResult keep;  // the card file's open and close are this operation's own
  store::Transaction op;
  const int32_t n = Count();
  const std::vector<uint8_t> bytes = DataFile.ReadBytes(0, n);
  RunsByDate(bytes, n, order);
  std::vector<uint8_t> sorted = data::Rearranged(bytes, TCardTransRec::kSize, order);

  // Running values as Rebalance makes them, for every card at once: each card's sum starts
  // from its limit and runs on over its records in file order. A card no longer on file has
  // no limit to start from: its records keep theirs, as Rebalance leaves them.
  if (const int code = CardFile.Init(CardFileName(), false); code != sys::kIoOk) {
    store::Transaction::Refuse();
    return code;
  }
  const int32_t cards = CardFile.Count();
  std::map<int16_t, Real48> running;
  bool fits = true;
  for (int32_t k = 0; fits && k < n; ++k) {
    uint8_t* rec = data::RecordIn<TCardTransRec>(sorted, static_cast<std::size_t>(k));
    const int16_t card = CardOf(rec);
    if (card == DeletedCard || card < 0 || card >= cards) continue;
    auto it = running.find(card);
    if (it == running.end()) {
      TCardRec limit;
      CardFile.Read(card, limit);
      it = running.emplace(card, limit.CreditLimit).first;
    }
    fits = TryAdd(it->second, Real48::Decode(rec + layout::kAmount), it->second);
    if (fits) it->second.Encode(rec + layout::kRunning);
  }
  CardFile.Done();
  if (!fits) {
    store::Transaction::Refuse();
    return sys::kFloatOverflow;
  }
  if (sorted == bytes) return sys::kIoOk;
  data::MoveOwnCategories(DataFile.Path(), order);
  WriteRun(DataFile, sorted, 0, n);
  return sys::kIoOk;
}

void TCardTransFile::RemoveCard(int16_t cardNo) {
  const int32_t n = Count();
  const std::vector<uint8_t> all = DataFile.ReadBytes(0, n);
  // The new image: every other transaction in its order, renumbered where it belongs to a
  // later card, then the card's own, marked deleted. Bytes move as they are; only the card
  // numbers change.
  std::vector<uint8_t> image(all.size());
  uint8_t* kept = image.data();
  std::size_t removed = 0;
  for (int32_t k = 0; k < n; ++k) {
    if (CardOf(all.data() + TCardTransRec::kSize * static_cast<std::size_t>(k)) == cardNo) {
      ++removed;
    }
  }
  uint8_t* marked = image.data() + image.size() - removed * TCardTransRec::kSize;
  // Where each new place's record stood: the own categories move with their records.
  std::vector<int32_t> order(static_cast<std::size_t>(n));
  std::size_t keptAt = 0;
  std::size_t markedAt = static_cast<std::size_t>(n) - removed;
  int32_t firstChange = n;
  for (int32_t k = 0; k < n; ++k) {
    const uint8_t* at = all.data() + TCardTransRec::kSize * static_cast<std::size_t>(k);
    const int16_t card = CardOf(at);
    uint8_t*& to = card == cardNo ? marked : kept;
    order[card == cardNo ? markedAt++ : keptAt++] = k;
    std::memcpy(to, at, TCardTransRec::kSize);
    if (card == cardNo) {
      sys::Put<int16_t>(to + layout::kCardNo, DeletedCard);
    } else if (card > cardNo && card != DeletedCard) {
      sys::Put<int16_t>(to + layout::kCardNo, static_cast<int16_t>(card - 1));
    }
    if (card == cardNo || (card > cardNo && card != DeletedCard) ||
        to != image.data() + TCardTransRec::kSize * static_cast<std::size_t>(k)) {
      firstChange = std::min(firstChange, k);
    }
    to += TCardTransRec::kSize;
  }
  if (firstChange == n) return;
  store::Transaction op;
  data::MoveOwnCategories(DataFile.Path(), order);
  WriteRun(DataFile, image, firstChange, n - firstChange);
}

void TCardTransFile::Truncate(int32_t p) {
  const int32_t n = Count();
  if (p > n) p = n;  // nothing lies beyond the end; never lengthen the file
  if (p < 0) p = 0;
  store::Transaction op;
  data::ChangeOwnCategories(DataFile.Path(), [&](std::vector<data::TOwnEntry>& entries) {
    data::OwnAfterTruncate(entries, p);
  });
  DataFile.Truncate(p);
}

int TCardTransFile::Reset() {
  return DataFile.Reset();
}

int TCardTransFile::Done() {
  return DataFile.Done();
}

void TCardTransFile::SetOwnCategory(int32_t i, std::string_view category) {
  data::SetOwnCategoryIn(DataFile, data::CardTransFingerprint, i, category);
}

void TCardTransFile::SetOwnCategories(int32_t first, const std::vector<std::string>& names) {
  data::SetOwnCategoriesIn(DataFile, data::CardTransFingerprint, first, names);
}

data::TOwnCategories TCardTransFile::OwnCategories() {
  return data::OwnCategoriesIn(DataFile, data::CardTransFingerprint);
}
