#include "data/card_file.h"

#include <algorithm>
#include <array>

#include "common/globals.h"
#include "data/record_bytes.h"
#include "sys/dos.h"

namespace {
constexpr std::size_t kBankNameAt = 21;
constexpr std::size_t kLimitAt = 42;
}  // namespace

void TCardRec::Encode(uint8_t* out) const {
  Description.Encode(out);
  BankName.Encode(out + kBankNameAt);
  CreditLimit.Encode(out + kLimitAt);
}

TCardRec TCardRec::Decode(const uint8_t* in) {
  TCardRec r;
  r.Description = ShortString<20>::Decode(in);
  r.BankName = ShortString<20>::Decode(in + kBankNameAt);
  r.CreditLimit = Real48::Decode(in + kLimitAt);
  return r;
}

int TCardFile::Init(const std::string& fileName, bool create) {
  return file_.Open(fileName, create);
}

int32_t TCardFile::Count() {
  return file_.Count();
}

void TCardFile::Read(int32_t i, TCardRec& rec) {
  const int32_t n = Count();
  if (i >= n) i = n - 1;
  if (i < 0) i = 0;
  std::array<uint8_t, TCardRec::kSize> buf{};
  file_.Read(i, buf.data());
  rec = TCardRec::Decode(buf.data());
}

void TCardFile::Write(int32_t i, const TCardRec& rec) {
  const int32_t n = Count();
  if (i > n) i = n;
  if (i < 0) i = 0;
  std::array<uint8_t, TCardRec::kSize> buf{};
  rec.Encode(buf.data());
  file_.Write(i, buf.data());
}

void TCardFile::Append(const TCardRec& rec) {
  Write(Count(), rec);
}

void TCardFile::Delete(int32_t i) {
  const int32_t n = Count();
  if (n == 0 || i < 0) return;  // no such record
  i = std::min(i, n - 1);
  data::MoveDown(file_, i + 1, n - 1 - i);
  file_.Truncate(n - 1);
}

int TCardFile::Reset() {
  return file_.Reopen();
}

int TCardFile::Done() {
  return file_.Close();
}

std::string CardFileName() {
  return sys::ResolveNameIgnoringCase(DataDir + "/CREDIT.CRD");
}
std::string CardTransFileName() {
  return sys::ResolveNameIgnoringCase(DataDir + "/CARDTRAN.CRD");
}
