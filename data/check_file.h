#pragma once
// A check register file (*.CKB): 44-byte records in entry order, each with its running balance.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/real48.h"
#include "common/short_string.h"
#include "data/own_categories.h"
#include "data/typed_file.h"

struct TCheckRec {
  static constexpr std::size_t kSize = 44;

  ShortString<20> Description;
  uint16_t Year = 0;
  uint16_t Month = 0;
  uint16_t Day = 0;
  uint16_t TransType = 0;  // 0..6, see CheckTypeName
  int16_t CheckNum = 0;    // 0 means no number
  Real48 Amount;
  Real48 Balance;
  uint8_t Paid = 0;  // 0 = false, anything else = true (stored as 1 by the program)

  void Encode(uint8_t* out) const;
  static TCheckRec Decode(const uint8_t* in);

  // Field by field: equal records encode to the same bytes.
  friend bool operator==(const TCheckRec&, const TCheckRec&) = default;
};

constexpr int kCheckTypeCount = 7;
// Six-character register name ("VOID  ", "CHECK ", ...); a code outside the table gives "??????".
std::string_view CheckTypeName(unsigned code);
// Report name ("VOID CHECK", "WITHDRAWAL", ...); a code outside the table gives "?".
std::string_view CheckTypeReportName(unsigned code);

class TCheckFile {
 public:
  // Opens (with `create`: first creates empty) with 44-byte records; returns the outcome.
  int Init(const std::string& fileName, bool create);
  int32_t Count();
  // Position clamped into 0..Count-1; the file must hold a record.
  void Read(int32_t i, TCheckRec& rec);
  // Records first..first+n-1 (clamped to the file) in one read: for whole-file checks.
  std::vector<TCheckRec> ReadRange(int32_t first, int32_t n);
  // The bytes of records first..first+n-1, all in the file, in one read: for passes over
  // whole files that need a few fields of each record (see data/record_layout.h).
  std::vector<uint8_t> ReadBytes(int32_t first, int32_t n) { return file_.ReadBytes(first, n); }
  // Position clamped into 0..Count; Count appends.
  void Write(int32_t i, const TCheckRec& rec);
  void Append(const TCheckRec& rec);
  // Removes record i, closes the gap, recomputes balances from i. False, with nothing
  // written, when a balance would leave the range of the 6-byte real.
  bool Delete(int32_t i);
  // Recomputes Balance of records i..last as the running sum of Amount. False, with
  // nothing written, when a balance would leave the range.
  bool Rebalance(int32_t i);
  // Puts the records in date order (same-day records keep their order) and recomputes every
  // balance, as one operation. `order` receives where each new place's record stood. False,
  // with nothing written, when a balance would leave the range.
  bool SortByDate(std::vector<int32_t>& order);
  // Closes; 103 when not open; the outcome is also left pending.
  // A record's own category (data/own_categories.h), set in one operation; an empty
  // `category` takes it away. Position clamped into 0..Count-1; nothing for an empty file.
  void SetOwnCategory(int32_t i, std::string_view category);
  // The records from `first` on get `names` as their own, in one change (an import).
  void SetOwnCategories(int32_t first, const std::vector<std::string>& names);
  // The own categories, checked against the records (a file another program changed sets
  // them aside, with a notice).
  data::TOwnCategories OwnCategories();
  int Done();

 private:
  // The stored balance of record i-1; 0 before the first record.
  Real48 BalanceBefore(int32_t i);

  data::TypedFile<TCheckRec> file_;
};
