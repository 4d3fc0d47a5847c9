/*
 * Tests the three record files (check register, cards, card transactions) down to the byte. Tests
 * that check stored data write raw images into a scratch folder, run one file object over them and
 * compare the bytes or records left on disk, so the class under test is not its own witness. The
 * fixture points the global DataDir at that folder, because CardFileName and CardTransFileName
 * must lead there. Failures come in two kinds: Init, Reset and Done return a code, while a failed
 * read or write of records ends the program, so those cases run as death tests in a child process.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "common/globals.h"
#include "data/card_file.h"
#include "data/card_trans_file.h"
#include "data/check_file.h"
#include "sys/env.h"
#include "sys/io_result.h"
#include "sys/little_endian.h"
#include "tests/support/record_print.h"
#include "tests/support/scratch_dir.h"
#include "tests/unit/torn_records.h"

namespace {

using ByteVec = std::vector<uint8_t>;
using tw_test::Put;
using tw_test::R;
using tw_test::Trans;

// A register entry in which only the amounts and the text vary. R turns a double into the stored
// six-byte number, so expected values have to pass through R too: 0.1 is rounded on the way and no
// longer equals the double 0.1.
TCheckRec Check(double amount, double balance = 0.0, const char* text = "x") {
  TCheckRec r;
  r.Description = text;
  r.Year = 1992;
  r.Month = 4;
  r.Day = 1;
  r.TransType = 1;
  r.Amount = R(amount);
  r.Balance = R(balance);
  return r;
}

// ---- Record layouts ----

TEST(RecordLayout, CheckRecordBytes) {
  // The text fills its 20 characters, so a writer that ran one byte over would damage the year at
  // offset 21.
  TCheckRec r = Check(100.0, -200.0, "ABCDEFGHIJKLMNOPQRST");
  r.Year = 1992;
  r.Month = 12;
  r.Day = 31;
  r.TransType = 6;
  r.CheckNum = -2;
  r.Paid = 1;
  ByteVec b(TCheckRec::kSize);
  r.Encode(b.data());
  EXPECT_EQ(b[0], 20) << "a 20-character text has length byte 20";
  EXPECT_EQ(std::string(b.begin() + 1, b.begin() + 21), "ABCDEFGHIJKLMNOPQRST");
  // Offsets 21 to 30 hold five 16-bit numbers, low byte first: 1992 is 0x07C8 and becomes C8 07,
  // and the check number -2 becomes FE FF.
  EXPECT_EQ(ByteVec(b.begin() + 21, b.begin() + 31),
            (ByteVec{0xC8, 0x07, 12, 0, 31, 0, 6, 0, 0xFE, 0xFF}));
  // Amount at 31, balance at 37. For 100 = 1.5625 * 2^6 the exponent byte is 0x81 + 6 = 0x87 and
  // the fraction 0.5625 * 128 = 72 = 0x48. For -200 the exponent is one higher and the sign bit
  // turns 0x48 into 0xC8.
  EXPECT_EQ(ByteVec(b.begin() + 31, b.begin() + 43),
            (ByteVec{0x87, 0, 0, 0, 0, 0x48, 0x88, 0, 0, 0, 0, 0xC8}));
  EXPECT_EQ(b[43], 1);
  // Comparing the second image with the first, byte by byte, catches a field that Decode or Encode
  // leaves out without naming each one.
  const TCheckRec back = TCheckRec::Decode(b.data());
  ByteVec again(TCheckRec::kSize);
  back.Encode(again.data());
  EXPECT_EQ(again, b);
}

TEST(RecordLayout, CardAndTransactionRecordBytes) {
  TCardRec card;
  card.Description = "Gold";
  card.BankName = "First Bank";
  card.CreditLimit = R(100.0);
  ByteVec c(TCardRec::kSize);
  card.Encode(c.data());
  EXPECT_EQ(c[0], 4);
  EXPECT_EQ(c[21], 10);
  EXPECT_EQ(std::string(c.begin() + 22, c.begin() + 32), "First Bank");
  // The limit is the last field: 42 + 6 makes 48 bytes a card.
  EXPECT_EQ(ByteVec(c.begin() + 42, c.end()), (ByteVec{0x87, 0, 0, 0, 0, 0x48}));
  EXPECT_EQ(TCardRec::Decode(c.data()).BankName.Str(), "First Bank");

  TCardTransRec t = Trans(DeletedCard, 100.0, -1.0);
  t.TransType = ttCredit;
  ByteVec b(TCardTransRec::kSize);
  t.Encode(b.data());
  // The deleted card number 9999 is 0x270F, stored as 0F 27. The type ttCredit follows as 5.
  EXPECT_EQ(ByteVec(b.begin() + 27, b.begin() + 31), (ByteVec{0x0F, 0x27, 5, 0}));
  EXPECT_EQ(ByteVec(b.begin() + 37, b.end()), (ByteVec{0x81, 0, 0, 0, 0, 0x80}));
  EXPECT_EQ(TCardTransRec::Decode(b.data()).CardNo, DeletedCard);
}

TEST(RecordLayout, DamagedBytesReadSafely) {
  ByteVec b(TCheckRec::kSize, 0x41);
  // 200 must be cut to the capacity of 20. Taken as it stands it would make the text reach far
  // beyond the record.
  b[0] = 200;    // length byte above the capacity
  // Both bytes 0xFF read as the 16-bit value -1, so the name lookups have to check the lower bound
  // as well as the upper one, which 7 and 6 test below.
  b[27] = 0xFF;  // type code far outside the table
  b[28] = 0xFF;
  const TCheckRec r = TCheckRec::Decode(b.data());
  EXPECT_EQ(r.Description.Length(), 20u);
  EXPECT_EQ(CheckTypeName(r.TransType), "??????");
  EXPECT_EQ(CheckTypeReportName(r.TransType), "?");
  EXPECT_EQ(CheckTypeName(7), "??????");
  EXPECT_EQ(CheckTypeName(6), "DPOSIT");
  EXPECT_EQ(CheckTypeReportName(1), "WITHDRAWAL");
  EXPECT_EQ(CardTransTypeName(6), "??????");
  EXPECT_EQ(CardTransReportName(6), "?????");
  EXPECT_EQ(CardTransTypeName(ttPayment), "PAYMNT");
  EXPECT_EQ(CardTransReportName(ttVoid), "NONE ");
}

// ---- Files on disk ----

class RecordFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    savedDataDir_ = DataDir;
    DataDir = dir_.Path();
    // Fetching also clears, so an outcome left by an earlier test cannot show up in this one.
    sys::FetchIOResult();
  }
  void TearDown() override {
    DataDir = savedDataDir_;
    // A test may have installed an Env of its own; the global must not keep pointing at it after
    // the test ends.
    sys::SetEnv(nullptr);
  }

  std::string Path(const char* name) const { return dir_.File(name); }

  void WriteChecks(const std::vector<TCheckRec>& recs) const {
    ByteVec bytes;
    for (const TCheckRec& r : recs) Put(bytes, r);
    dir_.WriteBytes("A.CKB", bytes);
  }
  std::vector<TCheckRec> ReadChecks() const {
    const ByteVec bytes = dir_.ReadBytes("A.CKB");
    std::vector<TCheckRec> out;
    // Only whole records count: the loop stops when fewer than kSize bytes remain, so a fragment
    // at the end is ignored instead of being read past the buffer.
    for (std::size_t at = 0; at + TCheckRec::kSize <= bytes.size(); at += TCheckRec::kSize) {
      out.push_back(TCheckRec::Decode(bytes.data() + at));
    }
    return out;
  }
  // A card's number is its position in the file: the first limit belongs to card 0, the next to
  // card 1.
  void WriteCards(const std::vector<double>& limits) const {
    ByteVec bytes;
    for (double limit : limits) {
      TCardRec c;
      c.Description = "card";
      c.CreditLimit = R(limit);
      Put(bytes, c);
    }
    dir_.WriteBytes("CREDIT.CRD", bytes);
  }
  // Writes the records in the order given. Insert and Rebalance expect them grouped by ascending
  // card, with deleted cards (9999) last, so the callers list them that way.
  void WriteTrans(const std::vector<TCardTransRec>& recs) const {
    ByteVec bytes;
    for (const TCardTransRec& r : recs) Put(bytes, r);
    dir_.WriteBytes("CARDTRAN.CRD", bytes);
  }
  std::vector<TCardTransRec> ReadTrans() const {
    const ByteVec bytes = dir_.ReadBytes("CARDTRAN.CRD");
    std::vector<TCardTransRec> out;
    for (std::size_t at = 0; at + TCardTransRec::kSize <= bytes.size();
         at += TCardTransRec::kSize) {
      out.push_back(TCardTransRec::Decode(bytes.data() + at));
    }
    return out;
  }

  ScratchDir dir_;

 private:
  std::string savedDataDir_;
};

TEST_F(RecordFiles, OutcomesOfOpenAndClose) {
  TCheckFile f;
  EXPECT_EQ(f.Init(Path("MISSING.CKB"), false), sys::kFileNotFound);
  // Init reports the same code twice, as its return value and as the pending outcome. The second
  // fetch below gives 0.
  EXPECT_EQ(sys::FetchIOResult(), sys::kFileNotFound);
  EXPECT_EQ(sys::FetchIOResult(), 0) << "fetching clears the outcome";
  EXPECT_EQ(f.Done(), sys::kFileNotOpen);
  EXPECT_EQ(sys::FetchIOResult(), sys::kFileNotOpen);

  EXPECT_EQ(f.Init(Path("NODIR/A.CKB"), true), sys::kPathNotFound);
  EXPECT_EQ(f.Init(dir_.Path(), false), sys::kAccessDenied) << "a directory";

  EXPECT_EQ(f.Init(Path("A.CKB"), true), 0);
  EXPECT_EQ(sys::FetchIOResult(), 0);
  EXPECT_EQ(f.Count(), 0);
  // An empty register is no error for these two calls, unlike Read, which ends the program on an
  // empty file.
  f.Rebalance(0);  // nothing to do on an empty file
  f.Delete(0);
  EXPECT_EQ(f.Done(), 0);
  EXPECT_EQ(f.Done(), sys::kFileNotOpen);
}

TEST_F(RecordFiles, CreateEmptiesAnExistingRegister) {
  WriteChecks({Check(1), Check(2)});
  TCheckFile f;
  ASSERT_EQ(f.Init(Path("A.CKB"), true), 0);
  EXPECT_EQ(f.Count(), 0);
  f.Done();
  EXPECT_TRUE(dir_.ReadBytes("A.CKB").empty());
}

TEST_F(RecordFiles, TrailingFragmentIsNotARecordAndTheNextAppendOverwritesIt) {
  WriteChecks({Check(1), Check(2)});
  ByteVec bytes = dir_.ReadBytes("A.CKB");
  // Ten bytes are less than a record, so Count rounds down to 2. The append has to start at 2 *
  // kSize, not at the end of the file, or every later record would be shifted by ten bytes.
  bytes.resize(bytes.size() + 10, 0xEE);
  dir_.WriteBytes("A.CKB", bytes);
  TCheckFile f;
  ASSERT_EQ(f.Init(Path("A.CKB"), false), 0);
  EXPECT_EQ(f.Count(), 2);
  f.Append(Check(3));
  EXPECT_EQ(f.Count(), 3);
  f.Done();
  EXPECT_EQ(dir_.ReadBytes("A.CKB").size(), 3 * TCheckRec::kSize);
}

TEST_F(RecordFiles, ReadAndWriteClampTheirPositions) {
  WriteChecks({Check(1), Check(2), Check(3)});
  TCheckFile f;
  ASSERT_EQ(f.Init(Path("A.CKB"), false), 0);
  TCheckRec r;
  // Positions start at 0, so with three records 3 is one past the end and is clamped to 2.
  f.Read(3, r);
  EXPECT_EQ(r.Amount, R(3)) << "past the end reads the last record";
  f.Read(-5, r);
  EXPECT_EQ(r.Amount, R(1));
  f.Write(99, Check(4));
  EXPECT_EQ(f.Count(), 4) << "past the end appends exactly one record";
  // A negative position is clamped to 0 and replaces the first record, whereas one past the end
  // adds a record.
  f.Write(-1, Check(5));
  f.Read(0, r);
  EXPECT_EQ(r.Amount, R(5));
  f.Done();
}

struct CheckDeleteCase {
  std::vector<double> amounts;  // stored balances all 999: trusted unless recomputed
  int32_t at;
  std::vector<double> wantAmounts;
  std::vector<double> wantBalances;
  // GoogleTest finds this function through the argument type and prints the case with it when a
  // test fails.
  friend void PrintTo(const CheckDeleteCase& c, std::ostream* os) {
    *os << "delete " << c.at << " of " << testing::PrintToString(c.amounts);
  }
};

// Joining the fixture with the parameter gives each case a scratch folder of its own, so no case
// sees another's A.CKB.
class CheckDelete : public RecordFiles, public ::testing::WithParamInterface<CheckDeleteCase> {};

TEST_P(CheckDelete, ClosesTheGapAndRebalancesFromThePosition) {
  const CheckDeleteCase& c = GetParam();
  std::vector<TCheckRec> recs;
  // 999 fits none of the amounts, so a balance still at 999 afterwards shows that Delete did not
  // recompute it.
  for (double a : c.amounts) recs.push_back(Check(a, 999));
  WriteChecks(recs);
  TCheckFile f;
  ASSERT_EQ(f.Init(Path("A.CKB"), false), 0);
  f.Delete(c.at);
  f.Done();
  const std::vector<TCheckRec> got = ReadChecks();
  ASSERT_EQ(got.size(), c.wantAmounts.size());
  for (std::size_t k = 0; k < got.size(); ++k) {
    EXPECT_EQ(got[k].Amount, R(c.wantAmounts[k])) << k;
    EXPECT_EQ(got[k].Balance, R(c.wantBalances[k])) << k;
  }
}

// Delete at 0 starts from zero: 20, 20 + 30 = 50, 50 + 40 = 90. Delete at 2 trusts the 999 before
// it, giving 999 + 40 = 1039. Position 7 is clamped to the last record, but -1 deletes nothing and
// leaves all balances alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckDelete,
    ::testing::Values(CheckDeleteCase{{10, 20, 30, 40}, 0, {20, 30, 40}, {20, 50, 90}},
                      CheckDeleteCase{{10, 20, 30, 40}, 2, {10, 20, 40}, {999, 999, 1039}},
                      // The last record: nothing moves, the new last record is rebalanced.
                      CheckDeleteCase{{10, 20, 30, 40}, 3, {10, 20, 30}, {999, 999, 1029}},
                      CheckDeleteCase{{10, 20, 30, 40}, 7, {10, 20, 30}, {999, 999, 1029}},
                      CheckDeleteCase{{10, 20, 30, 40}, -1, {10, 20, 30, 40}, {999, 999, 999, 999}},
                      CheckDeleteCase{{-12.34}, 0, {}, {}}));

TEST_F(RecordFiles, RebalanceTrustsTheBalancesBeforeThePosition) {
  WriteChecks({Check(100, 100), Check(-30, 5), Check(0.1, 0), Check(0.2, 0)});
  TCheckFile f;
  ASSERT_EQ(f.Init(Path("A.CKB"), false), 0);
  f.Rebalance(2);
  TCheckRec r;
  f.Read(1, r);
  EXPECT_EQ(r.Balance, R(5));
  f.Read(3, r);
  // The sum is built in the same steps as the file's, because each addition rounds to the six-byte
  // format and R(5.3) might differ in the last bit.
  EXPECT_EQ(r.Balance, R(5) + R(0.1) + R(0.2));
  f.Rebalance(-4);  // clamped to 0
  f.Read(3, r);
  EXPECT_EQ(r.Balance, R(100) + R(-30) + R(0.1) + R(0.2));
  f.Done();
}

// Records of random bytes with sane amounts: block moves must carry every byte as it is.
ByteVec RandomChecks(int32_t n, std::mt19937& gen) {
  ByteVec bytes(TCheckRec::kSize * static_cast<std::size_t>(n));
  for (auto& b : bytes) b = static_cast<uint8_t>(gen());
  for (int32_t k = 0; k < n; ++k) {
    // Amounts lie between -1000.00 and 1000.00. Random bytes here could hold numbers near the
    // format's limit, and a running sum that overflows ends the program with error 205.
    R((static_cast<int>(gen() % 200001) - 100000) / 100.0)
        .Encode(&bytes[TCheckRec::kSize * k + 31]);
  }
  return bytes;
}

// A plain model of Rebalance on the image in memory. From position 0 it starts at zero, otherwise
// at the stored balance of the record before, so from = 4095 begins with the balance of record
// 4094. It changes only the six bytes at offset 37.
void RebalanceBytes(ByteVec& bytes, std::size_t from) {
  const std::size_t n = bytes.size() / TCheckRec::kSize;
  Real48 bal = from == 0 ? Real48() : Real48::Decode(&bytes[TCheckRec::kSize * (from - 1) + 37]);
  for (std::size_t k = from; k < n; ++k) {
    bal += Real48::Decode(&bytes[TCheckRec::kSize * k + 31]);
    bal.Encode(&bytes[TCheckRec::kSize * k + 37]);
  }
}

TEST_F(RecordFiles, CheckDeleteAcrossManyBlocksKeepsEveryOtherByte) {
  // The fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::mt19937 gen(3);
  const int32_t n = 9000;
  ByteVec bytes = RandomChecks(n, gen);
  dir_.WriteBytes("A.CKB", bytes);
  TCheckFile f;
  ASSERT_EQ(f.Init(Path("A.CKB"), false), 0);
  for (int32_t at : {4095, 0, 8000}) {
    f.Delete(at);
    bytes.erase(bytes.begin() + TCheckRec::kSize * at, bytes.begin() + TCheckRec::kSize * (at + 1));
    RebalanceBytes(bytes, static_cast<std::size_t>(at));
    // The file is read while f is still open: Delete must have written everything and shortened
    // the file before it returns, not first at Done.
    ASSERT_EQ(dir_.ReadBytes("A.CKB"), bytes) << "after deleting " << at;
  }
  f.Done();
}

TEST_F(RecordFiles, CardDeleteMovesLaterCardsDown) {
  WriteCards({1, 2, 3});
  TCardFile f;
  ASSERT_EQ(f.Init(CardFileName(), false), 0);
  f.Delete(0);
  // Two cards of 48 bytes remain.
  EXPECT_EQ(dir_.ReadBytes("CREDIT.CRD").size(), 96u);
  TCardRec c;
  f.Read(0, c);
  EXPECT_EQ(c.CreditLimit, R(2));
  f.Read(1, c);
  EXPECT_EQ(c.CreditLimit, R(3));
  f.Delete(1);
  f.Delete(0);
  EXPECT_EQ(f.Count(), 0);
  // c still holds the last card read; a file emptied by deletes must take a new record at position
  // 0.
  f.Append(c);
  EXPECT_EQ(f.Count(), 1);
  EXPECT_EQ(f.Reset(), 0);
  EXPECT_EQ(f.Count(), 1);
  EXPECT_EQ(f.Done(), 0);
  EXPECT_EQ(f.Reset(), 0) << "Reset opens a closed file again";
  EXPECT_EQ(f.Done(), 0);
}

struct InsertCase {
  std::vector<int16_t> cards;
  int16_t card;
  // The number of leading records whose card is not above the new one: for card 2 in {0, 2, 2, 5}
  // that is 3, behind both records of card 2.
  std::size_t wantAt;
  friend void PrintTo(const InsertCase& c, std::ostream* os) {
    *os << "card " << c.card << " into " << testing::PrintToString(c.cards);
  }
};

class TransInsert : public RecordFiles, public ::testing::WithParamInterface<InsertCase> {};

TEST_P(TransInsert, GoesAfterEveryRecordOfTheSameOrLowerCard) {
  const InsertCase& c = GetParam();
  std::vector<TCardTransRec> recs;
  for (int16_t card : c.cards) recs.push_back(Trans(card, 1));
  WriteTrans(recs);
  TCardTransFile f;
  ASSERT_EQ(f.Init(CardTransFileName(), false), 0);
  TCardTransRec rec = Trans(c.card, 77);
  rec.Year = 1980;  // older than every other: dates play no part
  f.Insert(rec);
  f.Done();
  recs.insert(recs.begin() + static_cast<std::ptrdiff_t>(c.wantAt), rec);
  EXPECT_EQ(ReadTrans(), recs);
}

// Card 7 goes to the very end and -1 to the very front. Card 1 must land before the 9999 entries,
// since deleted cards stay behind all live ones.
INSTANTIATE_TEST_SUITE_P(Cases, TransInsert,
                         ::testing::Values(InsertCase{{}, 3, 0}, InsertCase{{0, 2, 2, 5}, 2, 3},
                                           InsertCase{{0, 2, 2, 5}, 0, 1},
                                           InsertCase{{0, 2, 2, 5}, 7, 4},
                                           InsertCase{{0, 1, 9999, 9999}, 1, 2},
                                           InsertCase{{0, 1}, -1, 0}));

TEST_F(RecordFiles, RebalanceRunsFromTheCardLimit) {
  WriteCards({1000, 0});
  WriteTrans({Trans(0, -200), Trans(0, 50), Trans(0, -10), Trans(1, 200), Trans(1, -50),
              Trans(DeletedCard, 5)});
  TCardTransFile f;
  ASSERT_EQ(f.Init(CardTransFileName(), false), 0);
  sys::SetIOResult(42);  // an outcome the caller has yet to fetch survives the rebalance
  f.Rebalance(0);
  EXPECT_EQ(sys::FetchIOResult(), 42);
  // Card 0 starts at its limit of 1000: 1000 - 200 = 800, + 50 = 850, - 10 = 840. Card 1 has limit
  // 0 and so gives 200 and 150 once it is rebalanced.
  std::vector<TCardTransRec> got = ReadTrans();
  EXPECT_EQ(got[0].Running, R(800));
  EXPECT_EQ(got[1].Running, R(850));
  EXPECT_EQ(got[2].Running, R(840));
  EXPECT_EQ(got[3].Running, R(-1)) << "another card is untouched";
  f.Rebalance(1);
  f.Rebalance(DeletedCard);
  got = ReadTrans();
  EXPECT_EQ(got[3].Running, R(200));
  EXPECT_EQ(got[4].Running, R(150));
  EXPECT_EQ(got[5].Running, R(-1)) << "a deleted card's placeholder stays";
  f.Done();
}

TEST_F(RecordFiles, TransactionDeleteRebalancesTheRemovedCard) {
  WriteCards({1000});
  WriteTrans({Trans(0, -200, 800), Trans(0, 50, 850), Trans(0, -10, 840), Trans(DeletedCard, 5)});
  TCardTransFile f;
  ASSERT_EQ(f.Init(CardTransFileName(), false), 0);
  f.Delete(0);
  std::vector<TCardTransRec> got = ReadTrans();
  ASSERT_EQ(got.size(), 3u);
  // The remaining transactions are recomputed from the limit: 1000 + 50 = 1050, then 1050 - 10 =
  // 1040.
  EXPECT_EQ(got[0].Running, R(1050));
  EXPECT_EQ(got[1].Running, R(1040));
  f.Delete(2);   // the deleted card's transaction: the file only gets shorter
  f.Delete(99);  // past the end: the last record
  EXPECT_EQ(f.Count(), 1);
  f.Delete(0);
  EXPECT_EQ(f.Count(), 0);
  f.Done();
}

TEST_F(RecordFiles, TruncateCutsButNeverLengthens) {
  WriteTrans({Trans(0, 1), Trans(0, 2), Trans(1, 3)});
  TCardTransFile f;
  ASSERT_EQ(f.Init(CardTransFileName(), false), 0);
  f.Truncate(10);
  EXPECT_EQ(f.Count(), 3);
  f.Truncate(1);
  EXPECT_EQ(f.Count(), 1);
  // Reset opens the file anew, so the count of 1 afterwards shows that the cut reached the disk
  // and not just the object.
  EXPECT_EQ(f.Reset(), 0);
  EXPECT_EQ(f.Count(), 1);
  EXPECT_EQ(f.Done(), 0);
  EXPECT_EQ(f.Reset(), 0);
  EXPECT_EQ(f.Done(), 0);
}

TEST_F(RecordFiles, TransactionBlocksKeepEveryOtherByte) {
  // Two cards with thousands of transactions each, beyond several blocks.
  std::mt19937 gen(11);
  // Card 1 has limit 0 between two others with 500 and 100, so taking the limit of a neighbouring
  // card would shift every running value.
  WriteCards({500, 0, 100});
  ByteVec bytes(TCardTransRec::kSize * 9000);
  for (auto& b : bytes) b = static_cast<uint8_t>(gen());
  for (std::size_t k = 0; k < 9000; ++k) {
    uint8_t* rec = &bytes[TCardTransRec::kSize * k];
    // 5000 records of card 0, 3500 of card 1 and 500 of deleted cards, in the ascending order that
    // Insert relies on.
    const int16_t card = k < 5000 ? 0 : (k < 8500 ? 1 : DeletedCard);
    sys::Put<int16_t>(rec + 27, card);
    // Multiples of 0.25 up to 249.75 keep the sums small and exact in the six-byte format.
    R(static_cast<double>(gen() % 1000) / 4).Encode(rec + 31);
  }
  dir_.WriteBytes("CARDTRAN.CRD", bytes);
  TCardTransFile f;
  ASSERT_EQ(f.Init(CardTransFileName(), false), 0);

  TCardTransRec rec = Trans(0, -3);
  f.Insert(rec);
  ByteVec one(TCardTransRec::kSize);
  rec.Encode(one.data());
  // The new record goes behind the last of card 0, at 5000. Nothing else may change, not even card
  // 0's running values: Insert leaves rebalancing to the caller.
  bytes.insert(bytes.begin() + TCardTransRec::kSize * 5000, one.begin(), one.end());
  ASSERT_EQ(dir_.ReadBytes("CARDTRAN.CRD"), bytes);

  f.Rebalance(1);
  Real48 running = R(0);
  // The insert moved card 1 up by one, from 5000..8499 to 5001..8500.
  for (std::size_t k = 5001; k < 8501; ++k) {
    running += Real48::Decode(&bytes[TCardTransRec::kSize * k + 31]);
    running.Encode(&bytes[TCardTransRec::kSize * k + 37]);
  }
  ASSERT_EQ(dir_.ReadBytes("CARDTRAN.CRD"), bytes);
  f.Done();
}

// ---- Fatal failures ----

// Fails the Nth call of one kind with the given errno; every other call goes through.
class FailingOps : public sys::Env {
 public:
  enum Kind { kRead, kWrite };
  FailingOps(Kind kind, int nth, int err) : kind_(kind), nth_(nth), err_(err) {}
  ssize_t PRead(int fd, void* buf, size_t n, off_t off) override {
    // The && stops before ++calls_ for the other kind, so calls are counted for the chosen kind
    // alone. The count goes on after the Nth call, so exactly one call fails.
    if (kind_ == kRead && ++calls_ == nth_) return Fail();
    return Env::PRead(fd, buf, n, off);
  }
  ssize_t PWrite(int fd, const void* buf, size_t n, off_t off) override {
    if (kind_ == kWrite && ++calls_ == nth_) return Fail();
    return Env::PWrite(fd, buf, n, off);
  }

 private:
  // Behaves like a failed system call: -1 with the reason in errno.
  ssize_t Fail() const {
    errno = err_;
    return -1;
  }
  Kind kind_;
  int nth_;
  int err_;
  int calls_ = 0;
};

using RecordFilesDeathTest = RecordFiles;

TEST_F(RecordFilesDeathTest, ReadingAnEmptyFileIsRunTimeError100) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TCheckFile f;
  ASSERT_EQ(f.Init(Path("A.CKB"), true), 0);
  TCheckRec r;
  EXPECT_EXIT(f.Read(0, r), ::testing::ExitedWithCode(100), "Runtime error 100 .*A\\.CKB");
  TCardTransFile t;
  ASSERT_EQ(t.Init(CardTransFileName(), true), 0);
  // Here an empty file is fatal, while TCheckFile::Delete returns quietly. A caller has to check
  // Count first.
  EXPECT_EXIT(t.Delete(0), ::testing::ExitedWithCode(100), "Runtime error 100");
}

TEST_F(RecordFilesDeathTest, InjectedFailuresEndWithTheirCode) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  WriteChecks({Check(1), Check(2), Check(3), Check(4)});
  TCheckFile f;
  ASSERT_EQ(f.Init(Path("A.CKB"), false), 0);
  // The child process gets the failing Env and dies with it, so the parent's Env and its open f
  // stay usable for the next case. A failed write ends with 101, a failed read with 100 and a call
  // on a closed file with 103.
  EXPECT_EXIT(
      {
        FailingOps full(FailingOps::kWrite, 1, ENOSPC);
        sys::SetEnv(&full);
        f.Delete(0);
      },
      ::testing::ExitedWithCode(101), "Runtime error 101 .*A\\.CKB");
  EXPECT_EXIT(
      {
        FailingOps bad(FailingOps::kRead, 1, EIO);
        sys::SetEnv(&bad);
        f.Rebalance(0);
      },
      ::testing::ExitedWithCode(100), "Runtime error 100");
  f.Done();
  EXPECT_EXIT(f.Count(), ::testing::ExitedWithCode(103), "Runtime error 103");
}

TEST_F(RecordFilesDeathTest, RebalanceWithoutTheCardFileIsFatalOnlyWhenACardMustBeRead) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // No card file is written, so the folder has no CREDIT.CRD. Rebalance needs it only once it has
  // found a transaction of the card, as for card 2.
  WriteTrans({Trans(0, 1), Trans(2, 1)});
  TCardTransFile f;
  ASSERT_EQ(f.Init(CardTransFileName(), false), 0);
  f.Rebalance(1);  // no transaction of card 1: the card file is never read
  EXPECT_EQ(sys::FetchIOResult(), 0);
  EXPECT_EXIT(f.Rebalance(2), ::testing::ExitedWithCode(103), "Runtime error 103");
  f.Done();
}

}  // namespace
