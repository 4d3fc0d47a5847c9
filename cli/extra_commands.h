#pragma once
// Commands that live above the command line's folder, since they book records as the
// screens do (`schedule`, `upcoming`: app/schedule_commands.cpp). The program adds them at
// start; they get the words after their name, with the data directory already chosen.
#include <ostream>
#include <string>
#include <vector>

namespace cli {

struct ExtraCommand {
  const char* Name;
  int (*Run)(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
};

void AddExtraCommand(const ExtraCommand& command);

// The extra command that `args` name after an optional --data DIR, with the words after it
// in `rest` and the --data value in `dataDir`; nullptr when they name none.
const ExtraCommand* FindExtraCommand(const std::vector<std::string>& args,
                                     std::vector<std::string>& rest, std::string& dataDir);

}  // namespace cli
