#pragma once
// Events, key codes and the framework's command numbers.
#include <cstdint>

#include "tv/core/geometry.h"

// Event classes (TEvent::What).
enum : uint16_t {
  evNothing = 0x0000,
  evMouseDown = 0x0001,
  evMouseUp = 0x0002,
  evMouseMove = 0x0004,
  evMouseAuto = 0x0008,
  evKeyDown = 0x0010,
  evMouseWheel = 0x0020,
  evCommand = 0x0100,
  evBroadcast = 0x0200,
  evMouse = evMouseDown | evMouseUp | evMouseMove | evMouseAuto | evMouseWheel,
  evKeyboard = evKeyDown,
  evMessage = 0xFF00,
  // Screen size changed: handled by the program, never routed to views.
  evScreenResize = 0x0400,
};

// Mouse buttons.
enum : uint8_t { mbLeftButton = 0x01, mbRightButton = 0x02 };

struct TEvent {
  uint16_t What = evNothing;
  struct {
    uint8_t Buttons = 0;
    bool Double = false;
    TPoint Where;   // screen coordinates
    int Wheel = 0;  // evMouseWheel: +1 down (towards the user), -1 up
  } Mouse;
  struct {
    // Scan code in the high byte, character (CP437) in the low byte.
    uint16_t KeyCode = 0;
    uint8_t CharCode() const { return static_cast<uint8_t>(KeyCode & 0xFF); }
  } KeyDown;
  struct {
    uint16_t Command = 0;
    void* InfoPtr = nullptr;
    int32_t InfoInt = 0;
  } Message;
};

// Key codes of the PC keyboard as the framework reports them.
enum : uint16_t {
  kbNoKey = 0x0000,
  kbEsc = 0x011B,
  kbEnter = 0x1C0D,
  kbTab = 0x0F09,
  kbShiftTab = 0x0F00,
  kbBack = 0x0E08,
  kbCtrlBack = 0x0E7F,
  kbAltBack = 0x0E00,
  kbCtrlEnter = 0x1C0A,
  kbUp = 0x4800,
  kbDown = 0x5000,
  kbLeft = 0x4B00,
  kbRight = 0x4D00,
  kbHome = 0x4700,
  kbEnd = 0x4F00,
  kbPgUp = 0x4900,
  kbPgDn = 0x5100,
  kbIns = 0x5200,
  kbDel = 0x5300,
  kbCtrlLeft = 0x7300,
  kbCtrlRight = 0x7400,
  kbCtrlHome = 0x7700,
  kbCtrlEnd = 0x7500,
  kbCtrlPgUp = 0x8400,
  kbCtrlPgDn = 0x7600,
  kbShiftUp = 0x4838,
  kbShiftDown = 0x5032,
  kbShiftLeft = 0x4B34,
  kbShiftRight = 0x4D36,
  kbF1 = 0x3B00,
  kbF2 = 0x3C00,
  kbF3 = 0x3D00,
  kbF4 = 0x3E00,
  kbF5 = 0x3F00,
  kbF6 = 0x4000,
  kbF7 = 0x4100,
  kbF8 = 0x4200,
  kbF9 = 0x4300,
  kbF10 = 0x4400,
  kbF11 = 0x8500,
  kbF12 = 0x8600,
  kbShiftF1 = 0x5400,
  kbShiftF2 = 0x5500,
  kbShiftF3 = 0x5600,
  kbShiftF4 = 0x5700,
  kbShiftF5 = 0x5800,
  kbShiftF6 = 0x5900,
  kbShiftF7 = 0x5A00,
  kbShiftF8 = 0x5B00,
  kbShiftF9 = 0x5C00,
  kbShiftF10 = 0x5D00,
  kbCtrlF1 = 0x5E00,
  kbCtrlF2 = 0x5F00,
  kbCtrlF3 = 0x6000,
  kbCtrlF4 = 0x6100,
  kbCtrlF5 = 0x6200,
  kbCtrlF6 = 0x6300,
  kbCtrlF7 = 0x6400,
  kbCtrlF8 = 0x6500,
  kbCtrlF9 = 0x6600,
  kbCtrlF10 = 0x6700,
  kbAltF1 = 0x6800,
  kbAltF2 = 0x6900,
  kbAltF3 = 0x6A00,
  kbAltF4 = 0x6B00,
  kbAltF5 = 0x6C00,
  kbAltF6 = 0x6D00,
  kbAltF7 = 0x6E00,
  kbAltF8 = 0x6F00,
  kbAltF9 = 0x7000,
  kbAltF10 = 0x7100,
  kbAltSpace = 0x0200,
  kbAltQ = 0x1000,
  kbAltW = 0x1100,
  kbAltE = 0x1200,
  kbAltR = 0x1300,
  kbAltT = 0x1400,
  kbAltY = 0x1500,
  kbAltU = 0x1600,
  kbAltI = 0x1700,
  kbAltO = 0x1800,
  kbAltP = 0x1900,
  kbAltA = 0x1E00,
  kbAltS = 0x1F00,
  kbAltD = 0x2000,
  kbAltF = 0x2100,
  kbAltG = 0x2200,
  kbAltH = 0x2300,
  kbAltJ = 0x2400,
  kbAltK = 0x2500,
  kbAltL = 0x2600,
  kbAltZ = 0x2C00,
  kbAltX = 0x2D00,
  kbAltC = 0x2E00,
  kbAltV = 0x2F00,
  kbAltB = 0x3000,
  kbAltN = 0x3100,
  kbAltM = 0x3200,
  kbAlt1 = 0x7800,
  kbAlt2 = 0x7900,
  kbAlt3 = 0x7A00,
  kbAlt4 = 0x7B00,
  kbAlt5 = 0x7C00,
  kbAlt6 = 0x7D00,
  kbAlt7 = 0x7E00,
  kbAlt8 = 0x7F00,
  kbAlt9 = 0x8000,
  kbAlt0 = 0x8100,
  kbCtrlA = 0x0001,
  kbCtrlF = 0x0006,
  kbCtrlG = 0x0007,
  kbCtrlZ = 0x001A,
};

// Key code of Alt + letter/digit, and the letter of an Alt key code (0 when none).
uint16_t GetAltCode(char c);
char GetAltChar(uint16_t keyCode);
// Key code of an ordinary character key (scan byte 0, CP437 byte in the low byte).
inline uint16_t CharKey(uint8_t cp437) {
  return cp437;
}

// Framework command numbers.
enum : uint16_t {
  cmValid = 0,
  cmQuit = 1,
  cmError = 2,
  cmMenu = 3,
  cmClose = 4,
  cmZoom = 5,
  cmResize = 6,
  cmNext = 7,
  cmPrev = 8,
  cmHelp = 9,
  cmOK = 10,
  cmCancel = 11,
  cmYes = 12,
  cmNo = 13,
  cmDefault = 14,
  // Broadcasts
  cmReceivedFocus = 50,
  cmReleasedFocus = 51,
  cmCommandSetChanged = 52,
  cmScrollBarChanged = 53,
  cmScrollBarClicked = 54,
  cmSelectWindowNum = 55,
  cmListItemSelected = 56,
  // File dialog
  cmFileOpen = 800,
  cmFileReplace = 801,
  cmFileClear = 802,
  cmFileInit = 803,
  cmFileFocused = 804,
  cmFileDoubleClicked = 805,
};

enum : uint16_t { hcNoContext = 0 };
