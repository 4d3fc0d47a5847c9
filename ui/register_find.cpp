/*
 * Searches a register on the raw bytes of its records, decoding only the fields a test needs.
 * ReadFindCriteria turns the typed texts into criteria, TRecordMatcher prepares them once, and the
 * scans carry the test through the file block by block. One code path serves both registers,
 * because TRegisterLayout supplies the record size and the place of the number while the other
 * fields lie at the same offsets. The scans keep nothing between calls; what is prepared lives in
 * the matcher or in TDescriptionFill.
 */
#include "ui/register_find.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <utility>

#include "common/convert.h"
#include "common/date_range.h"
#include "common/money_text.h"
#include "data/card_trans_file.h"
#include "data/check_file.h"
#include "data/record_layout.h"
#include "sys/little_endian.h"

namespace lay = data::check_layout;
// The code below uses the checkbook's offsets for card records too, so a field moved in only one
// layout must stop the build instead of yielding wrong dates or amounts.
static_assert(lay::kYear == data::card_trans_layout::kYear &&
                  lay::kMonth == data::card_trans_layout::kMonth &&
                  lay::kDay == data::card_trans_layout::kDay &&
                  lay::kAmount == data::card_trans_layout::kAmount,
              "a search reads the date and the amount of both registers at the same places");

const TRegisterLayout kCheckRegisterLayout{TCheckRec::kSize, lay::kCheckNum};
const TRegisterLayout kCardRegisterLayout{TCardTransRec::kSize, data::card_trans_layout::kCardNo};

namespace {

constexpr std::size_t kDescriptionCapacity = 20;

// Folds only A to Z, whatever the locale; accented CP437 letters must match exactly.
char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string LowerText(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Lower(c);
  return out;
}

// A length byte above the capacity reads as the capacity, as the record decoder reads it.
std::string_view Description(const uint8_t* rec) {
  // The view points into the record's bytes and lasts only as long as their buffer.
  const std::size_t n = std::min<std::size_t>(rec[0], kDescriptionCapacity);
  return {reinterpret_cast<const char*>(rec + 1), n};
}

uint64_t RecordDate(const uint8_t* rec) {
  return DateKey(sys::Get<uint16_t>(rec + lay::kYear), sys::Get<uint16_t>(rec + lay::kMonth),
                 sys::Get<uint16_t>(rec + lay::kDay));
}

bool StartsWithAnyCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (Lower(s[i]) != Lower(prefix[i])) return false;
  return true;
}

// Calls `each(position, bytes)` for records first..last-1, kReportBlock records per read,
// until it returns true; returns that position, or -1.
template <class Each>
int32_t ScanRecords(int32_t first, int32_t last, const TRecordBytesRead& read,
                    std::size_t recordSize, Each&& each) {
  for (int32_t at = first; at < last;) {
    const int32_t n = std::min(last - at, kReportBlock);
    const std::vector<uint8_t> bytes = read(at, n);
    // The division drops an incomplete record at the end, so `each` is never given fewer than
    // recordSize bytes. An empty read gives 0 here and ends the loop below.
    const auto whole = static_cast<int32_t>(bytes.size() / recordSize);
    for (int32_t k = 0; k < whole; ++k)
      if (each(at + k, bytes.data() + recordSize * static_cast<std::size_t>(k))) return at + k;
    // Only a file cut meanwhile reads short.
    if (whole != n) break;
    at += n;
  }
  return -1;
}

// Blanks around a typed field mean nothing.
std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

// The order of the fields must mirror FromTransfer, or the dialog would reopen with texts in the
// wrong lines.
TTransferRecord TFindTexts::ToTransfer(bool cardRegister) const {
  if (cardRegister) return {Text, Amount, From, To, Number};
  return {Text, Amount, Number, From, To};
}

TFindTexts TFindTexts::FromTransfer(const TTransferRecord& rec, bool cardRegister) {
  // A slot that is absent or holds something other than a string reads as empty.
  const auto at = [&rec](std::size_t i) -> std::string {
    if (i >= rec.size()) return {};
    const auto* s = std::get_if<std::string>(&rec[i]);
    return s != nullptr ? *s : std::string();
  };
  TFindTexts t;
  t.Text = at(0);
  t.Amount = at(1);
  if (cardRegister) {
    t.From = at(2);
    t.To = at(3);
    t.Number = at(4);
  } else {
    t.Number = at(2);
    t.From = at(3);
    t.To = at(4);
  }
  return t;
}

