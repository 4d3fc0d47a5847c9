#pragma once
// The category of a register's records on the screen: the column beside the register line,
// and Set Category for the highlighted record (a list of the categories known, typing
// narrows it; the choice becomes the record's own category as one undo step). A notice
// (own categories set aside, a list file refused) waits until the program can show it.
#include <cstdint>
#include <string>
#include <vector>

#include "data/card_trans_file.h"
#include "data/check_file.h"

// The categories (CP437) of records first..first+n-1; empty for a record without one.
std::vector<std::string> CheckCategories(TCheckFile& file, const std::string& path, int32_t first,
                                         int32_t n);
std::vector<std::string> CardCategories(TCardTransFile& file, const std::string& path,
                                        int32_t first, int32_t n);

// Asks for and sets the own category of record `position`; true when it changed.
bool SetCheckCategory(TCheckFile& file, const std::string& path, int32_t position);
bool SetCardCategory(TCardTransFile& file, const std::string& path, int32_t position);

// Every category name the data folder knows: the list's, the rules', in order (UTF-8).
std::vector<std::string> KnownCategories(const std::string& dir);

// Notices found while drawing, shown by the program between events.
void AddMoneyNotice(const std::string& text);
std::vector<std::string> TakeMoneyNotices();
