#pragma once
// How a failing EXPECT_EQ shows a record: its fields by name, not a dump of its bytes.
// Include it wherever records are compared, so every test prints them alike.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>

#include "common/real48.h"
#include "data/card_file.h"
#include "data/card_trans_file.h"
#include "data/check_file.h"

namespace tw_test {

// Enough digits to tell apart any two values of the format.
inline std::string Real48Text(Real48 r) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.14g", r.ToDouble());
  return buf;
}

}  // namespace tw_test

inline void PrintTo(const TCheckRec& r, std::ostream* os) {
  *os << "{" << testing::PrintToString(r.Description.Str()) << " " << r.Year << "-" << r.Month
      << "-" << r.Day << " type " << r.TransType << " num " << r.CheckNum << " amount "
      << tw_test::Real48Text(r.Amount) << " balance " << tw_test::Real48Text(r.Balance) << " paid "
      << unsigned{r.Paid} << "}";
}

inline void PrintTo(const TCardRec& r, std::ostream* os) {
  *os << "{" << testing::PrintToString(r.Description.Str()) << " bank "
      << testing::PrintToString(r.BankName.Str()) << " limit " << tw_test::Real48Text(r.CreditLimit)
      << "}";
}

inline void PrintTo(const TCardTransRec& r, std::ostream* os) {
  *os << "{" << testing::PrintToString(r.Description.Str()) << " " << r.Year << "-" << r.Month
      << "-" << r.Day << " card " << r.CardNo << " type " << r.TransType << " amount "
      << tw_test::Real48Text(r.Amount) << " running " << tw_test::Real48Text(r.Running) << "}";
}
