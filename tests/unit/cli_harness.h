/*
 * Runs commands inside the test process, capturing the exit code and both output streams, and
 * writes and reads the files they work on. An import test first puts a register at Book(), then
 * calls Run() with a statement and compares Bytes() or the records read back. The scratch folder
 * belongs to the fixture, so tests share no files.
 */
#pragma once
// Runs the command line in-process and builds small registers for the cli tests.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "data/check_file.h"
#include "tests/support/scratch_dir.h"

namespace cli_test {

struct CliRun {
  // Stays -1 if the command sets no code, which matches none of the expected exit codes.
  int Code = -1;
  std::string Out, Err;
};

inline CliRun RunCli(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  CliRun run;
  EXPECT_TRUE(cli::RunCommandLine(args, out, err, run.Code));
  run.Out = out.str();
  run.Err = err.str();
  return run;
}

inline std::string Fixture(const std::string& name) {
  return std::string(TW_SOURCE_DIR) + "/tests/fixtures/statements/" + name;
}

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A failed ASSERT leaves only this helper; the calling test carries on.
inline void WriteRegister(const std::string& path, const std::vector<TCheckRec>& recs) {
  TCheckFile f;
  ASSERT_EQ(f.Init(path, true), 0);
  for (const auto& r : recs) f.Append(r);
  f.Done();
}

inline std::vector<TCheckRec> ReadRegister(const std::string& path) {
  TCheckFile f;
  std::vector<TCheckRec> recs;
  // A register that cannot be opened reads as empty, so check the size before indexing.
  if (f.Init(path, false) != 0) return recs;
  recs.resize(static_cast<std::size_t>(f.Count()));
  for (std::size_t i = 0; i < recs.size(); ++i) f.Read(static_cast<int32_t>(i), recs[i]);
  f.Done();
  return recs;
}

// A data folder with HOUSE.CKB, where `Run` imports a statement into it.
class ImportTest : public ::testing::Test {
 protected:
  std::string Book() const { return dir_.File("HOUSE.CKB"); }
  std::vector<uint8_t> Bytes() const { return dir_.ReadBytes("HOUSE.CKB"); }
  // The lower-case name must still find HOUSE.CKB.
  CliRun Run(const std::string& statement, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--data", dir_.Path(), "import", "house", statement};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunCli(args);
  }
  ScratchDir dir_;
};

}  // namespace cli_test
