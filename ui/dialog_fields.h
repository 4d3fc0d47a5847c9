#pragma once
// Building the entry dialogs: an input line together with the label that names it.
#include <string_view>

#include "tv/controls/controls.h"
#include "tv/windows/dialog.h"

// Inserts an input line of `capacity` characters and then its label (its hot key selects
// the line); returns the line.
TInputLine* InsertField(TDialog& dialog, const TRect& input, int capacity, const TRect& label,
                        std::string_view text);
