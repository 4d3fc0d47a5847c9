#pragma once
// What reading the undo history does with a file it cannot take whole: the bytes are input,
// so their size is bounded before anything is read, a damaged record is stepped over by
// finding the next one, and what is not kept is set aside under a name of its own, never cut
// off the user's file in place.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace store {

// The most a history's file can hold and still be one this program wrote: every record a
// history reaches before it is written again (`records`), each a step of an operation that
// rewrites three of the largest registers whole, before and after.
constexpr off_t kMaxHistoryBytes = off_t{220} * (6 * (off_t{32767} * 48) + (off_t{64} << 10));
// The most records read from a history's file: steps are written again at 220 records, but
// Undo and Redo marks alone (28 bytes each) are not; this many are read in well under a second.
constexpr std::size_t kMaxHistoryRecords = std::size_t{1} << 16;

// The next offset in [from, size) of the file `fd` where a record begins: where `magic` (4
// bytes) lies and `whole(at)` says a whole record with a valid checksum is there; -1 when
// none is.
off_t NextRecordAt(int fd, off_t from, off_t size, const uint8_t* magic,
                   const std::function<bool(off_t)>& whole);

// A copy of the `size` bytes of `fd` made beside it as "<name>.damaged-N" in `dir` (a new
// file, made for it, never one that exists); that name, or empty with `error` set.
std::string CopyAside(const std::string& dir, const std::string& name, int fd, off_t size,
                      std::string& error);

// The file `name` of `dir` renamed to "<name>.damaged-N", a name that was free; that name, or
// empty with `error` set.
std::string MoveAside(const std::string& dir, const std::string& name, std::string& error);

}  // namespace store
