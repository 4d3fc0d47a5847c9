/*
 * Builds the books from a set of registers: each record gets a category and a flow, which go into
 * month totals and, when asked for, a record list. Both ReadBooks overloads drive one Reader over
 * all the registers, one from the files in blocks, the other from snapshot bytes, so category
 * indexes are shared between registers and depend on their order. A register that cannot be opened
 * leaves a notice and the others are still read. CategoriesOf stands apart: it names the category
 * of each record of a single register without building books.
 */
#include "data/money_books.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "data/card_trans_file.h"
#include "data/check_file.h"
#include "data/month_cells.h"
#include "data/record_layout.h"
#include "sys/env.h"
#include "sys/folder_file.h"
#include "sys/little_endian.h"
#include "sys/path_names.h"

namespace data {

namespace {

bool IsCheckbookName(const std::string& name) {
  // At least one character must stand before the extension, so a file named just ".CKB" does not
  // count.
  if (name.size() < 5) return false;
  std::string end = name.substr(name.size() - 4);
  // The case of the extension is ignored. The cast to unsigned char is needed because toupper is
  // undefined for negative values.
  for (char& c : end) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return end == ".CKB";
}

// The fields the rules look at, read from a record's bytes.
RecordFacts FactsOf(const uint8_t* rec, RegisterKind kind, std::string_view reg) {
  const bool checks = kind == RegisterKind::Checkbook;
  const std::size_t typeAt = checks ? check_layout::kType : card_trans_layout::kType;
  RecordFacts f;
  f.Kind = kind;
  // A view into the record's own bytes, not a copy: the facts are good only while the buffer
  // lives. The length byte is cut to 20, the field's capacity, so a larger one cannot pull in the
  // date fields behind it.
  f.Description =
      std::string_view(reinterpret_cast<const char*>(rec + 1), std::min<std::size_t>(rec[0], 20));
  f.Type = sys::Get<uint16_t>(rec + typeAt);
  // Set for card transactions only; a check leaves Card at its default.
  if (!checks) f.Card = sys::Get<int16_t>(rec + card_trans_layout::kCardNo);
  f.Register = reg;
  return f;
}

// The money a record moves: a check's amount as it is, a card transaction's by its type.
double FlowOf(const uint8_t* rec, const RecordFacts& facts) {
  if (facts.Kind == RegisterKind::Checkbook)
    return Real48::Decode(rec + check_layout::kAmount).ToDouble();
  return CardFlow(facts.Type, Real48::Decode(rec + card_trans_layout::kAmount).ToDouble());
}

std::size_t RecordSize(RegisterKind kind) {
  return kind == RegisterKind::Checkbook ? TCheckRec::kSize : TCardTransRec::kSize;
}

void CannotBeRead(const TBookRegister& reg, int code, TBooks& books) {
  books.Notices.push_back(reg.Name + " cannot be read (code " + std::to_string(code) + ").");
}

// The own categories of the register at `path` whose whole bytes are `bytes`, only looked
// at: entries that no longer match are left unused, with the notice.
TOwnCategories OwnOfBytes(const std::string& path, RegisterKind kind,
                          const std::vector<uint8_t>& bytes) {
  const std::size_t size = RecordSize(kind);
  const std::size_t n = bytes.size() / size;
  return LoadOwnCategories(
      path,
      [&](int32_t i, uint32_t& fp) {
        // A position past the whole records has no fingerprint to compare, and false says so.
        if (i < 0 || static_cast<std::size_t>(i) >= n) return false;
        const uint8_t* rec = bytes.data() + size * static_cast<std::size_t>(i);
        fp = kind == RegisterKind::Checkbook ? CheckFingerprint(rec) : CardTransFingerprint(rec);
        return true;
      },
      false);
}

// Own categories by position, for a pass that visits the positions in order.
class OwnCursor {
 public:
  // Keeps a reference, so the own categories must outlive the cursor.
  explicit OwnCursor(const TOwnCategories& own) : entries_(own.Entries) {}
  std::string_view At(int32_t pos) {
    while (next_ < entries_.size() && entries_[next_].Position < pos) ++next_;
    // The cursor moves forward only, so a pass costs one walk over the entries, which must be in
    // ascending position. With entries at 3 and 7, At(5) stops at 7 and gives an empty view, and
    // At(7) then gives its category; asking for 3 after that would find nothing.
    return next_ < entries_.size() && entries_[next_].Position == pos
               ? std::string_view(entries_[next_].Category)
               : std::string_view();
  }

