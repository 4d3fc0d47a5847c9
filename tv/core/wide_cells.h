#pragma once
// Characters of UTF-8 text on a screen of cells: how many cells each takes, and rows whose
// wide characters lost a half to something drawn over them.
#include <string>
#include <string_view>

#include "tv/core/view.h"

// Cells a character takes: 2 for the wide ones of East Asian scripts and the fullwidth forms,
// 0 for those that do not stand alone (controls, combining marks, joiners), else 1.
int CharCells(char32_t ch);
// Cells UTF-8 text takes as TDrawBuffer::MoveUtf8 writes it.
int Utf8Cells(std::string_view utf8);
// The end of UTF-8 text in at most `cells` cells, whole characters only.
std::string Utf8TailCells(std::string_view utf8, int cells);
// Blanks each half of a wide character whose other half is missing (drawn over, or beyond
// the end of the row), so a terminal never gets half a character.
void MendWideCells(TScreenCell* row, int width);
