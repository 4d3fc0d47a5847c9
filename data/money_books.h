#pragma once
// Every record of the books as the money reports see it: each checkbook of the data
// folder and the card register, with the category each record has (its own one, a card
// payment's, or the first matching rule's), and its flow of money: in positive, out
// negative. A card purchase or charge is money out and a credit money in, whatever the
// sign the card's limit gives its stored amount; a card payment is a transfer in.
#include <cstdint>
#include <string>
#include <vector>

#include "data/category_rules.h"
#include "data/money_lists.h"
#include "store/book_snapshot.h"

namespace data {

// Laid out in 24 bytes: a report holds one for every record of the books.
struct TBookRecord {
  double Flow = 0;
  int32_t Position = 0;
  uint16_t Register = 0;  // index into TBooks::Registers
  uint16_t Year = 0;
  uint16_t Month = 0;
  uint16_t Day = 0;
  int16_t Category = -1;  // index into TBooks::Categories; -1: uncategorized
  int16_t Rule = -1;      // the rule that gave it, -1 for none (own, a card payment)
};

struct TBookRegister {
  std::string Path;
  std::string Name;  // the file name, as rules name it
  RegisterKind Kind = RegisterKind::Checkbook;
};

struct TBooks {
  std::vector<TBookRegister> Registers;
  std::vector<std::string> Categories;  // every category a record has, in order met
  std::vector<TBookRecord> Records;
  std::vector<std::string> Notices;  // a register that could not be read, own categories set aside
};

// The checkbook paths of `dir` (names ending in .CKB in any case), sorted, and its card
// register where there is one.
std::vector<TBookRegister> BookRegisters(const std::string& dir);

// Reads `registers` once each with the rules and own categories applied.
TBooks ReadBooks(const std::vector<TBookRegister>& registers, const TRuleEngine& engine);
// The same from copies of their bytes taken without the locks (sys::TakeSnapshot), one for
// each register in its order, for a reader while the screens hold the books: own categories
// that no longer match are left unused with a notice, not set aside.
TBooks ReadBooks(const std::vector<TBookRegister>& registers,
                 const std::vector<sys::SnapshotFile>& copies, const TRuleEngine& engine);

// The category of each record in `bytes` (the whole register at `path`, as read; UTF-8,
// empty for none), own categories applied. For readers that must not change the folder:
// own categories that no longer match are left unused with a notice, not set aside. `own`
// tells whether the register has own categories in use.
std::vector<std::string> CategoriesOf(const std::string& path, RegisterKind kind,
                                      const std::vector<uint8_t>& bytes, const TRuleEngine& engine,
                                      std::string& notice, bool& own);

// The flow of one card transaction's stored amount.
double CardFlow(uint16_t type, double amount);

}  // namespace data
