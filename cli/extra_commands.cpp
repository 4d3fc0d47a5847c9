/*
 * Keeps the added commands in one list and finds the one named by the first word after an optional
 * data directory.
 */
#include "cli/extra_commands.h"

namespace cli {

namespace {

std::vector<ExtraCommand>& Commands() {
  // Built on first use, so other files' static initializers can already add commands.
  static std::vector<ExtraCommand> commands;
  return commands;
}

}  // namespace

void AddExtraCommand(const ExtraCommand& command) {
  Commands().push_back(command);
}

const ExtraCommand* FindExtraCommand(const std::vector<std::string>& args,
                                     std::vector<std::string>& rest, std::string& dataDir) {
  std::size_t i = 0;
  if (i < args.size() && args[i].starts_with("--data=")) {
    dataDir = args[i].substr(7);
    ++i;
  } else if (i + 1 < args.size() && args[i] == "--data") {
    dataDir = args[i + 1];
    i += 2;
  }
  // `dataDir` may already be set here, though no command follows.
  if (i >= args.size()) return nullptr;
  for (const ExtraCommand& c : Commands()) {
    if (args[i] != c.Name) continue;
    rest.assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
    // Points into the vector: a later AddExtraCommand may invalidate it.
    return &c;
  }
  return nullptr;
}

}  // namespace cli
