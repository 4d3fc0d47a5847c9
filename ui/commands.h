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
  cmCardAdd = 1002,
  cmCardEdit = 1003,
  cmCardDelete = 1004,
  cmCardPrint = 1005,
};

// The ten register commands, disabled until a register view enables them.
inline TCommandSet RegisterCommands() {
  return {cmAddCardTrans, cmEditCardTrans, cmAddCheck,        cmEditCheck,      cmDeleteCheck,
          cmBalance,      cmTogglePaid,    cmDeleteCardTrans, cmPrintCheckbook, cmPrintCardTrans};
}
