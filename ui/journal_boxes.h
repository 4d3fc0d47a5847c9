#pragma once
// What the program says about the journals it finds in the data directory: the files a
// journal restored, and each journal it would not apply, with the choice to keep it (the
// books stay closed to changes) or set it aside.
#include <vector>

#include "store/journal_recovery.h"

// At start: one box for each file a journal restored, and the choice for each held one.
void ReportJournals(const std::vector<store::JournalOutcome>& outcomes);

// The box for one held journal: its name and why, "Keep" or "Set aside". True when it was
// set aside.
bool AskAboutHeldJournal(const store::JournalOutcome& journal);

// An open refused with kJournalHeld: why the books are closed to changes, with the choice
// for each held journal.
void ReportBooksClosed();

// At start: a data directory where no journal can be made closes the books to changes; say
// so before anything is tried. Nothing is shown when one can be made.
void ReportJournalFolder();
