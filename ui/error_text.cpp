/*
 * Turns an I/O result code and a path into a phrase for a message box, naming the file and its
 * folder. The phrase has no closing period.
 */
#include "ui/error_text.h"

#include "sys/io_result.h"
#include "sys/path_names.h"

namespace {

struct TPlace {
  std::string name;
  std::string dir;
};

TPlace PlaceOf(const std::string& path) {
  // Without a slash there is no folder to name, so words stand in: "HOME.CKB" gives "HOME.CKB in
  // the current folder".
  if (path.find('/') == std::string::npos) return {path, "the current folder"};
  return {sys::BaseName(path), sys::DirName(path)};
}

}  // namespace

std::string ErrorCause(int code, const std::string& path) {
  // With no path there is nothing to name, whatever the code. This is the only case that gives an
  // empty result.
  if (path.empty()) return {};
  const TPlace p = PlaceOf(path);
  std::string where = p.name + " in " + p.dir;  // not const: one case returns it as it is
  switch (code) {
    case sys::kFileNotFound:
      return p.name + " was not found in " + p.dir;
    case sys::kPathNotFound:
      return where +
             " cannot be reached: a folder on the way is missing or is not a folder, "
             "or the name is a link";
    case sys::kTooManyOpenFiles:
      return where + " cannot be opened: too many files are open; close a window and try again";
    case sys::kAccessDenied:
      return where +
             " cannot be opened: it is not a plain file you may read and write; check "
             "its owner and mode";
    case sys::kSharingViolation:
      return where;  // the box says who holds it
    case sys::kDiskReadError:
      return where + " could not be read: the disk failed";
    case sys::kDiskWriteError:
      return where + " could not be written: the disk is full or the file too large";
    case sys::kFileNotOpen:
      return where + " was not open";
    // Codes without a case of their own still name the file and folder, but the wording leaves
    // open whether opening or closing failed.
    default:
      return where + " could not be opened or closed";
  }
}
