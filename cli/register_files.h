#pragma once
// The FILE of a command: a checkbook or the card transaction file, found in the data
// directory unless it holds a "/".
#include <ostream>
#include <string>
#include <vector>

#include "data/card_file.h"
#include "data/check_file.h"

namespace cli {

enum class RegisterKind { kCheckbook, kCardTrans, kCardList };

struct RegisterName {
  std::string Path;     // as it will be opened
  std::string Display;  // as messages name it: what the user typed, with the extension added
  std::string Stem;     // file name without directory and extension ("HOUSE")
  RegisterKind Kind = RegisterKind::kCheckbook;
};

// A name without an extension gets ".CKB"; a name that does not exist as typed but matches
// exactly one file ignoring case is that file.
RegisterName ResolveRegister(const std::string& typed);

// False, with the folder and its problem on `err`, when the data folder cannot be used. One
// named by --data or TALLYWICK_DATA is checked always; the default one only when the
// register `typed` is looked for in it (a name without "/").
bool DataFolderUsable(const std::string& typed, std::ostream& err);

// The problem of a failed open, for a message: "file not found", "access denied", ...
std::string OpenProblem(int code);

// The records of the whole register, in file order.
std::vector<TCheckRec> ReadAll(TCheckFile& file);
// Every card of the card file at `path` (a name matching it ignoring case will do); none
// when it does not open.
std::vector<TCardRec> ReadCards(const std::string& path);

}  // namespace cli
