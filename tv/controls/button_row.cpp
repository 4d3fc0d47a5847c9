/*
 * Turns a table of button kinds and a set of option flags into buttons inside a group. Both
 * functions apply the same Offered test, so the count matches what is inserted for the same
 * arguments.
 */
#include "tv/controls/button_row.h"

#include <algorithm>

#include "tv/controls/controls.h"
#include "tv/core/group.h"

int CountButtons(std::span<const TButtonKind> kinds, uint16_t options) {
  return static_cast<int>(std::count_if(kinds.begin(), kinds.end(),
                                        [&](const TButtonKind& k) { return k.Offered(options); }));
}

std::vector<TButton*> InsertButtons(TGroup& owner, std::span<const TButtonKind> kinds,
                                    uint16_t options, TPoint origin, TPoint size, TPoint step) {
  std::vector<TButton*> inserted;
  bool defaultGiven = false;
  TPoint at = origin;
  for (const TButtonKind& k : kinds) {
    if (!k.Offered(options)) continue;
    const bool isDefault = k.CanDefault && !defaultGiven;
    defaultGiven = defaultGiven || isDefault;
    auto* b = new TButton(TRect(at, at + size), k.Title, k.Command,
                          isDefault ? uint8_t{bfDefault} : uint8_t{bfNormal});
    owner.Insert(b);
    inserted.push_back(b);
    // Reached only for an offered button, so a kind passed over leaves no gap in the row.
    at += step;
  }
  return inserted;
}
