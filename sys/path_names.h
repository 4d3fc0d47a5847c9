#pragma once
// A path split at its last "/", the one way every layer does it. Purely textual: nothing is
// looked up, "." and ".." are names like any other, and a path is never cut anywhere else.
#include <string>
#include <string_view>

namespace sys {

// The last name of `path`: what follows its last "/" (all of it without one; "" after a
// trailing "/").
std::string BaseName(std::string_view path);
// The folder that name is in: what precedes the last "/"; "." for a bare name, "/" for a name
// at the root.
std::string DirName(std::string_view path);
// `path` up to and including its last "/" ("" for a bare name): a name put after it lies
// beside the last name of `path`.
std::string DirPrefix(std::string_view path);

}  // namespace sys