 private:
  const std::vector<TOwnEntry>& entries_;
  std::size_t next_ = 0;
};

// Reads the registers into the books, giving each record its category and adding its flow
// to its register's month (TMonthCells). A rule's category and the card payments' are looked up by
// name once, when first met, so the categories stay "in order met".
class Reader {
 public:
  // The engine and the reading are held by reference and must outlive the reader. With the range
  // left at 0 to UINT64_MAX, dated_ is false and no record's date is tested.
  Reader(TBooks& books, const TRuleEngine& engine, const TBookReading& reading)
      : books_(books),
        engine_(engine),
        reading_(reading),
        dated_(reading.First != 0 || reading.Last != UINT64_MAX),
        ruleCategory_(engine.Rules().size(), kUnknown),
        cells_(books) {
    // One counter for each rule, sized up front because Take indexes it by rule number.
    books_.RuleTakes.assign(engine.Rules().size(), 0);
  }

  template <typename File, typename Rec>
  void Read(const TBookRegister& reg, uint16_t index) {
    File file;
    if (const int code = file.Init(reg.Path, false); code != 0)
      return CannotBeRead(reg, code, books_);
    const TOwnCategories own = file.OwnCategories();
    if (!own.Notice.empty()) books_.Notices.push_back(own.Notice);
    const int32_t n = file.Count();
    // Blocks bound the memory held at once: 10000 records are read as 4096, 4096 and 1808.
    constexpr int32_t kBlock = 4096;
    // One cursor serves all the blocks, as positions keep rising from block to block; a new one
    // for each block would walk the entries again from the start.
    OwnCursor cursor(own);
    // Begin and End bracket the records of one register, so the cells added between them belong to
    // this index.
    cells_.Begin(index);
    for (int32_t first = 0; first < n; first += kBlock) {
      const int32_t count = std::min(kBlock, n - first);
      TakeAll(reg, index, file.ReadBytes(first, count), first, own, cursor);
    }
    cells_.End();
    file.Done();
  }

  // The same from a copy of the register's bytes (store::TakeSnapshot).
  void ReadCopy(const TBookRegister& reg, uint16_t index, const store::SnapshotFile& copy) {
    if (copy.code != 0) return CannotBeRead(reg, copy.code, books_);
    const TOwnCategories own = OwnOfBytes(reg.Path, reg.Kind, copy.bytes);
    if (!own.Notice.empty()) books_.Notices.push_back(own.Notice);
    OwnCursor cursor(own);
    cells_.Begin(index);
    // The copy is a single block starting at position 0.
    TakeAll(reg, index, copy.bytes, 0, own, cursor);
    cells_.End();
  }

 private:
  // Distinct from -1, which is a settled answer of "no category"; -2 means the name has not been
  // looked up yet.
  static constexpr int32_t kUnknown = -2;
  static constexpr std::size_t kDescriptionCapacity = 20;

  // The whole records of `bytes`, the first of them at `first`.
  void TakeAll(const TBookRegister& reg, uint16_t index, const std::vector<uint8_t>& bytes,
               int32_t first, const TOwnCategories& own, OwnCursor& cursor) {
    const std::size_t size = RecordSize(reg.Kind);
    // The division drops a partial record at the end.
    const auto n = static_cast<int32_t>(bytes.size() / size);
    const uint8_t* rec = bytes.data();
    for (int32_t k = 0; k < n; ++k, rec += size) {
      const int32_t pos = first + k;
      // Without own categories the cursor is not consulted at all.
      Take(reg, index, pos, rec, own.Entries.empty() ? std::string_view() : cursor.At(pos));
    }
  }

