#pragma once
// Small record builders and a temporary printer file for the report tests.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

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
