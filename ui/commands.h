#pragma once
// The program's command numbers (the framework's own keep their framework names).
#include <cstdint>

#include "tv/core/view.h"

enum : uint16_t {
  cmAbout = 100,
  cmOpenCheckbook = 101,
  cmOpenCardTrans = 102,
  cmNewCheckbook = 103,
  cmNewCardTrans = 104,
  cmHelpNotice = 105,
  cmAddCardTrans = 107,
  cmEditCardTrans = 108,
  cmAddCheck = 109,
  cmEditCheck = 110,
  cmCards = 111,
  cmTile = 112,
  cmCascade = 113,
  cmDeleteCheck = 114,
  cmBalance = 115,
  cmTogglePaid = 116,
  cmDeleteCardTrans = 117,
  cmPrintCheckbook = 118,
  cmPrintCardTrans = 119,
  cmUndo = 120,
  cmRedo = 121,
  cmFind = 122,
  cmFindNext = 123,
  cmGoToDate = 124,
  cmGraph = 125,  // Window > Graph: enabled while a register view is active
  cmSortByDate = 126,
  cmKeys = 127,  // the list of every key
  // Money: categories, the record's own one, the spending window, budgets.
  cmCategories = 130,
  cmSetCategory = 131,  // enabled while a register view is active
  cmSpending = 132,
  cmBudget = 133,
  // The buttons of the list dialogs of Money.
  cmKeepAdd = 134,
  cmKeepEdit = 135,
  cmKeepDelete = 136,
  cmKeepUp = 137,
  cmKeepDown = 138,
  cmCardAdd = 1002,
  cmCardEdit = 1003,
  cmCardDelete = 1004,
  cmCardPrint = 1005,
  // Broadcast: register files changed outside the program were read again.
  cmRegisterReloaded = 1090,
};

// The register commands, disabled until a register view enables them.
inline TCommandSet RegisterCommands() {
  return {cmAddCardTrans, cmEditCardTrans, cmAddCheck,        cmEditCheck,      cmDeleteCheck,
          cmBalance,      cmTogglePaid,    cmDeleteCardTrans, cmPrintCheckbook, cmPrintCardTrans,
          cmFind,         cmFindNext,      cmGoToDate,        cmSortByDate};
}
