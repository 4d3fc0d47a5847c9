#pragma once
// Small record builders and a temporary printer file for the report tests.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "data/card_file.h"
#include "data/card_trans_file.h"
#include "data/check_file.h"
#include "sys/printer.h"
#include "tests/support/scratch_dir.h"

namespace report_test {

inline TCheckRec Check(uint16_t m, uint16_t d, uint16_t y, int16_t num, uint16_t type,
                       std::string_view desc, double amount, double balance, bool paid) {
  TCheckRec r;
  r.Month = m;
  r.Day = d;
  r.Year = y;
  r.CheckNum = num;
  r.TransType = type;
  r.Description = desc;
  r.Amount = Real48::FromDouble(amount);
  r.Balance = Real48::FromDouble(balance);
  r.Paid = paid ? 1 : 0;
  return r;
}

inline TCardRec Card(std::string_view desc, std::string_view bank, double limit) {
  TCardRec c;
  c.Description = desc;
  c.BankName = bank;
  c.CreditLimit = Real48::FromDouble(limit);
  return c;
}

inline TCardTransRec Trans(uint16_t m, uint16_t d, uint16_t y, int16_t cardNo, uint16_t type,
                           std::string_view desc, double amount, double running) {
  TCardTransRec t;
  t.Month = m;
  t.Day = d;
  t.Year = y;
  t.CardNo = cardNo;
  t.TransType = type;
  t.Description = desc;
  t.Amount = Real48::FromDouble(amount);
  t.Running = Real48::FromDouble(running);
  return t;
}

// `n` records of Rec as a damaged file may hold them: every field drawn from random bytes
// (any type code, card number or six-byte real), dated 1/1/1992 where the record has a date
// so that a report over every date prints it, and every third with a length byte above the
// capacity in its first text.
template <class Rec>
std::vector<uint8_t> ScrambledRecords(int n, uint64_t seed) {
  const auto next = [&seed] {
    seed = seed * 6364136223846793005 + 1442695040888963407;
    return static_cast<uint8_t>(seed >> 56);
  };
  std::vector<uint8_t> bytes(Rec::kSize * static_cast<std::size_t>(n));
  for (uint8_t& b : bytes) b = next();
  for (int k = 0; k < n; ++k) {
    uint8_t* const at = bytes.data() + Rec::kSize * static_cast<std::size_t>(k);
    Rec r = Rec::Decode(at);
    if constexpr (requires { r.Year; }) {
      r.Year = 1992;
      r.Month = 1;
      r.Day = 1;
    }
    r.Encode(at);
    if (k % 3 == 0) at[0] = static_cast<uint8_t>(21 + next() % 235);
  }
  return bytes;
}

// The records of `bytes` as a file reader gives them.
inline std::function<std::vector<uint8_t>(int32_t, int32_t)> BytesOf(
    const std::vector<uint8_t>& bytes, std::size_t recordSize) {
  return [&bytes, recordSize](int32_t first, int32_t n) {
    const auto from = bytes.begin() + static_cast<std::ptrdiff_t>(recordSize) * first;
    return std::vector<uint8_t>(from, from + static_cast<std::ptrdiff_t>(recordSize) * n);
  };
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::string Fixture(std::string_view name) {
  return ReadFile(std::string(TW_SOURCE_DIR) + "/tests/fixtures/reports/" + std::string(name));
}

// A temporary directory whose LPT1.TXT the program's printer channel is bound to.
class PrinterFile {
 public:
  PrinterFile() : path_(dir_.File("LPT1.TXT")) {
    sys::Lpt1().Bind(path_);
    sys::Lpt1().SetFaultHandler(nullptr);
  }
  ~PrinterFile() {
    sys::Lpt1().SetFaultHandler(nullptr);
    sys::Lpt1().Bind("");
  }
  const std::string& Path() const { return path_; }
  std::string Contents() const { return ReadFile(path_); }

 private:
  ScratchDir dir_{"tw_report_"};
  std::string path_;
};

}  // namespace report_test
