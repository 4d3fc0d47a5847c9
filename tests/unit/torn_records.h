#pragma once
// The records the tests of the record files and of the books' safety build their files
// from, and their bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/real48.h"
#include "data/card_trans_file.h"
#include "data/check_file.h"
#include "tests/support/record_bytes.h"

namespace tw_test {

inline Real48 R(double v) {
  return Real48::FromDouble(v);
}

// A check of June 1, 1992: a withdrawal when the amount is negative, else a deposit.
inline TCheckRec Check(double amount, const char* text) {
  TCheckRec r;
  r.Description = text;
  r.Year = 1992;
  r.Month = 6;
  r.Day = 1;
  r.TransType = amount < 0 ? 1 : 6;
  r.Amount = R(amount);
  return r;
}

// A purchase on `card` of May 2, 1992; by default its running value not yet computed.
inline TCardTransRec Trans(int16_t card, double amount, double running = -1.0) {
  TCardTransRec r;
  r.Description = "t";
  r.Year = 1992;
  r.Month = 5;
  r.Day = 2;
  r.CardNo = card;
  r.TransType = ttPurchase;
  r.Amount = R(amount);
  r.Running = R(running);
  return r;
}

}  // namespace tw_test
