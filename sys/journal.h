#pragma once
// The rollback journal's bytes: for each file its absolute path, its length before the
// operation and the original bytes of every region the operation changes, sealed by a
// checksum, so a journal cut short by a crash is known as such (its operation never
// touched a data file).
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace sys {

struct JournalFile {
  std::string path;
  off_t originalSize = 0;
  struct Region {
    off_t offset;
    std::vector<uint8_t> bytes;
  };
  std::vector<Region> regions;
};

class SharedFile;

std::vector<uint8_t> EncodeJournal(const std::vector<SharedFile*>& files);
// False when the bytes are not a whole, sealed journal.
bool DecodeJournal(const std::vector<uint8_t>& bytes, std::vector<JournalFile>& files);

// Names: "<dir>/.tallywick-<pid>.journal", written first as "...journal-new".
std::string JournalPath(const std::string& dir, long pid);
bool IsJournalName(const std::string& name);
bool IsUnfinishedJournalName(const std::string& name);

}  // namespace sys
