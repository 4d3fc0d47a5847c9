/*
 * Keeps the cards as fixed-size records in a typed file that does the counting, reading and
 * writing, while the codec here places the three fields. Deleting lowers the number of each later
 * card but touches this file alone; RemoveCardFromSideFiles and TCardTransFile::RemoveCard
 * renumber the rest.
 */
#include "data/card_file.h"

#include <algorithm>

#include "common/globals.h"
#include "data/record_layout.h"
#include "store/transaction.h"
#include "sys/dos.h"
#include "sys/little_endian.h"

namespace layout = data::card_layout;

void TCardRec::Encode(uint8_t* out) const {
  Description.Encode(out);
  BankName.Encode(out + layout::kBankName);
  CreditLimit.Encode(out + layout::kLimit);
}

TCardRec TCardRec::Decode(const uint8_t* in) {
  TCardRec r;
  r.Description = ShortString<20>::Decode(in);
  r.BankName = ShortString<20>::Decode(in + layout::kBankName);
  r.CreditLimit = Real48::Decode(in + layout::kLimit);
  return r;
}

int TCardFile::Init(const std::string& fileName, bool create) {
  return file_.Init(fileName, create);
}

int32_t TCardFile::Count() {
  return file_.Count();
}

void TCardFile::Read(int32_t i, TCardRec& rec) {
  file_.Read(i, rec);
}

void TCardFile::Write(int32_t i, const TCardRec& rec) {
  file_.Write(i, rec);
}

void TCardFile::Append(const TCardRec& rec) {
  file_.Append(rec);
}

void TCardFile::Delete(int32_t i) {
  const int32_t n = Count();
  if (n == 0 || i < 0) return;  // no such record
  // An index past the end deletes the last card.
  i = std::min(i, n - 1);
  store::Transaction op;
  // With five cards and i = 1, records 2 to 4 go over 1 to 3 before the cut to four; cutting first
  // would lose the last card.
  file_.WriteBytes(i, file_.ReadBytes(i + 1, n - 1 - i));
  file_.NoteMove(i + 1, i, n - 1 - i);
  file_.Truncate(n - 1);
}

int TCardFile::Reset() {
  return file_.Reset();
}

int TCardFile::Done() {
  return file_.Done();
}

std::string CardFileName() {
  return sys::ResolveNameIgnoringCase(DataDir + "/CREDIT.CRD");
}
std::string CardTransFileName() {
  return sys::ResolveNameIgnoringCase(DataDir + "/CARDTRAN.CRD");
}
