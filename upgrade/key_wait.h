#pragma once
// Waits for one key press on the console.

// On a terminal: one key in raw mode, the terminal settings restored afterwards (also when
// a signal ends the program meanwhile). Otherwise one byte, or the end of input, is read.
void WaitForKey();
