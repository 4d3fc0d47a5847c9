#pragma once
// What the error report adds below its code: the file and the cause in plain words, and
// what the user can do about it ("HOUSE.CKB was not found in /home/ana/books").
#include <string>

// The cause of outcome `code` for the file at `path` (UTF-8, as Linux names it); empty
// when `path` is empty.
std::string ErrorCause(int code, const std::string& path);
