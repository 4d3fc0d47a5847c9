#pragma once
// `tallywick import` and `tallywick export`: messages on `err`, results on `out`; each
// returns the exit status.
#include <ostream>

#include "cli/options.h"

namespace cli {

int RunImport(const Options& options, std::ostream& out, std::ostream& err);
int RunExport(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace cli
