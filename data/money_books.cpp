#include "data/money_books.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "data/card_trans_file.h"
#include "data/check_file.h"
#include "data/record_layout.h"
#include "sys/env.h"
#include "sys/folder_file.h"
#include "sys/little_endian.h"
#include "sys/path_names.h"

namespace data {

namespace {

bool IsCheckbookName(const std::string& name) {
  if (name.size() < 5) return false;
  std::string end = name.substr(name.size() - 4);
  for (char& c : end) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return end == ".CKB";
}

class Reader {
 public:
  Reader(TBooks& books, const TRuleEngine& engine) : books_(books), engine_(engine) {}

  void Take(uint16_t reg, int32_t pos, const RecordFacts& facts, const uint8_t* date, double flow,
            std::string_view own) {
    TBookRecord r;
    r.Register = reg;
    r.Position = pos;
    r.Year = sys::Get<uint16_t>(date);
    r.Month = sys::Get<uint16_t>(date + 2);
    r.Day = sys::Get<uint16_t>(date + 4);
    r.Flow = flow;
    std::string_view category = own;
    if (category.empty() && !IsCardPayment(facts)) {
      r.Rule = static_cast<int16_t>(engine_.FirstMatch(facts));
      if (r.Rule >= 0) category = engine_.Rules()[static_cast<std::size_t>(r.Rule)].Category;
    } else if (category.empty()) {
      category = kCardPaymentCategory;
    }
    if (!category.empty()) r.Category = IndexOf(category);
    books_.Records.push_back(r);
  }

 private:
  int16_t IndexOf(std::string_view name) {
    const auto found = index_.find(std::string(name));
    if (found != index_.end()) return found->second;
    const auto k = static_cast<int16_t>(books_.Categories.size());
    books_.Categories.emplace_back(name);
    index_.emplace(std::string(name), k);
    return k;
  }
  TBooks& books_;
  const TRuleEngine& engine_;
  std::unordered_map<std::string, int16_t> index_;
};

template <typename File, typename Each>
void ReadRegister(File& file, std::size_t size, TBooks& books, Each each) {
  const TOwnCategories own = file.OwnCategories();
  if (!own.Notice.empty()) books.Notices.push_back(own.Notice);
  const int32_t n = file.Count();
  constexpr int32_t kBlock = 4096;
  for (int32_t first = 0; first < n; first += kBlock) {
    const int32_t count = std::min(kBlock, n - first);
    const std::vector<uint8_t> bytes = file.ReadBytes(first, count);
    for (int32_t k = 0; k < count; ++k) {
      const int32_t pos = first + k;
      each(bytes.data() + size * static_cast<std::size_t>(k), pos, own.At(pos));
    }
  }
}

// The fields the rules look at, read from a record's bytes.
RecordFacts FactsOf(const uint8_t* rec, RegisterKind kind, std::string_view reg) {
  const bool checks = kind == RegisterKind::Checkbook;
  const std::size_t typeAt = checks ? check_layout::kType : card_trans_layout::kType;
  RecordFacts f;
  f.Kind = kind;
  f.Description =
      std::string_view(reinterpret_cast<const char*>(rec + 1), std::min<std::size_t>(rec[0], 20));
  f.Type = sys::Get<uint16_t>(rec + typeAt);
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

void TakeRecord(const TBookRegister& reg, uint16_t index, const uint8_t* rec, int32_t pos,
                std::string_view own, Reader& reader) {
  const RecordFacts facts = FactsOf(rec, reg.Kind, reg.Name);
  // A deleted card's transactions are no one's.
  if (facts.Kind == RegisterKind::Card && facts.Card == DeletedCard) return;
  // The date lies at the same place in both records.
  reader.Take(index, pos, facts, rec + check_layout::kYear, FlowOf(rec, facts), own);
}

void CannotBeRead(const TBookRegister& reg, int code, TBooks& books) {
  books.Notices.push_back(reg.Name + " cannot be read (code " + std::to_string(code) + ").");
}

template <typename File>
void ReadFile(const TBookRegister& reg, uint16_t index, std::size_t size, TBooks& books,
              Reader& reader) {
  File file;
  if (const int code = file.Init(reg.Path, false); code != 0) return CannotBeRead(reg, code, books);
  ReadRegister(file, size, books, [&](const uint8_t* rec, int32_t pos, std::string_view own) {
    TakeRecord(reg, index, rec, pos, own, reader);
  });
  file.Done();
}

std::size_t RecordSize(RegisterKind kind) {
  return kind == RegisterKind::Checkbook ? TCheckRec::kSize : TCardTransRec::kSize;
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
        if (i < 0 || static_cast<std::size_t>(i) >= n) return false;
        const uint8_t* rec = bytes.data() + size * static_cast<std::size_t>(i);
        fp = kind == RegisterKind::Checkbook ? CheckFingerprint(rec) : CardTransFingerprint(rec);
        return true;
      },
      false);
}

void ReadCopy(const TBookRegister& reg, uint16_t index, const sys::SnapshotFile& copy,
              TBooks& books, Reader& reader) {
  if (copy.code != 0) return CannotBeRead(reg, copy.code, books);
  const TOwnCategories own = OwnOfBytes(reg.Path, reg.Kind, copy.bytes);
  if (!own.Notice.empty()) books.Notices.push_back(own.Notice);
  const std::size_t size = RecordSize(reg.Kind);
  const auto n = static_cast<int32_t>(copy.bytes.size() / size);
  for (int32_t pos = 0; pos < n; ++pos)
    TakeRecord(reg, index, copy.bytes.data() + size * static_cast<std::size_t>(pos), pos,
               own.At(pos), reader);
}

}  // namespace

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
  if (sys::Os().ListDir(dir.c_str(), names) != 0) return regs;
  std::sort(names.begin(), names.end());
  bool card = false;
  for (const std::string& name : names) {
    if (!IsCheckbookName(name)) {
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

TBooks ReadBooks(const std::vector<TBookRegister>& registers, const TRuleEngine& engine) {
  TBooks books;
  books.Registers = registers;
  Reader reader(books, engine);
  for (std::size_t k = 0; k < registers.size(); ++k) {
    const auto index = static_cast<uint16_t>(k);
    if (registers[k].Kind == RegisterKind::Checkbook)
      ReadFile<TCheckFile>(registers[k], index, TCheckRec::kSize, books, reader);
    else
      ReadFile<TCardTransFile>(registers[k], index, TCardTransRec::kSize, books, reader);
  }
  return books;
}

TBooks ReadBooks(const std::vector<TBookRegister>& registers,
                 const std::vector<sys::SnapshotFile>& copies, const TRuleEngine& engine) {
  TBooks books;
  books.Registers = registers;
  Reader reader(books, engine);
  for (std::size_t k = 0; k < registers.size() && k < copies.size(); ++k)
    ReadCopy(registers[k], static_cast<uint16_t>(k), copies[k], books, reader);
  return books;
}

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
    out.emplace_back(engine.CategoryOf(f, mine.At(i)));
  }
  return out;
}

}  // namespace data
