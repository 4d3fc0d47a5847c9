#pragma once
// The card file CREDIT.CRD: 48-byte records; a card's number is its record position.
#include <cstdint>
#include <string>
#include <vector>

#include "common/real48.h"
#include "common/short_string.h"
#include "data/typed_file.h"

struct TCardRec {
  static constexpr std::size_t kSize = 48;

  ShortString<20> Description;
  ShortString<20> BankName;
  Real48 CreditLimit;  // exactly 0 means no limit

  void Encode(uint8_t* out) const;
  static TCardRec Decode(const uint8_t* in);

  // Field by field: equal records encode to the same bytes.
  friend bool operator==(const TCardRec&, const TCardRec&) = default;
};

class TCardFile {
 public:
  int Init(const std::string& fileName, bool create);
  int32_t Count();
  void Read(int32_t i, TCardRec& rec);  // clamped into 0..Count-1
  // Whether card `cardNo` is on file (0..Count-1). A transaction naming another card, of a
  // card file emptied or made again with fewer cards, belongs to none: the clamped read
  // would lend it another card's name and limit.
  bool Holds(int32_t cardNo) { return cardNo >= 0 && cardNo < Count(); }
  // The bytes of cards first..first+n-1, all in the file, in one read: for passes over
  // whole files that need a few fields of each record (see data/record_layout.h).
  std::vector<uint8_t> ReadBytes(int32_t first, int32_t n) { return file_.ReadBytes(first, n); }
  void Write(int32_t i, const TCardRec& rec);  // clamped into 0..Count
  void Append(const TCardRec& rec);
  void Delete(int32_t i);  // later cards move down one place
  int Reset();             // close and reopen in place
  int Done();

 private:
  data::TypedFile<TCardRec> file_;
};

// DataDir + "/CREDIT.CRD" and DataDir + "/CARDTRAN.CRD", or the one file of the data
// directory whose name matches ignoring case (files copied from a DOS disk are often
// lower case).
std::string CardFileName();
std::string CardTransFileName();
