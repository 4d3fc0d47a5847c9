#pragma once
// Before a command opens its register: the journals of the folder where the register's
// journals live are recovered. A file a journal restored is told on `err`; a journal that is
// refused or cannot be applied ends the command with one line on `err`, unless `force` sets
// it aside (renamed, never deleted) and the command goes on.
#include <ostream>
#include <string>

namespace cli {

// False when the command must end (exit 1).
bool RecoverBeforeOpening(const std::string& registerPath, bool force, std::ostream& err);

// The folder where the register's journals are made; for a command that changes it.
std::string JournalFolderOf(const std::string& registerPath);

}  // namespace cli
