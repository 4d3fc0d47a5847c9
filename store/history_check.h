#pragma once
// A step of the undo history against the files: whether a file holds what the step left (to
// be undone) or found (to be redone), read from the disk, and writing the step's bytes back.
#include <sys/stat.h>

#include <string>

#include "store/history_format.h"
#include "store/shared_file.h"

namespace store::history_check {

using history_format::StepFile;

// Whether `file` is the one its name led to when it was looked at: a name swapped between the
// look and the open must not have the step written into another file.
bool IsFileLookedAt(const SharedFile& file, const struct stat& looked);

// Whether the file of the data folder `dir` that is open as `file` holds what the step left
// (`after`) or found. Read from the disk, never through a link or a name swapped meanwhile.
bool FileHolds(const std::string& dir, const StepFile& f, const SharedFile& file, bool after);

// Writes the bytes of one file of the step as the step found (`undo`) or left them, but for
// the length; false when the file cannot be read.
bool WriteStep(SharedFile& file, const StepFile& f, bool undo);

}  // namespace store::history_check
