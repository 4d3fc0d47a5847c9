/*
 * Checks the sys little-endian readers and writers against patterns whose values are known, so
 * that a wrong byte order, a lost sign or a write past the width shows. The writes share one
 * buffer, each running over bytes the one before left, so their order matters.
 */
#include "sys/little_endian.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One pattern read at every width: least significant byte first, signs from the top byte.
TEST(LittleEndian, ReadsEachWidthLeastSignificantByteFirst) {
  const uint8_t bytes[8] = {0x01, 0x82, 0x03, 0x84, 0x05, 0x86, 0x07, 0x88};
  EXPECT_EQ(sys::Get<uint16_t>(bytes), 0x8201u);
  EXPECT_EQ(sys::Get<int16_t>(bytes), static_cast<int16_t>(0x8201 - 0x10000));
  EXPECT_EQ(sys::Get<uint32_t>(bytes), 0x84038201u);
  EXPECT_EQ(sys::Get<int32_t>(bytes), static_cast<int32_t>(0x84038201ll - 0x100000000ll));
  EXPECT_EQ(sys::Get<uint64_t>(bytes), 0x8807860584038201ull);
  EXPECT_LT(sys::Get<int64_t>(bytes), 0);
  EXPECT_EQ(sys::GetLE(bytes, 6), 0x860584038201ull);
  EXPECT_EQ(sys::GetLE(bytes, 0), 0u);
  // Text buffers read the same: a char above 0x7F is no negative number.
  const std::string text(reinterpret_cast<const char*>(bytes), sizeof bytes);
  EXPECT_EQ(sys::Get<uint64_t>(text.data()), sys::Get<uint64_t>(bytes));
}

TEST(LittleEndian, WritesWhatItReadsAndNothingBeyond) {
  uint8_t out[10] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
  sys::Put<int16_t>(out, -2);
  EXPECT_EQ(out[0], 0xFE);
  EXPECT_EQ(out[1], 0xFF);
  EXPECT_EQ(out[2], 0xEE);
  sys::Put<uint32_t>(out + 1, 0xA1B2C3D4u);
  EXPECT_EQ(sys::Get<uint32_t>(out + 1), 0xA1B2C3D4u);
  EXPECT_EQ(out[1], 0xD4);
  EXPECT_EQ(out[5], 0xEE);
  sys::Put<int64_t>(out + 1, -1234567890123ll);
  EXPECT_EQ(sys::Get<int64_t>(out + 1), -1234567890123ll);
  EXPECT_EQ(out[9], 0xEE);
  // By now out[6] holds a byte of the 64-bit value instead of 0xEE, so it is saved to prove that
  // the six-byte write ends at out[5].
  const uint8_t beyond = out[6];
  sys::PutLE(out, 0x112233445566ull, 6);
  EXPECT_EQ(sys::GetLE(out, 6), 0x112233445566ull);
  EXPECT_EQ(out[6], beyond);

  std::vector<uint8_t> bytes;
  std::string chars;
  // The low three bytes of 0x0102FF are appended as FF 02 01, to a byte vector and to a string
  // alike.
  sys::AppendLE(bytes, 0x0102FF, 3);
  sys::AppendLE(chars, 0x0102FF, 3);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0xFF, 0x02, 0x01}));
  EXPECT_EQ(chars, std::string("\xFF\x02\x01"));
}

}  // namespace
