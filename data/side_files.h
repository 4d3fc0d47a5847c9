#pragma once
// The files that live beside the registers (categories, rules, budgets, a register's own
// categories). They are input: only the user's own plain file, never a link, not writable
// by anyone else, and no longer than its kind can be is taken; they change through
// store::SharedFile inside an operation, so they commit with the records they follow and
// the undo history keeps them as it keeps the records.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace store {
class SharedFile;
}

namespace data {

// Opens the side file `path`. With `create` a missing one is made (mode 0600, empty).
// nullptr with `code` 2 when missing (without `create`), 5 with `why` when refused (a link,
// another user's file, one that others may write, longer than `maxBytes`), or the outcome
// of opening it.
std::shared_ptr<store::SharedFile> OpenSideFile(const std::string& path, bool create,
                                                std::size_t maxBytes, int& code, std::string& why);

// Reads the side file `path` whole without taking its lock, for readers that change nothing
// (an export, a report, a drawing): the same checks as OpenSideFile. 0 with `bytes`; 2 when
// missing; 5 with `why` when refused; 100 when it cannot be read.
int ReadSideFile(const std::string& path, std::size_t maxBytes, std::string& bytes,
                 std::string& why);

// The whole file as the running operation leaves it; a failure of the disk is a run-time
// error.
std::string ReadWhole(store::SharedFile& file);
// Replaces the file's bytes (inside an operation, or as one of its own).
void WriteWhole(store::SharedFile& file, std::string_view bytes);

}  // namespace data
