#pragma once
// The buttons a dialog offers, chosen by its option flags and laid out one step apart.
#include <cstdint>
#include <span>
#include <vector>

#include "tv/core/geometry.h"

class TButton;
class TGroup;

struct TButtonKind {
  uint16_t Flag;  // offered when set in the dialog's options; 0: always offered
  const char* Title;
  uint16_t Command;
  bool CanDefault = true;  // Enter may press it
  bool Offered(uint16_t options) const { return Flag == 0 || (options & Flag) != 0; }
};

// How many of `kinds` the options ask for.
int CountButtons(std::span<const TButtonKind> kinds, uint16_t options);

// Inserts the offered buttons into `owner` in table order, each `size` big, the first at
// `origin` and each next one `step` further on. The first offered that can be the default is
// the default button. Returns the buttons inserted.
std::vector<TButton*> InsertButtons(TGroup& owner, std::span<const TButtonKind> kinds,
                                    uint16_t options, TPoint origin, TPoint size, TPoint step);
