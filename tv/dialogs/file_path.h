#pragma once
// Path and wildcard helpers of the file dialog. Paths are the operating system's bytes.
#include <string>
#include <string_view>

// "*" and "?" wildcards, matched without regard to ASCII case.
bool WildMatch(std::string_view pattern, std::string_view name);
bool HasWildcards(std::string_view name);

// "/" followed by the components of `path` with ".", ".." and repeated "/" resolved
// textually; `path` must be absolute.
std::string NormalizePath(std::string_view path);
// `name` taken relative to the directory `dir` (unless absolute), normalised.
std::string ExpandPath(std::string_view dir, std::string_view name);

// ".CKB" for "*.CKB"; empty when the wildcard's extension is missing or itself wild.
std::string WildcardExtension(std::string_view wildCard);
// Whether the last component of `path` has an extension (a "." after its first character).
bool HasExtension(std::string_view path);

bool IsDirectory(const std::string& path);
