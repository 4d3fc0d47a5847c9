// ≡ > Keys...: the item after About, a scrolling list that holds every key the menus and
// the status line bind, and F1's notice pointing to it.
#include <gtest/gtest.h>

#include <string>

#include "app/keys_text.h"
#include "tests/support/app_harness.h"
#include "tv/menus/menus.h"
#include "tv/menus/status_line.h"
#include "tv/program/program.h"

namespace tw_test {
namespace {

bool Listed(const std::string& key) {
  for (const TKeyLine& l : KeyLines()) {
    // A line may name several keys: "F6, Shft-F6".
    const std::string& k = l.Key;
    for (std::size_t at = k.find(key); at != std::string::npos; at = k.find(key, at + 1)) {
      const bool startsWord = at == 0 || k[at - 1] == ' ';
      const std::size_t end = at + key.size();
      if (startsWord && (end == k.size() || k[end] == ',')) return true;
    }
  }
  return false;
}

// The key text of the status item "~F1~ Help" is "F1".
std::string StatusKey(const std::string& text) {
  const std::size_t open = text.find('~');
  const std::size_t close = text.find('~', open + 1);
  return open == std::string::npos ? std::string() : text.substr(open + 1, close - open - 1);
}

TEST_F(AppTest, EveryKeyOfTheMenusAndTheStatusLineIsListed) {
  MakeDataDir();
  Script().Key(kbEnter).Then([&] {
    for (TMenuItem* menu = TProgram::MenuBar->Menu->Items.get(); menu; menu = menu->Next.get()) {
      ASSERT_NE(menu->SubMenu, nullptr);
      for (TMenuItem* item = menu->SubMenu->Items.get(); item; item = item->Next.get()) {
        if (!item->Param.empty()) {
          EXPECT_TRUE(Listed(item->Param)) << item->Name;
        }
      }
    }
    for (TStatusItem* item = TProgram::StatusLine->Defs->Items.get(); item;
         item = item->Next.get()) {
      if (!item->Text.empty()) {
        EXPECT_TRUE(Listed(StatusKey(item->Text))) << item->Text;
      }
    }
  });
  Run();
  // The keys no menu shows.
  for (const char* key : {"Ins", "Del", "Home", "End", "Enter", "Ctrl-PgUp", "Ctrl-PgDn",
                          "Mouse wheel", "Ctrl-Z", "F4", "Alt-1 .. Alt-9", "Esc"}) {
    EXPECT_TRUE(Listed(key)) << key;
  }
}

TEST_F(AppTest, KeysFollowsAboutAndItsListScrollsToTheEnd) {
  MakeDataDir();
  const std::vector<std::string> lines = KeyListText();
  // Inside the 72-column box: its frame, bar and margins leave 68; the keys in one column.
  for (const std::string& line : lines) EXPECT_LE(line.size(), 68u) << line;
  for (const TKeyLine& l : KeyLines()) EXPECT_LT(l.Key.size() + 2, kKeyListColumn) << l.Key;
  Script()
      .Key(kbEnter)
      .Key(kbF10)
      .Key(kbEnter)
      .Then([&] {
        const TPoint about = Find("About...");
        const TPoint keys = Find("Keys...");
        ASSERT_GE(about.y, 0) << Dump();
        EXPECT_EQ(keys.y, about.y + 1) << Dump();
      })
      .Key('k')
      .Then([&] {
        EXPECT_TRUE(Shows(lines.front())) << Dump();
        EXPECT_FALSE(Shows(lines.back())) << "the list is longer than the box";
      })
      .Keys({kbPgDn, kbPgDn, kbPgDn, kbPgDn})
      .Then([&] { EXPECT_TRUE(Shows(lines.back())) << Dump(); })
      .Key(kbEsc)
      .Then([&] { EXPECT_FALSE(Shows("Keys")) << Dump(); })
      .Key(kbF1)
      .Then([&] {
        EXPECT_TRUE(Shows("Online Help is currently unavailable in Version 2.0")) << Dump();
        EXPECT_TRUE(Shows("listed under \xF0 > Keys...")) << Dump();
      })
      .Key(kbEnter);
  Run();
}

}  // namespace
}  // namespace tw_test
