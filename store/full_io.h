#pragma once
// Reading and writing bytes whole and putting them on disk, through the OS interface: a
// short read or write is carried on, an interrupted call is tried again, and a write that
// makes no progress is a full disk.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>

namespace store {

// Writes all `n` bytes at `at`. 0, or the errno that stopped it (ENOSPC for no progress).
int WriteAll(int fd, const uint8_t* data, std::size_t n, off_t at);

// Reads all `n` bytes at `at`; false when the file ends first or reading fails.
bool ReadAll(int fd, uint8_t* p, std::size_t n, off_t at);

// Syncs the file's data. 0, or the errno.
int SyncData(int fd);

}  // namespace store
