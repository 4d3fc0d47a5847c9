#pragma once
// The rollback journal's bytes: for each file its name, its identity, its length before the
// operation and the original bytes of every region the operation changes, with the
// journal's own length and a checksum, so a journal cut short or half overwritten by a
// crash is known as such (its operation never touched a data file). One file is reused for
// the journals of a process, so what follows a journal's length is left from older ones.
//
// A file of the journal's own folder is named by its bare name, so a folder copied or moved
// after a crash recovers in place; a file of another folder by its absolute path, with its
// device and inode, which must still match. Whatever a journal found on disk says is checked
// against what such a journal can hold before it is believed.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace store {

struct JournalFile {
  std::string name;  // a bare name in the journal's folder, or an absolute path
  bool bare = true;  // false: `name` is absolute and `dev`/`ino` are the file's identity
  uint64_t dev = 0;
  uint64_t ino = 0;
  bool identified = false;  // `dev`/`ino` were recorded (every file of the current format)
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
  // `dir` is the folder the journal is written in: its files are named by bare name.
  JournalImage(const std::vector<SharedFile*>& files, const std::string& dir);
  std::vector<Piece> Pieces() const;
  std::size_t Size() const { return size_; }

 private:
  void Put(const void* p, std::size_t n);
  void PutInt(uint64_t v, int bytes);
  void PutFile(const SharedFile& f, const std::string& dir);
  void Seal();  // the length and the checksum

  struct Part {
    std::vector<uint8_t> own;
    const uint8_t* borrowed = nullptr;
    std::size_t borrowedSize = 0;
  };
  std::vector<Part> parts_;
  std::size_t size_ = 0;
};

// The most a record file can hold: 32,767 records of the largest record (48 bytes).
constexpr off_t kMaxRecordFileBytes = off_t{32767} * 48;
// The most files one operation changes (a check paying a card touches three).
constexpr uint32_t kMaxJournalFiles = 4;
constexpr std::size_t kMaxJournalName = 4096;
// The most bytes a journal of `count` files named with names of `nameBytes` in all can hold.
off_t JournalBound(uint32_t count, std::size_t nameBytes);
// The most bytes any journal can hold: a file longer than this is not read.
off_t MaxJournalBytes();

// Reads up to `n` bytes at `off` of a journal; the count read, 0 at its end, -1 (errno) on
// a failure.
using JournalBytes = std::function<ssize_t(uint8_t* buf, std::size_t n, off_t off)>;

enum class JournalCheck {
  kWhole,     // sealed and consistent: `files` holds it
  kUnsealed,  // never became whole (cut short, marked done, mixed with an older one)
  kInvalid,   // sealed, but says what no journal of this program says: `why`
  kUnread,    // a failure of the system while reading: `why`
};

// Reads a journal of `fileSize` bytes in bounded pieces. `dir` is the folder it was found
// in: a journal of an older release names its files by absolute path, which must lie in
// that folder.
JournalCheck ReadJournal(const JournalBytes& read, off_t fileSize, const std::string& dir,
                         std::vector<JournalFile>& files, std::string& why);

// A journal of the current format around `body` (its count of files and the files): the
// head, the length and the seal. For tests and the fuzzer, which build journals by hand.
std::vector<uint8_t> SealJournal(const std::vector<uint8_t>& body);

// The bytes that mark a journal as no longer needed, written over its beginning.
constexpr std::size_t kJournalMarkSize = 8;

// Names: "<dir>/.tallywick-<pid>.journal". Older releases wrote "...journal-new" first. A
// refused journal set aside gets ".refused" after its name.
std::string JournalPath(const std::string& dir, long pid);
bool IsJournalName(const std::string& name);
bool IsUnfinishedJournalName(const std::string& name);
constexpr const char* kRefusedSuffix = ".refused";

}  // namespace store
