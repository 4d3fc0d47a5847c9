#pragma once
// Recovery: the journals a copy of the program left behind are found in a folder and their
// files put back as they were before the operation they record. A journal is evidence, not
// an order: it is applied only when it is this user's own, in a folder others cannot fill,
// to the files it was written for, with every file opened, checked and locked first.
#include <sys/stat.h>

#include <string>
#include <vector>

namespace store {

// What recovery did with one journal it found.
struct JournalOutcome {
  std::string dir;      // the folder it lies in
  std::string journal;  // its name there
  bool restored = false;
  std::vector<std::string> files;  // restored: the files put back as they were
  std::string why;                 // not restored: why it was refused or could not be applied
};

// Rolls back every journal in `dir` whose owner is gone and removes it; removes journals
// that never became complete. Only this user's own journals are applied, in a folder that
// others cannot fill with files of their own, and only to the files they were written for;
// any other is left where it is and held (HeldJournals). 0; kJournalHeld when a journal is
// held; 32 when another copy holds a file a journal names (the journal then stays for the
// next try).
int RecoverJournals(const std::string& dir);
int RecoverJournals(const std::string& dir, std::vector<JournalOutcome>& outcomes);

// The journals the latest recovery refused or could not apply: until they are set aside the
// books stay closed to changes (opening a record file yields kJournalHeld).
const std::vector<JournalOutcome>& HeldJournals();
// Sets a held journal aside: renames it to a ".refused" name beside it, never deleting it
// nor replacing another file. Where it cannot be renamed (another user's file in a shared
// folder) this run passes it over. 0, or the errno of the rename.
// `asideAs` receives the new path.
int SetJournalAside(const JournalOutcome& journal, std::string* asideAs = nullptr);

// Whether `st` is the journal this process keeps between its operations (transaction.cpp):
// it is in use, never another's left behind.
bool IsLiveJournal(const struct stat& st);

}  // namespace store