  [[gnu::always_inline]] void Take(const TBookRegister& reg, uint16_t index, int32_t pos,
                                   const uint8_t* rec, std::string_view own) {
    const RecordFacts facts = FactsOf(rec, reg.Kind, reg.Name);
    // A deleted card's transactions are no one's.
    if (facts.Kind == RegisterKind::Card && facts.Card == DeletedCard) return;
    // The date lies at the same place in both records.
    const uint16_t year = sys::Get<uint16_t>(rec + check_layout::kYear);
    const uint16_t month = sys::Get<uint16_t>(rec + check_layout::kMonth);
    const uint16_t day = sys::Get<uint16_t>(rec + check_layout::kDay);
    if (dated_) {
      // Both ends of the range are included. A record outside it returns before any category
      // lookup, so it adds no category, rule count, month total or list entry.
      const uint64_t date = BookDate(year, month, day);
      if (date < reading_.First || date > reading_.Last) return;
    }
    const double flow = FlowOf(rec, facts);
    int32_t category = -1;
    int16_t rule = -1;
    // The first source that applies wins: the record's own category, then the card payment
    // category, then the rules. In the first two cases rule stays -1 and no rule is credited in
    // RuleTakes.
    if (!own.empty()) {
      category = IndexOf(own);
    } else if (IsCardPayment(facts)) {
      if (cardPayment_ == kUnknown) cardPayment_ = IndexOf(kCardPaymentCategory);
      category = cardPayment_;
    } else {
      // A negative result means that no rule matched, and the record keeps category -1.
      rule = static_cast<int16_t>(engine_.FirstMatchStored(rec, kDescriptionCapacity, facts));
      if (rule >= 0) {
        category = RuleCategory(static_cast<std::size_t>(rule));
        ++books_.RuleTakes[static_cast<std::size_t>(rule)];
      }
    }
    // A month outside 1..12 has no cell, so such a record misses the month totals but can still
    // appear in the list.
    if (month >= 1 && month <= 12) cells_.Add(year, month, category, flow);
    if (reading_.List)
      books_.Records.push_back({flow, pos, category, index, year, month, day, rule});
  }

  int32_t RuleCategory(std::size_t rule) {
    int32_t& known = ruleCategory_[rule];
    if (known == kUnknown) {
      const std::string& name = engine_.Rules()[rule].Category;
      // A rule without a category name settles at -1, so its record has a rule but no category.
      known = name.empty() ? -1 : IndexOf(name);
    }
    return known;
  }
  int32_t IndexOf(std::string_view name) {
    const auto found = index_.find(std::string(name));
    if (found != index_.end()) return found->second;
    // The next free index is the current size: the first name met gets 0, the second 1. The map
    // and the vector must grow together for these indexes to hold.
    const auto k = static_cast<int32_t>(books_.Categories.size());
    books_.Categories.emplace_back(name);
    index_.emplace(std::string(name), k);
    return k;
  }

