#include "sys/path_names.h"

#include <gtest/gtest.h>

namespace {

struct PathCase {
  const char* path;
  const char* base;
  const char* dir;
  const char* prefix;
};

// Split at the last "/" only: a trailing one leaves an empty name, "." and ".." stay names.
constexpr PathCase kPathCases[] = {
    {"/home/ann/CHKFILES/A.CKB", "A.CKB", "/home/ann/CHKFILES", "/home/ann/CHKFILES/"},
    {"CHKFILES/A.CKB", "A.CKB", "CHKFILES", "CHKFILES/"},
    {"A.CKB", "A.CKB", ".", ""},
    {"", "", ".", ""},
    {"/A.CKB", "A.CKB", "/", "/"},
    {"/", "", "/", "/"},
    {"books/", "", "books", "books/"},
    {"/books/", "", "/books", "/books/"},
    {".", ".", ".", ""},
    {"./A.CKB", "A.CKB", ".", "./"},
    {"../A.CKB", "A.CKB", "..", "../"},
    {"a//b", "b", "a/", "a//"},
    {"/x/..", "..", "/x", "/x/"},
    {"caf\xC3\xA9/r\xC3\xA9sum\xC3\xA9", "r\xC3\xA9sum\xC3\xA9", "caf\xC3\xA9", "caf\xC3\xA9/"},
};

class PathNames : public testing::TestWithParam<PathCase> {};

TEST_P(PathNames, SplitAtTheLastSlash) {
  const PathCase& c = GetParam();
  EXPECT_EQ(sys::BaseName(c.path), c.base);
  EXPECT_EQ(sys::DirName(c.path), c.dir);
  EXPECT_EQ(sys::DirPrefix(c.path), c.prefix);
  // The prefix and the name are the whole path again.
  EXPECT_EQ(sys::DirPrefix(c.path) + sys::BaseName(c.path), c.path);
}

INSTANTIATE_TEST_SUITE_P(Table, PathNames, testing::ValuesIn(kPathCases));

}  // namespace