std::optional<uint64_t> ReadDateKey(std::string_view text) {
  std::string month, day, year;
  if (!ReadDateText(Trimmed(text), month, day, year)) return std::nullopt;
  // Only the start of the range is used, so the three end texts stay empty. 3/15/2024 becomes 2024
  // << 32 | 3 << 16 | 15, with the year in the highest bits so that keys compare as dates do.
  const TDateRange r = DateRangeFromTexts(month, day, year, "", "", "");
  return DateKey(r.StartYear, r.StartMonth, r.StartDay);
}

std::string ReadFindCriteria(const TFindTexts& texts, bool cardRegister, TFindCriteria& out) {
  // Clearing first keeps an earlier search from leaking in. After an error text, `out` holds just
  // the fields read before the bad one and is not to be searched with.
  out = TFindCriteria();
  // Taken untrimmed, unlike the other fields: a blank typed here must also stand in the
  // description.
  out.Text = texts.Text;
  if (const std::string_view amount = Trimmed(texts.Amount); !amount.empty()) {
    // Read as the entry dialogs read money, so "1,200.00" finds what was typed so.
    Real48 value;
    if (ReadMoney(amount, value) != TMoneyRead::Ok)
      return "The amount must be a number, such as 45.50.";
    out.Amount = value;
  }
  if (const std::string_view number = Trimmed(texts.Number); !number.empty()) {
    int32_t value = 0;
    if (!ValInt(number, value)) {
      return cardRegister ? "The card must be a card number, as the register shows it."
                          : "The check number must be a whole number.";
    }
    out.Number = value;
  }
  if (const std::string_view from = Trimmed(texts.From); !from.empty()) {
    out.From = ReadDateKey(from);
    if (!out.From) return "Type dates as M/D/YYYY, such as 3/15/2024.";
  }
  if (const std::string_view to = Trimmed(texts.To); !to.empty()) {
    out.To = ReadDateKey(to);
    if (!out.To) return "Type dates as M/D/YYYY, such as 3/15/2024.";
  }
  return {};
}

TRecordMatcher::TRecordMatcher(const TFindCriteria& criteria, const TRegisterLayout& layout)
    : layout_(layout), lowerText_(LowerText(criteria.Text)), number_(criteria.Number) {
  if (criteria.Amount) {
    wantAmount_ = true;
    const double v = std::fabs(criteria.Amount->ToDouble());
    cents_ = v * 100.0;
    amountText_ = AmountStr(v, 0);
    // Below 1.00 the exponent filter stays off, as amounts within a cent can lie several powers of
    // two apart, such as 0.01 and 0.001. From 1.00 up the byte is at least 129, which leaves 0
    // free to mean no filter.
    if (v >= 1.0) amountExponent_ = criteria.Amount->Bytes()[0];
  }
  if (criteria.From) from_ = *criteria.From;
  if (criteria.To) to_ = *criteria.To;
}

bool TRecordMatcher::AmountMatches(const uint8_t* rec) const {
  // From 1.00 up, an amount within a cent of the typed one is within 1% of it: its exponent
  // byte (the first) is the same or next to the typed amount's.
  if (amountExponent_ != 0) {
    // Typed 64.00 has exponent 135. A stored 63.99 has 134 and goes on to the exact test, while
    // 10.00 has 132 and is dropped without being decoded.
    const int e = rec[lay::kAmount];
    if (e + 1 < amountExponent_ || e > amountExponent_ + 1) return false;
  }
  const double v = std::fabs(Real48::Decode(rec + lay::kAmount).ToDouble());
  // Only an amount within a cent can show the same cents; those are compared as shown.
  if (std::fabs(v * 100.0 - cents_) > 1.0) return false;
  return AmountStr(v, 0) == amountText_;
}

bool TRecordMatcher::TextMatches(const uint8_t* rec) const {
  if (lowerText_.empty()) return true;
  const std::string_view d = Description(rec);
  const std::size_t n = lowerText_.size();
  if (d.size() < n) return false;
  // Most places fail on the first letter, tested in both cases without folding.
  const char first = lowerText_[0];
  const char firstUpper = Upper(first);
  // The bound keeps d[i + k] inside the description: for "gas" in "Las Vegas", 3 letters in 9, the
  // last start tried is 6, where it matches.
  for (std::size_t i = 0; i + n <= d.size(); ++i) {
    if (d[i] != first && d[i] != firstUpper) continue;
    std::size_t k = 1;
    while (k < n && Lower(d[i + k]) == lowerText_[k]) ++k;
    if (k == n) return true;
  }
  return false;
}

