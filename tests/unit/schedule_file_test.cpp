// The schedules file in a data folder other users can write: what another user planted under
// its name is refused and left as it is; the user's own file keeps what was written, as one
// operation with the registers.
#include "data/schedule_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "common/globals.h"
#include "store/transaction.h"
#include "sys/io_result.h"
#include "tests/support/other_user.h"
#include "tests/support/scratch_dir.h"

namespace {

using tw_test::AsOtherUser;

TScheduleRec Rent() {
  TScheduleRec s;
  s.Checkbook = "HOME.CKB";
  s.TransType = 1;
  s.Description = "RENT";
  s.Amount = Real48::FromDouble(900);
  s.First = {2027, 1, 1};
  return s;
}

class ScheduleFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    savedDataDir_ = DataDir;
    DataDir = books_.Path();
  }
  void TearDown() override { DataDir = savedDataDir_; }
  ScratchDir books_;
  ScratchDir home_;
  std::string savedDataDir_;
};

TEST_F(ScheduleFolder, WrittenSchedulesAreReadBackFromAFileOfTheUsersAlone) {
  TScheduleFile file;
  TScheduleList list = file.Open(books_.Path(), false);
  EXPECT_EQ(list.Code, sys::kFileNotFound);
  EXPECT_TRUE(list.Writable());
  list = file.Open(books_.Path(), true);
  ASSERT_EQ(list.Code, 0);
  {
    store::Transaction op;
    file.Write({Rent(), Rent()});
  }
  file.Close();
  struct stat st {};
  ASSERT_EQ(::stat(books_.File(kSchedulesName).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  list = file.Open(books_.Path(), false);
  EXPECT_EQ(list.Recs, (std::vector<TScheduleRec>{Rent(), Rent()}));
  EXPECT_TRUE(list.Problems.empty());
}

TEST_F(ScheduleFolder, AFileOthersMayWriteIsRefused) {
  books_.WriteBytes(kSchedulesName, {});
  ::chmod(books_.File(kSchedulesName).c_str(), 0666);
  TScheduleFile file;
  EXPECT_EQ(file.Open(books_.Path(), true).Code, sys::kAccessDenied);
}

TEST_F(ScheduleFolder, WhatAnotherUserPlantsIsRefusedAndLeftAsItIs) {
  if (::geteuid() != 0) GTEST_SKIP() << "another user needs root";
  ::chmod(books_.Path().c_str(), 01777);
  const std::string target = home_.File("notes");
  home_.WriteBytes("notes", {'k', 'e', 'e', 'p'});
  const std::string at = books_.File(kSchedulesName);
  ASSERT_EQ(AsOtherUser([&] { return ::symlink(target.c_str(), at.c_str()) == 0 ? 0 : 1; }), 0);
  TScheduleFile file;
  EXPECT_NE(file.Open(books_.Path(), true).Code, 0);
  EXPECT_EQ(home_.ReadBytes("notes"), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
  ASSERT_EQ(::unlink(at.c_str()), 0);
  // A plain file of the other user's under the name: not read, not written.
  ASSERT_EQ(AsOtherUser([&] {
              const int fd = ::open(at.c_str(), O_CREAT | O_WRONLY | O_EXCL, 0644);
              return fd >= 0 && ::close(fd) == 0 ? 0 : 1;
            }),
            0);
  EXPECT_EQ(file.Open(books_.Path(), true).Code, sys::kAccessDenied);
}

}  // namespace
