#pragma once
// Every record of the books as the money reports see it: each checkbook of the data
// folder and the card register, with the category each record has (its own one, a card
// payment's, or the first matching rule's), and its flow of money: in positive, out
// negative. A card purchase or charge is money out and a credit money in, whatever the
// sign the card's limit gives its stored amount; a card payment is a transfer in.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "data/category_rules.h"
#include "data/money_lists.h"
#include "store/book_snapshot.h"

namespace data {

// One record of the books, as a listing of them holds it.
struct TBookRecord {
  double Flow = 0;
  int32_t Position = 0;
  // Index into TBooks::Categories, -1: uncategorized. Own categories are many (one for each
  // record), so the index is as wide as a count of records.
  int32_t Category = -1;
  uint16_t Register = 0;  // index into TBooks::Registers
  uint16_t Year = 0;
  uint16_t Month = 0;
  uint16_t Day = 0;
  int16_t Rule = -1;  // the rule that gave it, -1 for none (own, a card payment)
};

// The flow of one register's records of one month (1 to 12), by category.
struct TBookMonth {
  uint16_t Register = 0;
  uint16_t Year = 0;
  uint16_t Month = 0;
  // Flows[c + 1]: category c; Flows[0]: uncategorized. A cell no record reached holds
  // kNoFlow: a sum of records is never minus zero, so a row of records that sum to nothing
  // still shows, as a row of none does not.
  std::vector<double> Flows;
};

inline constexpr double kNoFlow = -0.0;
// Whether a cell of TBookMonth::Flows holds records.
inline bool HasFlow(double cell) {
  return !(cell == 0.0 && std::signbit(cell));
}

// A flow that is not in its month's table (see TBooks::Extra).
struct TBookFlow {
  uint32_t Month = 0;  // index into TBooks::Months
  int32_t Category = -1;
  double Flow = 0;
};

struct TBookRegister {
  std::string Path;
  std::string Name;  // the file name, as rules name it
  RegisterKind Kind = RegisterKind::Checkbook;
};

struct TBooks {
  std::vector<TBookRegister> Registers;
  std::vector<std::string> Categories;  // every category a record has, in order met
  std::vector<TBookMonth> Months;       // every register's months that have a record
  // Flows beside the months' tables: where books meet so many categories that the tables
  // would outgrow their bound.
  std::vector<TBookFlow> Extra;
  std::vector<int32_t> RuleTakes;    // by rule: the records it gave their category
  std::vector<TBookRecord> Records;  // every record, where TBookReading::List asks
  std::vector<std::string> Notices;  // a register that could not be read, own categories set aside
};

// The checkbook paths of `dir` (names ending in .CKB in any case), sorted, and its card
// register where there is one.
std::vector<TBookRegister> BookRegisters(const std::string& dir);

// What a reading of the books keeps beside the sums.
struct TBookReading {
  // Every record in TBooks::Records. The sums alone are what a report draws from; the
  // listing is for a reader that looks at the records one by one.
  bool List = true;
  // Only the records dated First to Last, each as BookDate gives it.
  uint64_t First = 0;
  uint64_t Last = UINT64_MAX;
};

// A date as one number that orders as dates do.
constexpr uint64_t BookDate(uint16_t year, uint16_t month, uint16_t day) {
  return uint64_t{year} << 32 | uint64_t{month} << 16 | day;
}

// Reads `registers` once each with the rules and own categories applied.
TBooks ReadBooks(const std::vector<TBookRegister>& registers, const TRuleEngine& engine,
                 const TBookReading& reading = {});
// The same from copies of their bytes taken without the locks (store::TakeSnapshot), one for
// each register in its order, for a reader while the screens hold the books: own categories
// that no longer match are left unused with a notice, not set aside.
TBooks ReadBooks(const std::vector<TBookRegister>& registers,
                 const std::vector<store::SnapshotFile>& copies, const TRuleEngine& engine,
                 const TBookReading& reading = {});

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
