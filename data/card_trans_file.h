#pragma once
// The card transaction file CARDTRAN.CRD: 43-byte records in ascending CardNo order,
// each with its card's running value (available credit, or balance owed without a limit).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/real48.h"
#include "common/short_string.h"
#include "data/card_file.h"
#include "data/own_categories.h"
#include "data/typed_file.h"

constexpr int16_t DeletedCard = 9999;

enum TCardTransType : uint16_t {
  ttVoid = 0,
  ttPurchase = 1,
  ttPayment = 2,
  ttFinanceCharge = 3,
  ttServiceCharge = 4,
  ttCredit = 5,
};
constexpr int kCardTransTypeCount = 6;
// "VOID  ", "PURCH ", ...; a code outside the table gives "??????".
std::string_view CardTransTypeName(unsigned code);
// "NONE ", "PURCH", ...; a code outside the table gives "?????".
std::string_view CardTransReportName(unsigned code);

struct TCardTransRec {
  static constexpr std::size_t kSize = 43;

  ShortString<20> Description;
  uint16_t Year = 0;
  uint16_t Month = 0;
  uint16_t Day = 0;
  int16_t CardNo = 0;
  uint16_t TransType = 0;
  Real48 Amount;
  Real48 Running;

  void Encode(uint8_t* out) const;
  static TCardTransRec Decode(const uint8_t* in);

  // Field by field: equal records encode to the same bytes.
  friend bool operator==(const TCardTransRec&, const TCardTransRec&) = default;
};

class TCardTransFile {
 public:
  int Init(const std::string& fileName, bool create);
  int32_t Count();
  void Read(int32_t i, TCardTransRec& rec);  // clamped into 0..Count-1
  // Records first..first+n-1 (clamped to the file) in one read: for whole-file checks.
  std::vector<TCardTransRec> ReadRange(int32_t first, int32_t n);
  // The bytes of records first..first+n-1, all in the file, in one read: for passes over
  // whole files that need a few fields of each record (see data/record_layout.h).
  std::vector<uint8_t> ReadBytes(int32_t first, int32_t n) { return DataFile.ReadBytes(first, n); }
  void Write(int32_t i, const TCardTransRec& rec);  // clamped into 0..Count
  // Inserts after every record whose CardNo is not greater; does not rebalance.
  void Insert(const TCardTransRec& rec);
  // Removes record i and rebalances its card. False, with nothing written, when a running
  // value would leave the range of the 6-byte real.
  bool Delete(int32_t i);
  // Recomputes Running of every transaction of the card from its limit (reads CREDIT.CRD).
  // False, with nothing written, when a running value would leave the range.
  bool Rebalance(int16_t cardNo);
  // Negates the amount of every transaction of the card (its limit changed between zero
  // and not zero).
  void NegateAmounts(int16_t cardNo);
  // Puts each card's transactions in date order where they stand (same-day ones keep their
  // order; the cards keep theirs) and recomputes every card's running values from its limit,
  // as one operation. The transactions of deleted cards stay as they are. `order` receives
  // where each new place's record stood. 0; sys::kFloatOverflow, with nothing written, when a
  // running value would leave the range; the outcome of opening CREDIT.CRD, with nothing
  // written, when it cannot be opened.
  int SortByDate(std::vector<int32_t>& order);
  // The card's transactions go to the end marked DeletedCard, in their order; the
  // transactions of later cards take the card number one lower; nothing else changes.
  void RemoveCard(int16_t cardNo);
  // Cuts the file after `p` records.
  void Truncate(int32_t p);
  // A record's own category (data/own_categories.h), set in one operation; an empty
  // `category` takes it away. Position clamped into 0..Count-1; nothing for an empty file.
  void SetOwnCategory(int32_t i, std::string_view category);
  // Records first, first + 1, ... get `names` (an empty one: none), in one operation.
  void SetOwnCategories(int32_t first, const std::vector<std::string>& names);
  // The own categories, checked against the records (a file another program changed sets
  // them aside, with a notice).
  data::TOwnCategories OwnCategories();
  int Reset();
  int Done();

 private:
  data::TypedFile<TCardTransRec> DataFile;
  TCardFile CardFile;
};
