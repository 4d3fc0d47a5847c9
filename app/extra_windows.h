#pragma once
// Windows other than account windows (the graph, and whatever else is not a register) have
// numbers of their own, shown from 10 up, and bounds of their own: they never keep a
// register from the nine numbers, and the places those numbers give, that account windows
// own. Alt+1..9 reaches account windows only; F6 reaches every window.
#include <cstdint>

#include "tv/core/geometry.h"

inline constexpr int16_t kFirstExtraWindow = 10;
inline constexpr int kExtraWindowCount = 9;  // 10..18

// The lowest free number, marked as taken; 0 (no number) when every one is taken.
int16_t TakeExtraWindowNumber();
// Gives a number back; numbers that are not extra windows' are left alone.
void ReleaseExtraWindowNumber(int16_t number);
// At start: no extra window exists.
void ReleaseAllExtraWindowNumbers();

// Where the window with extra number `number` stands, in desktop coordinates of the 80 x 25
// screen: nested as account windows are, one cell in from the one before, but an even
// number of rows high, so never the bounds of an account window.
TRect ExtraWindowBounds(int16_t number);