  TBooks& books_;
  const TRuleEngine& engine_;
  const TBookReading& reading_;
  const bool dated_;
  std::unordered_map<std::string, int32_t> index_;
  std::vector<int32_t> ruleCategory_;  // by rule: its category's index, once met
  int32_t cardPayment_ = kUnknown;
  TMonthCells cells_;
};

constexpr std::size_t kMaxRecordsHint = std::size_t{1} << 20;

// How many records the registers hold, by their sizes: room made once for the books. Only
// a hint (a file may change before it is read), bounded as the record files are.
std::size_t RecordsHint(const std::vector<TBookRegister>& registers) {
  std::size_t n = 0;
  for (const TBookRegister& reg : registers) {
    struct stat st {};
    // LStat does not follow a symbolic link, so a link, like a missing file, adds nothing to the
    // hint; the list then just grows as needed.
    if (sys::Os().LStat(reg.Path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    n += std::min<std::size_t>(static_cast<std::size_t>(st.st_size) / RecordSize(reg.Kind),
                               kMaxRecordsHint);
  }
  return n;
}

}  // namespace

// The type alone decides the sign, whatever sign is stored: a purchase of 25 or -25 gives -25, a
// payment of either gives 25. An unlisted type moves no money.
double CardFlow(uint16_t type, double amount) {
  switch (type) {
    case ttPurchase:
    case ttFinanceCharge:
    case ttServiceCharge:
      return -std::fabs(amount);
    case ttPayment:
    case ttCredit:
      return std::fabs(amount);
    default:
      return 0;
  }
}

std::vector<TBookRegister> BookRegisters(const std::string& dir) {
  std::vector<std::string> names;
  std::vector<TBookRegister> regs;
  // A folder that cannot be listed gives an empty result, the same as one without registers.
  if (sys::Os().ListNames(dir.c_str(), names) != 0) return regs;
  // Sorting makes the result independent of the listing order, and with it the register indexes
  // and the order in which categories are met.
  std::sort(names.begin(), names.end());
  bool card = false;
  for (const std::string& name : names) {
    if (!IsCheckbookName(name)) {
      // This name must match exactly, case included, unlike the checkbook extension. It is only
      // noted here, so the card register comes after all the checkbooks.
      card = card || name == "CARDTRAN.CRD";
      continue;
    }
    std::string path = dir;
    path += '/';
    path += name;
    regs.push_back({std::move(path), name, RegisterKind::Checkbook});
  }
  if (card) regs.push_back({dir + "/CARDTRAN.CRD", "CARDTRAN.CRD", RegisterKind::Card});
  return regs;
}

TBooks ReadBooks(const std::vector<TBookRegister>& registers, const TRuleEngine& engine,
                 const TBookReading& reading) {
  TBooks books;
  books.Registers = registers;
  // Room is made only when records are listed; month totals alone do not need it.
  if (reading.List) books.Records.reserve(RecordsHint(registers));
  Reader reader(books, engine, reading);
  for (std::size_t k = 0; k < registers.size(); ++k) {
    const auto index = static_cast<uint16_t>(k);
    if (registers[k].Kind == RegisterKind::Checkbook)
      reader.Read<TCheckFile, TCheckRec>(registers[k], index);
    else
      reader.Read<TCardTransFile, TCardTransRec>(registers[k], index);
  }
  return books;
}

TBooks ReadBooks(const std::vector<TBookRegister>& registers,
                 const std::vector<store::SnapshotFile>& copies, const TRuleEngine& engine,
                 const TBookReading& reading) {
  TBooks books;
  books.Registers = registers;
  std::size_t records = 0;
  // Copies pair with registers by position, and the shorter list ends the pass. The sizes are
  // already in memory, so this needs no look at the files.
  for (std::size_t k = 0; k < registers.size() && k < copies.size(); ++k)
    records += copies[k].bytes.size() / RecordSize(registers[k].Kind);
  if (reading.List) books.Records.reserve(records);
  Reader reader(books, engine, reading);
  for (std::size_t k = 0; k < registers.size() && k < copies.size(); ++k)
    reader.ReadCopy(registers[k], static_cast<uint16_t>(k), copies[k]);
  return books;
}

// Gives one entry for each whole record, in record order, so the result can be indexed by
// position. Both notice and own are overwritten on every call, even when there is nothing to
// report.
std::vector<std::string> CategoriesOf(const std::string& path, RegisterKind kind,
                                      const std::vector<uint8_t>& bytes, const TRuleEngine& engine,
                                      std::string& notice, bool& own) {
  const bool checks = kind == RegisterKind::Checkbook;
  const std::size_t size = RecordSize(kind);
  const auto n = static_cast<int32_t>(bytes.size() / size);
  const auto at = [&](int32_t i) { return bytes.data() + size * static_cast<std::size_t>(i); };
  const TOwnCategories mine = OwnOfBytes(path, kind, bytes);
  notice = mine.Notice;
  own = !mine.Entries.empty();
  const std::string name = sys::BaseName(path);
  std::vector<std::string> out;
  out.reserve(static_cast<std::size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    const uint8_t* rec = at(i);
    RecordFacts f;
    f.Kind = kind;
    f.Description =
        std::string_view(reinterpret_cast<const char*>(rec + 1), std::min<std::size_t>(rec[0], 20));
    const std::size_t typeAt = checks ? check_layout::kType : card_trans_layout::kType;
    f.Type = sys::Get<uint16_t>(rec + typeAt);
    if (!checks) f.Card = sys::Get<int16_t>(rec + card_trans_layout::kCardNo);
    f.Register = name;
    // The own category goes in with the facts, so the engine settles which one applies; here the
    // lookup is by position, without a cursor.
    out.emplace_back(engine.CategoryOf(f, mine.At(i)));
  }
  return out;
}

}  // namespace data
