#pragma once
// The dialog of what is due at start: one row per entry (date, register, description,
// amount, what is to be done with it), Enter, Skip and Later for the highlighted entry and
// for all; OK does what the rows say, Esc leaves them all for later. Below the list, the
// card payments due soon that are neither paid nor scheduled.
#include <string>
#include <string_view>
#include <vector>

#include "app/schedule_post.h"
#include "data/card_file.h"

// A due entry's row: date, register, description, the amount as it would be booked.
std::string DueRowText(const TScheduleRec& s, const TDate& d, const std::vector<TCardRec>& cards);

// Runs the dialog over `rows`; the choice of each row (all Later when left with Esc).
std::vector<TDueChoice> RunDueDialog(const std::vector<std::string>& rows,
                                     const std::vector<std::string>& notes);

// Whether a file beside the registers opened as `code` with `problems` can be used; when
// not, a box says so: `what` ("The schedules cannot be changed:"), then the file and why.
// A missing file is usable (none kept yet).
bool SideFileUsable(std::string_view what, const char* name, int code,
                    const std::vector<std::string>& problems);

// A list of rows under a heading, with OK: what was entered by itself.
void ShowRowsNotice(std::string_view title, std::string_view heading,
                    std::vector<std::string> rows);
