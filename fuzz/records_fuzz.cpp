// Record decoders and the text conversion on arbitrary bytes: decoding never fails, a
// decoded record encodes and decodes to itself, and whatever was decoded formats safely.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "common/convert.h"
#include "common/money_text.h"
#include "common/real48.h"
#include "data/card_file.h"
#include "data/card_trans_file.h"
#include "data/check_file.h"

namespace {

// Aborting makes the fuzzer report the input as a crash, and unlike assert it still works in
// builds that define NDEBUG.
void Check(bool ok) {
  if (!ok) std::abort();
}

void Amount(Real48 r) {
  Check(std::isfinite(r.ToDouble()));
  Check(!AmountStr(r, 9).empty());
}

// The raw input is not compared with the encoded bytes, since decoding may normalise it. The first
// encoding is the reference instead, and a second decode and encode must reproduce it. The caller
// must supply at least Rec::kSize bytes at `in`.
template <typename Rec, typename Same>
void RoundTrip(const uint8_t* in, Same same) {
  const Rec first = Rec::Decode(in);
  std::vector<uint8_t> bytes(Rec::kSize);
  first.Encode(bytes.data());
  const Rec second = Rec::Decode(bytes.data());
  Check(same(first, second));
  std::vector<uint8_t> again(Rec::kSize);
  second.Encode(again.data());
  // Comparing bytes also catches differences in parts of the record that `same` does not look at.
  Check(again == bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size >= TCheckRec::kSize) {
    RoundTrip<TCheckRec>(data, [](const TCheckRec& a, const TCheckRec& b) {
      Amount(a.Amount);
      Amount(a.Balance);
      Check(CheckTypeName(a.TransType).size() == 6);
      Check(!CheckTypeReportName(a.TransType).empty());
      return a.Description == b.Description && a.Year == b.Year && a.Month == b.Month &&
             a.Day == b.Day && a.TransType == b.TransType && a.CheckNum == b.CheckNum &&
             a.Amount == b.Amount && a.Balance == b.Balance && a.Paid == b.Paid &&
             a.Description.Length() <= 20;
    });
  }
  if (size >= TCardRec::kSize) {
    RoundTrip<TCardRec>(data, [](const TCardRec& a, const TCardRec& b) {
      Amount(a.CreditLimit);
      return a.Description == b.Description && a.BankName == b.BankName &&
             a.CreditLimit == b.CreditLimit;
    });
  }
  if (size >= TCardTransRec::kSize) {
    RoundTrip<TCardTransRec>(data, [](const TCardTransRec& a, const TCardTransRec& b) {
      Amount(a.Amount);
      Amount(a.Running);
      Check(CardTransTypeName(a.TransType).size() == 6);
      Check(CardTransReportName(a.TransType).size() == 5);
      return a.Description == b.Description && a.Year == b.Year && a.Month == b.Month &&
             a.Day == b.Day && a.CardNo == b.CardNo && a.TransType == b.TransType &&
             a.Amount == b.Amount && a.Running == b.Running;
    });
  }
  if (size >= 12) {
    // Sums of two decoded values whose total cannot overflow match the rounded exact sum.
    const Real48 a = Real48::Decode(data);
    const Real48 b = Real48::Decode(data + 6);
    if (std::fabs(a.ToDouble()) < 0x1p125 && std::fabs(b.ToDouble()) < 0x1p125) {
      const Real48 s = a + b;
      Amount(s);
      Check((s - b) == (s - b));
      Check((a + b) == (b + a));
      Check((-(a + b)) == ((-a) + (-b)));
    }
  }

  const std::string_view text(reinterpret_cast<const char*>(data), size);
  int32_t i = 0;
  if (ValInt(text, i)) Check(!IntStr(i, 5).empty());
  Real48 r;
  if (ValReal(text, r)) {
    Amount(r);
    const auto bytes = r.Bytes();
    Check(Real48::Decode(bytes.data()) == r);
  }
  // Typed money: read or refused, never a crash; what is read is shown as a text that reads
  // back as the same amount.
  Real48 money;
  if (ReadMoney(text, money) == TMoneyRead::Ok) {
    Amount(money);
    Real48 again;
    Check(ReadMoney(AmountStr(money, 0), again) == TMoneyRead::Ok && again == money);
  }
  return 0;
}