bool TRecordMatcher::Matches(const uint8_t* rec) const {
  // The plain integer reads come first, and the amount and text, which cost more, are tested only
  // on records that pass them. Without typed dates the bounds are 0 and UINT64_MAX, which let
  // every date through.
  const uint64_t date = RecordDate(rec);
  if (date < from_ || date > to_) return false;
  // The stored number has 16 bits and the wanted one 32, so a typed 40000 matches nothing instead
  // of wrapping round to a negative number.
  if (number_ && sys::Get<int16_t>(rec + layout_.NumberAt) != *number_) return false;
  if (wantAmount_ && !AmountMatches(rec)) return false;
  return TextMatches(rec);
}

TFindResult FindNextRecord(int32_t count, int32_t current, const TRecordBytesRead& read,
                           const TRegisterLayout& layout, const TRecordMatcher& matcher) {
  const auto test = [&matcher](int32_t, const uint8_t* rec) { return matcher.Matches(rec); };
  // In an empty register both bounds are -1, so neither scan reads anything and the result stays
  // -1.
  current = std::clamp(current, -1, count - 1);
  TFindResult r;
  r.Position = ScanRecords(current + 1, count, read, layout.RecordSize, test);
  if (r.Position >= 0) return r;
  // With 10 records and current 7, the first scan tests 8 and 9 and this one 0 to 7. A match on 7
  // itself therefore also counts as wrapped.
  r.Position = ScanRecords(0, current + 1, read, layout.RecordSize, test);
  r.Wrapped = r.Position >= 0;
  return r;
}

int32_t FirstRecordOnOrAfter(int32_t count, uint64_t date, const TRecordBytesRead& read,
                             const TRegisterLayout& layout) {
  // The scan does not assume records sorted by date: for 3/1, 3/20, 3/10 and a wanted 3/5 it
  // returns position 1.
  return ScanRecords(0, count, read, layout.RecordSize,
                     [date](int32_t, const uint8_t* rec) { return RecordDate(rec) >= date; });
}

TDescriptionFill::TDescriptionFill(int32_t count, const TRecordBytesRead& read,
                                   const TRegisterLayout& layout) {
  struct TSeen {
    uint64_t date;
    int32_t position;
    std::string_view text;
  };
  // The views in `seen` and `kept` point into these blocks, so the blocks must stay until the
  // texts are copied into descriptions_. Growing the outer vector moves the inner ones without
  // moving their bytes.
  std::vector<std::vector<uint8_t>> blocks;
  std::vector<TSeen> seen;
  for (int32_t at = 0; at < count;) {
    const int32_t n = std::min(count - at, kReportBlock);
    blocks.push_back(read(at, n));
    const std::vector<uint8_t>& bytes = blocks.back();
    const auto whole = static_cast<int32_t>(bytes.size() / layout.RecordSize);
    for (int32_t k = 0; k < whole; ++k) {
      const uint8_t* rec = bytes.data() + layout.RecordSize * static_cast<std::size_t>(k);
      const std::string_view text = Description(rec);
      if (!text.empty()) seen.push_back({RecordDate(rec), at + k, text});
    }
    if (whole != n) break;
    at += n;
  }
  // Positions differ, so no two entries tie and the result does not depend on std::sort being
  // unstable.
  std::sort(seen.begin(), seen.end(), [](const TSeen& a, const TSeen& b) {
    return a.date != b.date ? a.date > b.date : a.position > b.position;
  });
  // Texts are compared exactly here, so "Gas" and "GAS" are both kept.
  std::unordered_set<std::string_view> kept;
  for (const TSeen& s : seen)
    if (kept.insert(s.text).second) descriptions_.emplace_back(s.text);
}

std::string TDescriptionFill::Offer(std::string_view typed) const {
  // Every description begins with an empty text, so without this line the most recent one would be
  // offered before anything was typed.
  if (typed.empty()) return {};
  for (const std::string& d : descriptions_)
    if (StartsWithAnyCase(d, typed)) return d.size() > typed.size() ? d : std::string();
  return {};
}
