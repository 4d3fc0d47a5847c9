// The changes of an operation, kept in memory as runs of bytes, read back, reach the disk
// and are dropped exactly as the same writes and cuts made to a plain image of the file.
#include "store/shared_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "store/transaction.h"
#include "sys/io_result.h"
#include "tests/support/scratch_dir.h"

namespace {

using ByteVec = std::vector<uint8_t>;

class SharedFileChanges : public ::testing::Test {
 protected:
  // One random step on both the file and the model: a write (copied or handed over, at any
  // place up to a little past the end), a cut, or a read compared with the model.
  void Step(store::SharedFile& file, ByteVec& model) {
    const auto size = static_cast<std::size_t>(model.size());
    switch (rng_() % 4) {
      case 0:
      case 1: {
        const std::size_t at = rng_() % (size + 20);
        ByteVec bytes(1 + rng_() % (rng_() % 4 == 0 ? 3000 : 60));
        for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng_());
        if (at > size) model.resize(at, 0);  // a write past the end leaves zeros before it
        if (model.size() < at + bytes.size()) model.resize(at + bytes.size());
        std::copy(bytes.begin(), bytes.end(), model.begin() + static_cast<long>(at));
        const bool handOver = rng_() % 2 == 0;
        ASSERT_TRUE(handOver ? file.Write(static_cast<off_t>(at), std::move(bytes))
                             : file.Write(static_cast<off_t>(at), bytes.data(), bytes.size()));
        break;
      }
      case 2: {
        const std::size_t len = size == 0 ? 0 : rng_() % (size + 1);
        ASSERT_TRUE(file.Truncate(static_cast<off_t>(len)));
        model.resize(std::min(len, size));
        break;
      }
      default: {
        if (size == 0) break;
        const std::size_t at = rng_() % size;
        ByteVec got(1 + rng_() % (size - at));
        ASSERT_TRUE(file.Read(static_cast<off_t>(at), got.data(), got.size()));
        EXPECT_TRUE(std::equal(got.begin(), got.end(), model.begin() + static_cast<long>(at)));
      }
    }
  }

  ScratchDir dir_;
  std::mt19937 rng_{20261214};
};

TEST_F(SharedFileChanges, ReadBackCommitAndRefuseAsAPlainImageWould) {
  ByteVec start(5000);
  for (std::size_t i = 0; i < start.size(); ++i) start[i] = static_cast<uint8_t>(i * 7);
  dir_.WriteBytes("F.CKB", start);
  for (int round = 0; round < 300; ++round) {
    const ByteVec before = dir_.ReadBytes("F.CKB");
    ByteVec model = before;
    const bool refuse = round % 5 == 4;
    {
      int code = -1;
      const auto file = store::SharedFile::Acquire(dir_.File("F.CKB"), false, code);
      ASSERT_EQ(code, sys::kIoOk);
      store::Transaction op;
      const int steps = 1 + static_cast<int>(rng_() % 12);
      for (int s = 0; s < steps; ++s) {
        Step(*file, model);
        ASSERT_EQ(static_cast<std::size_t>(file->Size()), model.size());
      }
      ByteVec whole(model.size());
      ASSERT_TRUE(file->Read(0, whole.data(), whole.size()));
      ASSERT_EQ(whole, model) << "round " << round;
      if (refuse) store::Transaction::Refuse();
    }
    EXPECT_EQ(dir_.ReadBytes("F.CKB"), refuse ? before : model) << "round " << round;
  }
}

// Another program writes the file at the same length (cp over it, a few bytes written in
// place, a copy that keeps an older modification time): it is noticed between operations,
// and an operation that meets it when it commits writes nothing.
TEST(SharedFileOutsideChange, AWriteThatKeepsTheLengthIsNoticed) {
  struct Case {
    const char* name;
    void (*change)(const ScratchDir&, const ByteVec&);
  };
  const std::vector<Case> cases = {
      {"copied over", [](const ScratchDir& d, const ByteVec& b) { d.WriteBytes("F.CKB", b); }},
      {"written in place",
       [](const ScratchDir& d, const ByteVec& b) {
         const int fd = ::open(d.File("F.CKB").c_str(), O_WRONLY);
         ASSERT_GE(fd, 0);
         EXPECT_EQ(::pwrite(fd, b.data() + 100, 4, 100), 4);
         ::close(fd);
       }},
      {"copied keeping an old time",
       [](const ScratchDir& d, const ByteVec& b) {
         d.WriteBytes("F.CKB", b);
         const timespec old[2] = {{1000, 0}, {1000, 0}};
         EXPECT_EQ(::utimensat(AT_FDCWD, d.File("F.CKB").c_str(), old, 0), 0);
       }},
  };
  store::Transaction::TakeGivenUp();  // one an earlier test left untold
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const ByteVec mine(440, 'a');
    const ByteVec theirs(440, 'b');
    dir.WriteBytes("F.CKB", mine);
    int code = -1;
    const auto file = store::SharedFile::Acquire(dir.File("F.CKB"), false, code);
    ASSERT_EQ(code, sys::kIoOk);
    EXPECT_FALSE(file->ChangedOutside());
    {
      store::Transaction op;
      ASSERT_TRUE(file->Write(0, theirs.data(), 1));
    }
    EXPECT_FALSE(file->ChangedOutside()) << "its own write";
    EXPECT_FALSE(store::Transaction::GivenUp());

    c.change(dir, theirs);
    EXPECT_TRUE(file->ChangedOutside());
    ASSERT_EQ(file->Reload(), sys::kIoOk);
    EXPECT_FALSE(file->ChangedOutside());
    uint8_t first = 0;
    ASSERT_TRUE(file->Read(0, &first, 1));
    EXPECT_EQ(first, 'b') << "read again";

    // Met by an operation on its way to the disk.
    const ByteVec before = dir.ReadBytes("F.CKB");
    ByteVec again = before;
    again[200] ^= 1;
    {
      store::Transaction op;
      const uint8_t next[] = "changed";
      ASSERT_TRUE(file->Write(300, next, sizeof next));
      c.change(dir, again);
    }
    EXPECT_TRUE(store::Transaction::GivenUp());
    EXPECT_TRUE(store::Transaction::TakeGivenUp());
    EXPECT_FALSE(store::Transaction::TakeGivenUp()) << "told once";
    EXPECT_EQ(dir.ReadBytes("F.CKB")[300], again[300]) << "nothing written";
    EXPECT_TRUE(file->ChangedOutside()) << "still to be read again";
  }
}

}  // namespace
