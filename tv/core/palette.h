#pragma once
// The colour layout of the framework, in one place.
//
// A view's GetColor(i) takes entry i of the view's palette, then that entry in its owner's
// palette, and so on. A window (dialogs included) ends the chain: its palette holds indexes
// of the application palette below, which holds the attributes. So a control maps into its
// dialog's slots, a scroller or scroll bar into its window's slots, whatever the window is
// nested in.
//
// Attributes: foreground in the low nibble, background in the high nibble
// (0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown, 7 light grey, 8 dark grey,
// 9..F the light colours, E yellow, F white).
#include <cstdint>

#include "tv/core/view.h"

// Application palette indexes (1-based).
enum : uint8_t {
  apBackground = 1,
  // Menu bar, menu boxes and status line.
  apMenuNormal = 2,
  apMenuDisabled = 3,
  apMenuShortcut = 4,
  apMenuSelected = 5,
  apMenuSelDisabled = 6,
  apMenuSelShortcut = 7,
  // Three runs of eight window slots (below): blue, cyan and grey windows.
  apBlueWindow = 8,
  apCyanWindow = 16,
  apGrayWindow = 24,
  // One run of 32 dialog slots (below).
  apDialog = 32,
  apLast = 63,
};

// Slots of a window palette (TWindow::GetPalette).
enum : uint8_t {
  wsFramePassive = 1,
  wsFrameActive = 2,
  wsFrameIcon = 3,
  wsScrollBarPage = 4,
  wsScrollBarControls = 5,
  wsScrollerNormal = 6,
  wsScrollerSelected = 7,
  wsReserved = 8,
};

// Slots of a dialog palette (TDialog::GetPalette); 1..5 are those of a window.
enum : uint8_t {
  dsFramePassive = 1,
  dsFrameActive = 2,
  dsFrameIcon = 3,
  dsScrollBarPage = 4,
  dsScrollBarControls = 5,
  dsStaticText = 6,
  dsLabelNormal = 7,
  dsLabelSelected = 8,
  dsLabelShortcut = 9,
  dsButtonNormal = 10,
  dsButtonDefault = 11,
  dsButtonSelected = 12,
  dsButtonDisabled = 13,
  dsButtonShortcut = 14,
  dsButtonShadow = 15,
  dsClusterNormal = 16,
  dsClusterSelected = 17,
  dsClusterShortcut = 18,
  dsInputNormal = 19,
  dsInputSelected = 20,
  dsInputArrows = 21,
  dsHistoryArrow = 22,
  dsHistorySides = 23,
  dsHistoryBarPage = 24,
  dsHistoryBarControls = 25,
  dsListNormal = 26,
  dsListFocused = 27,
  dsListSelected = 28,
  dsListDivider = 29,
  dsInfoPane = 30,
  dsClusterDisabled = 31,
  dsReserved = 32,
};

// Attribute of a colour index that a palette does not map.
constexpr TAttr kErrorAttr = 0xCF;

// The application palettes (63 attributes), colour and monochrome.
TPalette AppColorPalette();
TPalette AppMonoPalette();
// Window palettes by TWindow::Palette (wpBlueWindow, ...), and the dialog palette.
// Window palettes by scheme.
enum : int16_t { wpBlueWindow = 0, wpCyanWindow = 1, wpGrayWindow = 2 };
TPalette WindowPalette(int16_t which);
TPalette DialogPalette();
// What a shadow makes of the cells it falls on.
TAttr ShadowAttr(bool color);
