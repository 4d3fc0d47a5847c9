#pragma once
// The labels of the undo history's steps, in the program's words: what was done to which
// record of which file ("Delete check 1001 RENT -1,500.00 from HOUSE.CKB"). UTF-8, as the
// history keeps them.
#include <string>
#include <string_view>

#include "common/real48.h"
#include "data/card_file.h"
#include "data/card_trans_file.h"
#include "data/check_file.h"

// "-1,500.00".
std::string StepAmount(Real48 value);
// A record text (CP437 bytes) without its trailing blanks, as UTF-8.
std::string StepText(std::string_view cp437);

// "<verb> check 1001 RENT -1,500.00 <preposition> HOUSE.CKB" ("entry" for a record with no
// check number).
std::string CheckStepLabel(std::string_view verb, const TCheckRec& rec,
                           std::string_view preposition, const std::string& path);
// "<verb> card transaction GAS 12.00 of VISA".
std::string CardTransStepLabel(std::string_view verb, const TCardTransRec& rec,
                               std::string_view card);
