/*
 * Turns a register path into its journal folder, recovers the journals there, and reduces the
 * outcomes to messages and one go-or-stop answer.
 */
#include "cli/journal_check.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "store/journal.h"
#include "store/journal_recovery.h"
#include "store/transaction.h"
#include "sys/dos.h"
#include "sys/path_names.h"

namespace cli {

std::string JournalFolderOf(const std::string& registerPath) {
  std::string abs = registerPath;
  // A relative path is joined to the current directory without resolving dots: "../a" under
  // /home/u becomes "/home/u/../a".
  if (!abs.starts_with('/')) abs = sys::GetCurDir() + "/" + abs;
  return store::JournalDirFor(abs);
}

bool RecoverBeforeOpening(const std::string& registerPath, bool force, std::ostream& err) {
  const std::string dir = JournalFolderOf(registerPath);
  std::vector<store::JournalOutcome> outcomes;
  store::RecoverJournals(dir, outcomes);
  bool goOn = true;
  for (const store::JournalOutcome& o : outcomes) {
    if (o.restored) {
      for (const std::string& file : o.files) {
        err << "tallywick: " << sys::BaseName(file)
            << " was restored to how it was before an interrupted change\n";
      }
      continue;
    }
    const std::string journal = o.dir + "/" + o.journal;
    if (!force) {
      err << "tallywick: journal " << journal << " not applied: it " << o.why
          << "; the books stay closed to changes (--force sets it aside)\n";
      // The loop carries on, so journals after a refused one are still reported before the command
      // ends.
      goOn = false;
      continue;
    }
    std::string asideAs;
    // Zero means renamed; anything else is an errno value for strerror. A failed rename leaves
    // goOn alone, so with force the command proceeds anyway.
    const int renamed = store::SetJournalAside(o, &asideAs);
    err << "tallywick: journal " << journal << " not applied: it " << o.why << "; ";
    if (renamed == 0) {
      err << "set aside as " << asideAs << "\n";
    } else {
      err << "passed over (it cannot be renamed: " << std::strerror(renamed) << ")\n";
    }
  }
  return goOn;
}

}  // namespace cli
