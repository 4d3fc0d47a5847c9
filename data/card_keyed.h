#pragma once
// What the files beside the registers key by card number follows a card delete, in the
// running operation: the deleted card's due dates and schedules go (a card payment by check
// included), and those of later cards take the number one lower, as their transactions do.
#include <cstdint>
#include <string>

// 0; or the outcome that refuses the delete (the files are not the user's own, or hold a
// damaged record, which is never renumbered over), with that file's path in `refused`: the
// operation is then refused.
int RemoveCardFromSideFiles(const std::string& dir, int32_t cardNo, std::string& refused);
