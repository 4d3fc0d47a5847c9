/*
 * Checks how bytes from a terminal turn into key codes and mouse events, one layer at a time. A
 * shared table of sequences goes first through whole-sequence decoding, then through the function
 * that cuts one token off the front of a buffer. Streams follow: Split walks a fixed buffer with a
 * timed-out flag, while TypedApart drives a stateful decoder that also weighs where one read ended
 * and how much time passed. Mouse reports are checked as raw numbers first and then as events from
 * a tracker that remembers earlier reports, so the order of calls in those tests matters. Time is
 * a plain millisecond number handed in, so the tests do not wait on a real clock.
 */
#include "tv/terminal/terminal_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tv/core/event.h"
#include "tv/terminal/input_decoder.h"
#include "tv/terminal/terminal_mouse.h"

namespace {

struct KeyCase {
  // Used only in the failure message; it does not affect the decoding.
  const char* where;  // which terminals send it
  // A view built from a literal ends at the first NUL, so the case for the zero byte gives its
  // length explicitly.
  std::string_view bytes;
  uint16_t key;
};

// Both table tests below read this, so a new row must decode to its key and also form exactly one
// token. Some literals are split because a hex escape takes every hex digit after it: "\x1b"
// followed directly by 1, 5, 9 or b would be read as one larger number. In the xterm rows the
// number after the semicolon is 1 plus Shift 1, Alt 2, Ctrl 4, so 5 is Ctrl and 6 is Ctrl+Shift,
// which must give the plain Ctrl key.
const KeyCase kKeyCases[] = {
    // Function keys, plain.
    {"xterm/tmux/screen", "\x1bOP", kbF1},
    {"xterm/tmux/screen", "\x1bOQ", kbF2},
    {"xterm/tmux/screen", "\x1bOR", kbF3},
    {"xterm/tmux/screen", "\x1bOS", kbF4},
    {"all", "\x1b[15~", kbF5},
    {"all", "\x1b[17~", kbF6},
    {"all", "\x1b[18~", kbF7},
    {"all", "\x1b[19~", kbF8},
    {"all", "\x1b[20~", kbF9},
    {"all", "\x1b[21~", kbF10},
    {"linux", "\x1b[[A", kbF1},
    {"linux", "\x1b[[C", kbF3},
    {"linux", "\x1b[[E", kbF5},
    {"rxvt", "\x1b[11~", kbF1},
    {"rxvt", "\x1b[14~", kbF4},
    // With Shift.
    {"xterm", "\x1b[1;2P", kbShiftF1},
    {"xterm", "\x1b[17;2~", kbShiftF6},
    {"xterm", "\x1b[18;2~", kbShiftF7},
    {"xterm", "\x1b[19;2~", kbShiftF8},
    {"xterm, old", "\x1bO2R", kbShiftF3},
    {"linux/rxvt", "\x1b[25~", kbShiftF3},
    {"linux/rxvt", "\x1b[29~", kbShiftF6},
    {"linux/rxvt", "\x1b[31~", kbShiftF7},
    {"linux/rxvt", "\x1b[32~", kbShiftF8},
    {"linux/rxvt", "\x1b[34~", kbShiftF10},
    // With Ctrl.
    {"xterm", "\x1b[1;5Q", kbCtrlF2},
    {"xterm", "\x1b[1;5R", kbCtrlF3},
    {"xterm", "\x1b[15;5~", kbCtrlF5},
    {"xterm", "\x1b[18;5~", kbCtrlF7},
    {"xterm, Ctrl+Shift", "\x1b[18;6~", kbCtrlF7},
    {"rxvt", "\x1b[12^", kbCtrlF2},
    {"rxvt", "\x1b[18^", kbCtrlF7},
    // With Alt.
    {"xterm", "\x1b[1;3R", kbAltF3},
    {"xterm", "\x1b[1;3P", kbAltF1},
    {"xterm", "\x1b[21;3~", kbAltF10},
    {"rxvt", "\x1b\x1b[13~", kbAltF3},
    {"Alt as ESC", "\x1b\x1bOR", kbAltF3},
    {"linux", "\x1b\x1b[[C", kbAltF3},
    {"xterm", "\x1b[23~", kbF11},
    {"xterm", "\x1b[24;2~", 0x8800},
    // Cursor keys, in normal and application mode.
    {"xterm", "\x1b[A", kbUp},
    {"xterm", "\x1bOB", kbDown},
    {"linux", "\x1b[D", kbLeft},
    {"xterm", "\x1bOC", kbRight},
    {"xterm", "\x1b[1;2A", kbShiftUp},
    {"xterm", "\x1b[1;2B", kbShiftDown},
    {"xterm", "\x1b[1;2D", kbShiftLeft},
    {"xterm", "\x1b[1;2C", kbShiftRight},
    {"xterm", "\x1b[1;5D", kbCtrlLeft},
    {"xterm", "\x1b[1;5C", kbCtrlRight},
    {"rxvt", "\x1b[a", kbShiftUp},
    {"rxvt", "\x1bOd", kbCtrlLeft},
    {"rxvt", "\x1bOc", kbCtrlRight},
    // Home, End, PgUp, PgDn, Ins, Del.
    {"xterm", "\x1bOH", kbHome},
    {"xterm", "\x1b[H", kbHome},
    {"xterm", "\x1bOF", kbEnd},
    {"xterm", "\x1b[F", kbEnd},
    {"tmux/screen/linux", "\x1b[1~", kbHome},
    {"tmux/screen/linux", "\x1b[4~", kbEnd},
    {"rxvt", "\x1b[7~", kbHome},
    {"rxvt", "\x1b[8~", kbEnd},
    {"xterm", "\x1b[1;5H", kbCtrlHome},
    {"xterm", "\x1b[1;5F", kbCtrlEnd},
    {"all", "\x1b[5~", kbPgUp},
    {"all", "\x1b[6~", kbPgDn},
    {"xterm", "\x1b[5;5~", kbCtrlPgUp},
    {"xterm", "\x1b[6;5~", kbCtrlPgDn},
    {"rxvt", "\x1b[5^", kbCtrlPgUp},
    {"all", "\x1b[2~", kbIns},
    {"all", "\x1b[3~", kbDel},
    // Alt with a character.
    {"ESC prefix", "\x1bx", kbAltX},
    {"ESC prefix, Shift", "\x1bX", kbAltX},
    {"ESC prefix", "\x1b ", kbAltSpace},
    {"ESC prefix",
     "\x1b"
     "1",
     kbAlt1},
    {"ESC prefix",
     "\x1b"
     "5",
     kbAlt5},
    {"ESC prefix",
     "\x1b"
     "9",
     kbAlt9},
    {"ESC prefix",
     "\x1b"
     "b",
     kbAltB},
    {"eighth bit", "\xf8", kbAltX},
    {"eighth bit", "\xa0", kbAltSpace},
    {"eighth bit", "\xb3", kbAlt3},
    {"modifyOtherKeys", "\x1b[27;3;120~", kbAltX},
    {"CSI u", "\x1b[32;3u", kbAltSpace},
    {"CSI u", "\x1b[97;5u", kbCtrlA},
    // Editing and control keys.
    {"all", "\x1b", kbEsc},
    {"all", "\r", kbEnter},
    {"Ctrl-J", "\n", kbCtrlEnter},
    {"all", "\t", kbTab},
    {"xterm", "\x1b[Z", kbShiftTab},
    {"linux", "\x1b\t", kbShiftTab},
    {"all", "\x7f", kbBack},
    {"some", "\x08", kbBack},
    {"xterm/tmux/linux, Alt as ESC", "\x1b\x7f", kbAltBack},
    {"some, Alt as ESC", "\x1b\x08", kbAltBack},
    {"modifyOtherKeys", "\x1b[27;3;127~", kbAltBack},
    {"CSI u", "\x1b[127;3u", kbAltBack},
    {"all", "\x01", kbCtrlA},
    {"keypad, application mode", "\x1bOM", kbEnter},
    {"keypad, application mode", "\x1bOk", CharKey('+')},
    // Typed characters.
    {"all", "a", CharKey('a')},
    {"all", "~", CharKey('~')},
    {"UTF-8", "é", 0x0082},
    {"UTF-8", "ñ", 0x00A4},
    {"UTF-8", "£", 0x009C},
    {"UTF-8", "░", 0x00B0},
    // Refused: outside the code page, or a glyph whose byte is a control key.
    {"UTF-8", "€", kbNoKey},
    {"UTF-8", "😀", kbNoKey},
    {"UTF-8", "☺", kbNoKey},
    // Nothing the framework knows.
    {"all", "\x1b[99~", kbNoKey},
    {"keypad 5", "\x1b[E", kbNoKey},
    {"focus report", "\x1b[I", kbNoKey},
    {"Alt + non-ASCII", "\x1b\xc3\xa9", kbNoKey},
    {"all", std::string_view("\0", 1), kbNoKey},
};

TEST(TerminalKeys, SequencesDecodeToFrameworkKeys) {
  for (const KeyCase& c : kKeyCases) {
    // PrintToString escapes the control bytes; printed raw, a failing sequence would act on the
    // terminal showing the report.
    EXPECT_EQ(DecodeKeySequence(c.bytes), c.key)
        << c.where << ": " << testing::PrintToString(std::string(c.bytes));
  }
}

TEST(TerminalKeys, EveryKeyCaseIsOneWholeToken) {
  for (const KeyCase& c : kKeyCases) {
    // Timed out, because a lone ESC would otherwise be reported as incomplete and have no key yet.
    const TInputToken t = NextInputToken(c.bytes, /*timedOut=*/true);
    // This holds for refused input too: if "\x1b[99~" were consumed only in part, its tail would
    // come out as typed characters.
    EXPECT_EQ(t.length, c.bytes.size())
        << c.where << ": " << testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(t.key, c.key) << testing::PrintToString(std::string(c.bytes));
  }
}

// What a stream of bytes becomes; "…" when the rest waits for more bytes.
std::vector<uint16_t> Split(std::string_view bytes, bool timedOut, bool* waiting = nullptr) {
  std::vector<uint16_t> keys;
  // Cleared first, so an early end of the loop is the only thing that sets it.
  if (waiting) *waiting = false;
  while (!bytes.empty()) {
    const TInputToken t = NextInputToken(bytes, timedOut);
    // The unfinished tail stays unread: "\x1b[1;5" without a timeout gives no keys and waiting
    // set.
    if (t.kind == TInputToken::kIncomplete) {
      if (waiting) *waiting = true;
      break;
    }
    // The loop advances by the token's length alone, so each token has to take at least one byte.
    EXPECT_GT(t.length, 0u);
    // Tokens of other kinds are consumed without an entry, which is how a torn sequence or a
    // refused character shows up as nothing in the list.
    if (t.kind == TInputToken::kKey) keys.push_back(t.key);
    if (t.kind == TInputToken::kMouse) keys.push_back(0xFFFF);
    bytes.remove_prefix(t.length);
  }
  return keys;
}

TEST(TerminalKeys, SplittingAStream) {
  struct Case {
    std::string_view bytes;
    bool timedOut;
    std::vector<uint16_t> keys;
    bool waiting;
  };
  // Must equal the value Split pushes for a mouse token.
  const uint16_t kMouse = 0xFFFF;
  // The byte 0xE1 shows why timing matters: it may begin a three-byte UTF-8 character or be 'a'
  // (0x61) with the eighth bit set. It turns into Alt-A on a timeout, or at once when 'q' follows,
  // since 'q' cannot continue a UTF-8 character. A report with a zero coordinate is complete but
  // invalid, so it leaves neither a key nor a wait.
  const Case cases[] = {
      // Esc waits a moment in case a sequence follows, then is the Esc key.
      {"\x1b", false, {}, true},
      {"\x1b", true, {kbEsc}, false},
      {"\x1b\x1b", true, {kbEsc, kbEsc}, false},
      {"\x1bO", true, {kbAltO}, false},
      {"\x1b[1;5", false, {}, true},
      {"\x1b[1;5", true, {}, false},  // a torn sequence is dropped, not typed
      {"\x1bOP\x1b[A\r", false, {kbF1, kbUp, kbEnter}, false},
      {"\x1bxq", false, {kbAltX, CharKey('q')}, false},
      {"\x1b[1\x1b[B", false, {kbDown}, false},  // cut short by the next sequence
      {"\xc3", false, {}, true},
      {"\xc3\xa9x", false, {0x0082, CharKey('x')}, false},
      {"\xe2\x82\xac"
       "a",
       false,
       {CharKey('a')},
       false},                          // € refused
      {"\xe1", true, {kbAltA}, false},  // eighth-bit Alt after all
      {"\xe1q", false, {kbAltA, CharKey('q')}, false},
      {"\x1b[M", false, {}, true},
      {"\x1b[M !!x", false, {kMouse, CharKey('x')}, false},
      {"\x1b[<0;10;5M\x1b[<0;10;5m", false, {kMouse, kMouse}, false},
      {"\x1b[<0;10", false, {}, true},
      {"\x1b[<0;0;5M", false, {}, false},  // coordinates start at 1
  };
  for (const Case& c : cases) {
    bool waiting = false;
    EXPECT_EQ(Split(c.bytes, c.timedOut, &waiting), c.keys)
        << testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(waiting, c.waiting) << testing::PrintToString(std::string(c.bytes));
  }
}

// PC codes of Alt with a cursor key, and a stand-in for a mouse report in lists of keys.
constexpr uint16_t kKbAltUp = 0x9800, kKbAltDown = 0xA000, kKbAltHome = 0x9700;
constexpr uint16_t kMouseReport = 0xFFFF;

// Two keys typed one after the other, `delayMs` apart (0: both in one read, as when the
// program was busy), and what the decoder makes of them, waking as the driver does.
std::vector<uint16_t> TypedApart(std::string_view first, std::string_view second, int delayMs) {
  TInputDecoder decoder;
  std::vector<uint16_t> keys;
  // Drains everything the decoder will give at time `now`; one wake can yield several tokens.
  auto take = [&](int64_t now) {
    TInputToken t;
    while (decoder.Next(now, t)) {
      if (t.kind == TInputToken::kKey) keys.push_back(t.key);
      if (t.kind == TInputToken::kMouse) keys.push_back(kMouseReport);
    }
  };
  // One Feed call stands for one read. The decoder treats bytes that came together differently
  // from bytes that came apart, so two calls at the same time would not test the same thing.
  if (delayMs == 0) {
    decoder.Feed(std::string(first) + std::string(second), 0);
  } else {
    decoder.Feed(first, 0);
    // Serves each deadline that falls before the second key. It is asked for again after every
    // wake, since handling one may set another; a negative value means none is pending. A deadline
    // exactly at delayMs is left out, so the second key's bytes get in first.
    for (int64_t at = decoder.DeadlineMs(); at >= 0 && at < delayMs; at = decoder.DeadlineMs())
      take(at);
    // A last look just before the second key arrives, whether or not a deadline asked for it.
    take(delayMs - 1);
    decoder.Feed(second, delayMs);
  }
  take(delayMs);
  // Lets what is still held run out, such as a final lone ESC that becomes the Esc key only once
  // its wait is over.
  for (int64_t at = decoder.DeadlineMs(); at >= 0; at = decoder.DeadlineMs()) take(at);
  // Long after the last deadline, so that a key given out late would appear as an extra entry and
  // fail the comparison.
  take(delayMs + 10000);
  return keys;
}

TEST(TerminalKeys, EscAndTheKeyAfterItArriveAsTyped) {
  struct Case {
    const char* what;
    std::string_view second;
    std::vector<uint16_t> together;  // both in one read
    std::vector<uint16_t> apart;     // the second read after a pause of any length
  };
  // Where the two lists differ, the ESC in front has merged with the sequence in the same read:
  // ESC ESC [ A is Alt-Up. With Ctrl-F7 the Ctrl key wins, and with a mouse report the extra ESC
  // disappears. Alt-X and Alt-1 do not merge, because a second ESC followed by a plain character
  // is a key of its own.
  const Case cases[] = {
      {"Alt-X as ESC x", "\x1bx", {kbEsc, kbAltX}, {kbEsc, kbAltX}},
      {"Alt-X as the eighth bit", "\xf8", {kbEsc, kbAltX}, {kbEsc, kbAltX}},
      {"Alt-1",
       "\x1b"
       "1",
       {kbEsc, kbAlt1},
       {kbEsc, kbAlt1}},
      {"Esc", "\x1b", {kbEsc, kbEsc}, {kbEsc, kbEsc}},
      // In one read ESC ESC [ is how rxvt and the linux console send Alt with a key; bytes
      // that came apart are two keys.
      {"an arrow", "\x1b[A", {kKbAltUp}, {kbEsc, kbUp}},
      {"an arrow, application mode", "\x1bOB", {kKbAltDown}, {kbEsc, kbDown}},
      {"F1", "\x1bOP", {kbAltF1}, {kbEsc, kbF1}},
      {"F7", "\x1b[18~", {kbAltF7}, {kbEsc, kbF7}},
      {"Ctrl-F7", "\x1b[18;5~", {kbCtrlF7}, {kbEsc, kbCtrlF7}},
      {"Home", "\x1b[1~", {kKbAltHome}, {kbEsc, kbHome}},
      {"a mouse click", "\x1b[<0;10;5M", {kMouseReport}, {kbEsc, kMouseReport}},
  };
  for (const Case& c : cases) {
    // The short delays matter as much as the long ones: even 1 ms apart, a second read that starts
    // with ESC must not join the first.
    for (int delayMs : {0, 1, 5, 24, 25, 26, 150, 400, 1000, 5000}) {
      const std::vector<uint16_t> got = TypedApart("\x1b", c.second, delayMs);
      EXPECT_EQ(got, delayMs == 0 ? c.together : c.apart)
          << c.what << " after " << delayMs << " ms";
    }
  }
}

TEST(TerminalKeys, SequencesCutByASlowLinkAreJoined) {
  struct Case {
    std::string_view first, second;
    int delayMs;
    std::vector<uint16_t> keys;
  };
  // Two different waits show here. A lone ESC is given up somewhere between 10 and 30 ms, while an
  // unfinished sequence such as "\x1b[18" must still be held after 100 ms. The torn "\x1b[1;5"
  // ends the same way at both delays: after 10 ms the next ESC cuts it short, and by 1000 ms its
  // own wait has run out.
  const Case cases[] = {
      {"\x1b[", "A", 10, {kbUp}},
      {"\x1b[18", "~", 100, {kbF7}},
      {"\x1bO", "P", 100, {kbF1}},
      {"\xc3", "\xa9", 10, {0x0082}},
      {"\x1b", "x", 10, {kbAltX}},  // within the Esc key's moment: still Alt-X
      // Past it, Esc is the Esc key and the letter a letter.
      {"\x1b", "x", 30, {kbEsc, CharKey('x')}},
      {"\x1b", "x", 1000, {kbEsc, CharKey('x')}},
      // A torn sequence is dropped, not typed; the next key is whole.
      {"\x1b[1;5", "\x1b[B", 10, {kbDown}},
      {"\x1b[1;5", "\x1b[B", 1000, {kbDown}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TypedApart(c.first, c.second, c.delayMs), c.keys)
        << testing::PrintToString(std::string(c.first)) << " then "
        << testing::PrintToString(std::string(c.second)) << " after " << c.delayMs << " ms";
  }
}

TEST(TerminalKeys, MouseReportsInBothEncodings) {
  struct Case {
    std::string_view bytes;
    int code;
    bool release;
    int x, y;
  };
  // Reports count from 1 and the results from 0, so 10;5 becomes 9,4. In the "<" form a final M is
  // a press and m a release. In the X10 form each value is a byte with 32 added: "#+%" is 35, 43,
  // 37, which gives code 3, column 11 and row 5, so x is 10 and y is 4. Code 3 there means a
  // release.
  const Case cases[] = {
      {"\x1b[<0;10;5M", 0, false, 9, 4},
      {"\x1b[<2;300;60m", 2, true, 299, 59},  // wider than X10 can tell
      {"\x1b[<32;11;5M", 32, false, 10, 4},
      {"\x1b[<65;1;1M", 65, false, 0, 0},
      {"\x1b[M !!", 0, false, 0, 0},
      {"\x1b[M#+%", 3, true, 10, 4},
  };
  for (const Case& c : cases) {
    // Not timed out: a complete report must be recognised without waiting for more.
    const TInputToken t = NextInputToken(c.bytes, false);
    // Fatal, because the mouse fields checked below mean something only for a mouse token.
    ASSERT_EQ(t.kind, TInputToken::kMouse) << testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(t.length, c.bytes.size());
    EXPECT_EQ(t.mouse.code, c.code);
    EXPECT_EQ(t.mouse.release, c.release);
    EXPECT_EQ(t.mouse.x, c.x);
    EXPECT_EQ(t.mouse.y, c.y);
  }
}

TEST(TerminalKeys, TerminfoSequencesComeFirstAndWaitForTheirRest) {
  TKeySequenceTable table;
  table.Add("\x1b[Y", kbF5);  // a terminal with its own idea of F5
  // The trailing z belongs to the next token, so the length checked below is 3 and not 4.
  EXPECT_EQ(table.Next("\x1b[Yz", false).key, kbF5);
  EXPECT_EQ(table.Next("\x1b[Yz", false).length, 3u);
  // ESC alone is the beginning of the added sequence, so it has to wait; only the timeout turns it
  // into the Esc key.
  EXPECT_EQ(table.Next("\x1b", false).kind, TInputToken::kIncomplete);
  EXPECT_EQ(table.Next("\x1b", true).key, kbEsc);
  // A sequence that was not added still decodes by the built-in rules.
  EXPECT_EQ(table.Next("\x1b[A", false).key, kbUp);
}

// Mouse reports as the framework's events.
class MouseTrackerTest : public testing::Test {
 protected:
  // Passes one report at time `ms` on an 80 by 25 screen and returns the event. Whether the report
  // produced an event at all is left in `ok`, which the next call overwrites.
  TEvent Feed(int code, bool release, int x, int y, int64_t ms) {
    TEvent e;
    TMouseReport r{code, release, x, y};
    ok = tracker.Translate(r, ms, {80, 25}, e);
    return e;
  }
  // The test framework builds a new fixture for each test, so no held button or earlier click
  // carries over.
  TMouseTracker tracker;
  bool ok = false;
};

TEST_F(MouseTrackerTest, ClickDragAndRelease) {
  TEvent e = Feed(0, false, 5, 3, 1000);
  EXPECT_EQ(e.What, evMouseDown);
  EXPECT_EQ(e.Mouse.Buttons, mbLeftButton);
  EXPECT_EQ(e.Mouse.Where, (TPoint{5, 3}));
  EXPECT_FALSE(e.Mouse.Double);
  // Code 32 is the motion flag added to button 0: a drag with the left button.
  e = Feed(32, false, 7, 4, 1010);
  EXPECT_EQ(e.What, evMouseMove);
  EXPECT_EQ(e.Mouse.Buttons, mbLeftButton);
  EXPECT_EQ(e.Mouse.Where, (TPoint{7, 4}));
  // Positions are clamped to the screen: 200,90 becomes 79,24, the last cell of 80 by 25.
  e = Feed(0, true, 200, 90, 1020);  // released beyond the screen
  EXPECT_EQ(e.What, evMouseUp);
  EXPECT_EQ(e.Mouse.Buttons, mbLeftButton);
  EXPECT_EQ(e.Mouse.Where, (TPoint{79, 24}));
  Feed(0, true, 7, 4, 1030);  // a second release means nothing
  EXPECT_FALSE(ok);
}

TEST_F(MouseTrackerTest, DoubleClickNeedsTheSamePlaceAndLittleTime) {
  Feed(0, false, 5, 3, 1000);
  Feed(0, true, 5, 3, 1050);
  EXPECT_TRUE(Feed(0, false, 5, 3, 1200).Mouse.Double);
  Feed(0, true, 5, 3, 1250);
  // Only 100 ms after the last press and in the same place, yet not double: a double click uses up
  // both of its presses.
  EXPECT_FALSE(Feed(0, false, 5, 3, 1300).Mouse.Double);  // a third click starts anew
  Feed(0, true, 5, 3, 1350);
  EXPECT_FALSE(Feed(0, false, 6, 3, 1400).Mouse.Double);  // elsewhere
  Feed(0, true, 6, 3, 1450);
  // Same cell and button as the press at 1400, so the 600 ms gap alone decides.
  EXPECT_FALSE(Feed(0, false, 6, 3, 2000).Mouse.Double);  // too late
  Feed(0, true, 6, 3, 2050);
  // Same cell and only 100 ms later, so the change from left to right button alone decides.
  EXPECT_FALSE(Feed(2, false, 6, 3, 2100).Mouse.Double);  // another button
}

TEST_F(MouseTrackerTest, WheelRightButtonAndX10Release) {
  TEvent e = Feed(64, false, 10, 10, 0);
  EXPECT_EQ(e.What, evMouseWheel);
  EXPECT_EQ(e.Mouse.Wheel, -1);
  EXPECT_EQ(Feed(65, false, 10, 10, 0).Mouse.Wheel, 1);
  Feed(1, false, 1, 1, 0);  // middle button: nothing
  EXPECT_FALSE(ok);
  e = Feed(2, false, 1, 1, 0);
  EXPECT_EQ(e.Mouse.Buttons, mbRightButton);
  // Code 3 does not say which button was released, so the tracker has to remember that the right
  // one was down.
  e = Feed(3, true, 1, 1, 10);  // X10: "a button went up"
  EXPECT_EQ(e.What, evMouseUp);
  EXPECT_EQ(e.Mouse.Buttons, mbRightButton);
}

TEST_F(MouseTrackerTest, AutoRepeatWhileHeld) {
  TEvent e;
  EXPECT_EQ(tracker.NextAutoMs(), -1);
  Feed(0, false, 4, 4, 1000);
  // One millisecond before the initial delay is over nothing may be sent; the next line checks
  // that the delay itself is enough.
  EXPECT_FALSE(tracker.Auto(1000 + TMouseTracker::kAutoDelayMs - 1, e));
  ASSERT_TRUE(tracker.Auto(1000 + TMouseTracker::kAutoDelayMs, e));
  EXPECT_EQ(e.What, evMouseAuto);
  EXPECT_EQ(e.Mouse.Where, (TPoint{4, 4}));
  // After the first automatic event the next one is due a repeat interval later, not another
  // initial delay.
  EXPECT_EQ(tracker.NextAutoMs(),
            1000 + TMouseTracker::kAutoDelayMs + TMouseTracker::kAutoRepeatMs);
  // The release cancels the repeat: no time is due any more, and even a much later poll gives no
  // event.
  Feed(0, true, 4, 4, 1500);
  EXPECT_EQ(tracker.NextAutoMs(), -1);
  EXPECT_FALSE(tracker.Auto(5000, e));
}

}  // namespace
