// UTF-8 text (paths) in screen cells: wide characters take two cells, are never cut in half,
// and a half left alone by what is drawn over it becomes a blank before a terminal sees it.
#include "tv/core/wide_cells.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "tv/drivers/headless_driver.h"

namespace {

// The cells of a buffer as text: CP437 bytes as themselves, "<U+hex>" for a character cell,
// "~" for the right half of a wide one.
std::string Cells(const TScreenCell* cells, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    if (cells[i].Code == 0) {
      out += static_cast<char>(cells[i].Char);
    } else if (cells[i].Code == kWideTail) {
      out += '~';
    } else {
      char hex[16];
      std::snprintf(hex, sizeof hex, "<%X>", static_cast<unsigned>(cells[i].Code));
      out += hex;
    }
  }
  return out;
}

TEST(WideCellsTest, Utf8TextBecomesCells) {
  struct Case {
    const char* name;
    std::string text;
    int maxCells;
    std::string cells;  // of the first 8
    int used;
    int textCells;  // all of the text
  };
  const Case cases[] = {
      {"ascii", "ab", 8, "ab......", 2, 2},
      {"CP437 letters stay bytes", "\xC3\xA9", 8, "\x82.......", 1, 1},  // é
      {"wide takes two cells", "a\xE5\xAE\xB6z", 8, "a<5BB6>~z....", 4, 4},
      {"four-byte wide", "\xF0\xA0\x80\x80", 8, "<20000>~......", 2, 2},
      {"narrow outside CP437", "\xC5\x81", 8, "<141>.......", 1, 1},  // Ł
      {"wide never cut in half", "ab\xE5\xAE\xB6", 3, "ab......", 2, 4},
      {"combining mark is '?'", "e\xCC\x81", 8, "e?......", 2, 2},
      {"malformed byte is '?'", "a\xFF", 8, "a?......", 2, 2},
      {"control is '?'", "\xC2\x85", 8, "?.......", 1, 1},
  };
  for (const Case& c : cases) {
    TDrawBuffer b;
    b.MoveChar(0, '.', 0x07, 8);
    EXPECT_EQ(b.MoveUtf8(0, c.text, 0x1F, c.maxCells), c.used) << c.name;
    EXPECT_EQ(Cells(b.Data(), 8), c.cells) << c.name;
    EXPECT_EQ(Utf8Cells(c.text), c.textCells) << c.name;
  }
}

TEST(WideCellsTest, ASingleCharacterCellIsResetByByteWriters) {
  TDrawBuffer b;
  b.MoveUtf8(0, "\xE5\xAE\xB6\xE5\xAE\xB6\xE5\xAE\xB6", 0x07, 6);
  b.MoveStr(0, "x", 0);
  b.MoveChar(2, 'y', 0, 1);
  b.PutChar(4, 'z');
  EXPECT_EQ(Cells(b.Data(), 6), "x~y~z~");
}

TEST(WideCellsTest, TheEndOfAPathIsCutByCells) {
  const std::string path = "/a/\xE5\xAE\xB6\xE8\xA8\x88/b";  // /a/家計/b
  EXPECT_EQ(Utf8TailCells(path, 100), path);
  EXPECT_EQ(Utf8TailCells(path, 2), "/b");
  EXPECT_EQ(Utf8TailCells(path, 3), "/b") << "a wide character is taken whole or not at all";
  EXPECT_EQ(Utf8TailCells(path, 4), "\xE8\xA8\x88/b");
  EXPECT_EQ(Utf8TailCells("a\xFF", 1), "\xFF");
}

TEST(WideCellsTest, HalvesLeftAloneAreBlanked) {
  const std::string wide = "\xE5\xAE\xB6";  // 家
  struct Case {
    const char* name;
    int at;      // where the wide character goes in a row of 6
    int overAt;  // where an 'x' is drawn over it afterwards; -1 for none
    std::string cells;
  };
  const Case cases[] = {
      {"whole pair kept", 2, -1, "..<5BB6>~.."},
      {"at the last column", 5, -1, "..... "},
      {"left half drawn over", 2, 2, "..x .."},
      {"right half drawn over", 2, 3, ".. x.."},
  };
  for (const Case& c : cases) {
    TDrawBuffer b;
    b.MoveChar(0, '.', 0x07, 6);
    b.MoveUtf8(c.at, wide, 0x07, 2);
    if (c.at == 5) {
      // The buffer's own writer refuses the half; a view clipped at the column leaves it.
      EXPECT_EQ(b.MoveUtf8(c.at, wide, 0x07, 1), 0);
      b.Data()[5] = {'?', 0x07, 0x5BB6};
    }
    if (c.overAt >= 0) b.PutChar(c.overAt, 'x');
    MendWideCells(b.Data(), 6);
    EXPECT_EQ(Cells(b.Data(), 6), c.cells) << c.name;
  }
}

TEST(WideCellsTest, TheHeadlessScreenReadsBackAsText) {
  THeadlessDriver driver(6, 1);
  TScreenBuffer screen;
  screen.Resize(6, 1);
  TDrawBuffer b;
  b.MoveChar(0, ' ', 0x07, 6);
  const int used = b.MoveUtf8(0, "a\xE5\xAE\xB6\xE8\xA8\x88", 0x07, 6);  // a家計
  ASSERT_EQ(used, 5);
  b.MoveStr(5, "\x82", 0x07);  // é, a CP437 byte
  std::copy_n(b.Data(), 6, &screen.At(0, 0));
  driver.Flush(screen);
  EXPECT_EQ(driver.RowUtf8(0), "a\xE5\xAE\xB6\xE8\xA8\x88\xC3\xA9");
  EXPECT_EQ(driver.RowText(0), "a????\x82") << "byte readers see '?'";

  screen.At(3, 0) = {'x', 0x07};  // over the left half of 計
  driver.Flush(screen);
  EXPECT_EQ(driver.RowUtf8(0), "a\xE5\xAE\xB6x \xC3\xA9");
}

}  // namespace
