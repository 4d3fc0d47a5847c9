#pragma once
// One operation the user sees as one. Every change made to record files while a
// Transaction lives is kept in memory; when the outermost one ends, the original bytes of
// every changed region and each file's length go to a journal, which is synced before
// the first byte of a data file changes; then the files are written and synced and the
// journal marked as done with (its file serves the next operation). A crash at any instant
// leaves either the old files or, once the journal is marked, the new ones; a start or an open that
// finds a journal of a copy that is gone puts the old bytes back first. The signals that end the
// program wait until the operation is on disk.
#include <memory>
#include <string>
#include <vector>

namespace store {

class SharedFile;

class Transaction {
 public:
  Transaction();   // begins an operation, or joins the one running
  ~Transaction();  // the outermost writes everything, or nothing when refused
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  // Refuses the running operation: none of its changes will be written.
  static void Refuse();
  static bool Active();
  static bool Refused();
  // Whether the operation that ended last was given up, with nothing written: one of its
  // files had been written by another program since this process last read it or wrote it
  // (SharedFile::ChangedOnDisk). The files are then to be read again.
  static bool GivenUp();
  // The same for any operation since the last call: the screens tell it once.
  static bool TakeGivenUp();
  // A file changed by the running operation (SharedFile registers itself).
  static void Join(std::shared_ptr<SharedFile> file);
};

// Told of every operation that changes files (the undo history keeps them): `changing` sees
// the files with their changes (SharedFile::Changes) before anything is written,
// `committed` follows once they are all on disk, before the journal is marked done (what it
// writes is then on disk no later than the change); `abandoned` instead, when the operation
// fails after `changing`, before its changes are forgotten (what reads them in place stops
// first). One observer at a time.
struct CommitObserver {
  void (*changing)(const std::vector<SharedFile*>& files) = nullptr;
  void (*committed)() = nullptr;
  void (*abandoned)() = nullptr;
};
void SetCommitObserver(CommitObserver observer);

// Where journals are kept: the program names its data directory. Where that is unset or
// not a directory, a journal goes beside the first file of its operation.
using JournalDirSource = std::string (*)();
void SetJournalDirSource(JournalDirSource source);
std::string JournalDirFor(const std::string& absFilePath);

// No record file is open any more: the journal file kept between operations is let go (the
// next recovery in its directory removes it).
void ReleaseJournal();

// At the end of the program: the journal file kept between operations goes, unless an
// operation that failed left it for the next start.
void RemoveIdleJournal();

// Why no journal can be made in `dir` (the text of the error); empty when one can.
std::string JournalFolderProblem(const std::string& dir);

// A run that only reads (an export) needs no journal: its opens do not ask for a folder
// where one can be made.
void SetReadingOnly(bool readingOnly);
bool ReadingOnly();

}  // namespace store
