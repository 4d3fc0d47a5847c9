#pragma once
// One data file as this process sees it, shared by every record-file object open on it
// (two windows on one register, the card views that reopen in place): the descriptor that
// holds the writer's lock, the length (never asked of the kernel again), a read-ahead
// block, and during an operation the bytes it changed, which reach the disk only when the
// operation commits (see transaction.h).
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "store/file_stamp.h"

namespace store {

class SharedFile : public std::enable_shared_from_this<SharedFile> {
 public:
  // Opens `path` (with `create`: creates it when missing and empties it) or joins the
  // object this process already has on the same file. The name is opened in its folder
  // (folder_file.h): a symbolic link is followed only when it is the user's own in a folder
  // nobody else can change, and `create` never empties a file through a link (the link gives
  // way to a new file, mode 0600). Refuses what is not a regular file and a link not followed
  // (code 5) and a file another copy of the program holds (code 32). On failure returns
  // nullptr and sets `code` to the DOS-numbered outcome.
  static std::shared_ptr<SharedFile> Acquire(const std::string& path, bool create, int& code);
  ~SharedFile();
  SharedFile(const SharedFile&) = delete;
  SharedFile& operator=(const SharedFile&) = delete;

  const std::string& AbsolutePath() const { return absPath_; }
  dev_t Device() const { return dev_; }
  ino_t Inode() const { return ino_; }
  // Length in bytes, changes of the running operation included.
  off_t Size() const { return size_; }

  // Reads bytes that lie below Size(); false (errno set) on a failure of the system.
  bool Read(off_t off, uint8_t* buf, std::size_t n);
  // Changes kept in memory until the active operation commits. A Read or Write of the
  // original bytes may fail on disk: false then, with errno.
  bool Write(off_t off, const uint8_t* buf, std::size_t n);
  // The same, keeping `bytes` itself where no change of the operation lies beside it: a
  // block operation hands over its new image without another copy.
  bool Write(off_t off, std::vector<uint8_t>&& bytes);
  bool Truncate(off_t len);
  // Closes the descriptor now (outcome of close), when this is the last user.
  int CloseNow();

  // ---- a file changed by another program ----
  // Whether, between operations, the file is no longer as this object holds it: its name
  // names another file (replaced), or it was written since this process last read its state
  // or wrote it (cut, lengthened, or written over at the same length: see file_stamp.h). A
  // name that names no file is not such a change: the next open of it reports that.
  bool ChangedOutside() const;
  // The same, also for a file the running operation changed: the operation commits only
  // when none of its files is.
  bool ChangedOnDisk() const;
  // Reads the file under its name again, for every object that shares this one: its length,
  // and when the name now names another file, that file (locked as on open). 0, or the
  // DOS-numbered outcome as Acquire gives it (this object then keeps what it held).
  int Reload();
  // The files of this process that ChangedOutside.
  static std::vector<std::shared_ptr<SharedFile>> FilesChangedOutside();
  // How many times a file of this process was read again: an operation that asks questions
  // before it writes gives itself up when this moved meanwhile.
  static unsigned long Reloads();

  // ---- for the operation that commits the changes ----
  struct Region {
    off_t offset;
    const std::vector<uint8_t>* bytes;
  };
  bool HasChanges() const;
  off_t DiskSize() const { return diskSize_; }
  // The original bytes of every changed or cut-off byte, which a rollback puts back.
  std::vector<Region> OriginalRegions() const;
  // A changed stretch of the file with its bytes before and after the operation: `before`
  // stops at the old length, `after` at the new one (the undo history keeps them).
  struct ChangedStretch {
    off_t offset;
    std::vector<uint8_t> before;
    std::vector<uint8_t> after;
  };
  // The stretches whose bytes the operation really changes, by offset (a block written
  // again whole mostly holds what the disk holds), and the part cut off.
  std::vector<ChangedStretch> Changes() const;
  // The running operation moved the bytes [from, from + length) of the file as it was to
  // `to` (a Delete or an Insert that shifts every later record), whatever else it changed
  // in them. Only a hint, for the undo history to keep the move rather than the bytes: an
  // operation that notes two moves notes none.
  struct Move {
    off_t from = 0;
    off_t to = 0;
    off_t length = 0;
  };
  void NoteMove(const Move& move);
  // The move noted by the running operation; false when there is none, or it does not fit
  // the file before and after.
  bool NotedMove(Move& move) const;
  // The lowest offset the running operation changes or cuts off (Size() when none).
  off_t FirstChange() const;
  // Reads bytes of the file as it was before the running operation (below DiskSize()).
  bool ReadBefore(off_t off, uint8_t* buf, std::size_t n);
  // Where the running operation keeps the bytes [off, off + n) of the file as it leaves
  // them (`after`) or as the disk held them: the runs that hold them, in order, read in
  // place and valid until it commits or is discarded; false when some of them are not kept.
  bool KeptBytes(bool after, off_t off, std::size_t n,
                 std::vector<std::span<const uint8_t>>& runs) const;
  // Writes the changes and the new length to the file and syncs it; errno or 0.
  int Apply();
  // Puts the original bytes and length back on disk and syncs; errno or 0.
  int RestoreOnDisk();
  // The changes are on disk (Apply succeeded): they become the file's state.
  void Committed();
  // Forgets the changes (nothing of them is on disk).
  void Discard();

 private:
  // Byte runs by offset, never overlapping.
  using Extents = std::map<off_t, std::vector<uint8_t>>;

  SharedFile() = default;
  // The object for an open descriptor: the one this process has on the file, or a new one
  // that takes the writer's lock. nullptr with `code` set when the lock is held elsewhere.
  static std::shared_ptr<SharedFile> Share(int fd, struct stat& st, const std::string& absPath,
                                           int& code);
  bool DiskRead(off_t off, uint8_t* buf, std::size_t n);
  // Reads [off, off + n) with the bytes of `runs` over those of the disk.
  bool ReadOver(const Extents& runs, off_t off, uint8_t* buf, std::size_t n);
  // Keeps the disk bytes of [from, to) (below the disk length) that are not kept yet.
  bool KeepOriginals(off_t from, off_t to);
  bool Change(off_t off, std::vector<uint8_t>&& bytes);
  bool Differs(off_t off, const std::vector<uint8_t>& bytes) const;
  // The disk bytes of [from, to), all kept in originals_.
  std::vector<uint8_t> KeptOriginals(off_t from, off_t to) const;
  void Join();  // registers with the active operation at the first change

  int fd_ = -1;
  dev_t dev_ = 0;
  ino_t ino_ = 0;
  std::string absPath_;
  off_t size_ = 0;      // with the pending changes
  off_t diskSize_ = 0;  // as on disk
  FileStamp stamp_;     // as this process last read its state or wrote it
  bool joined_ = false;
  Extents changes_;    // the bytes as the operation leaves them
  Extents originals_;  // the disk bytes of every byte changed or cut off
  off_t cacheAt_ = 0;
  std::vector<uint8_t> cache_;  // read-ahead of the disk bytes at cacheAt_
  Move move_;                   // noted by the running operation
  int moves_ = 0;
};

}  // namespace store
