#pragma once
// The rollback journal's bytes: for each file its absolute path, its length before the
// operation and the original bytes of every region the operation changes, with the
// journal's own length and a checksum, so a journal cut short or half overwritten by a
// crash is known as such (its operation never touched a data file). One file is reused for
// the journals of a process, so what follows a journal's length is left from older ones.
#include <sys/types.h>

#include <cstddef>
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

// A journal as the pieces to write one after another: the small parts are held here, the
// original bytes of large regions are referred to where the files keep them (the journal
// must not outlive the operation's changes).
class JournalImage {
 public:
  struct Piece {
    const uint8_t* data;
    std::size_t size;
  };
  explicit JournalImage(const std::vector<SharedFile*>& files);
  std::vector<Piece> Pieces() const;
  std::size_t Size() const { return size_; }

 private:
  void Put(const void* p, std::size_t n);
  void PutInt(uint64_t v, int bytes);
  void PutFile(const SharedFile& f);
  void Seal();  // the length and the checksum

  struct Part {
    std::vector<uint8_t> own;
    const uint8_t* borrowed = nullptr;
    std::size_t borrowedSize = 0;
  };
  std::vector<Part> parts_;
  std::size_t size_ = 0;
};

// False when the bytes do not begin with a whole, sealed journal.
bool DecodeJournal(const std::vector<uint8_t>& bytes, std::vector<JournalFile>& files);
// The bytes that mark a journal as no longer needed, written over its beginning.
constexpr std::size_t kJournalMarkSize = 8;

// Names: "<dir>/.tallywick-<pid>.journal". Older releases wrote "...journal-new" first.
std::string JournalPath(const std::string& dir, long pid);
bool IsJournalName(const std::string& name);
bool IsUnfinishedJournalName(const std::string& name);

}  // namespace sys
