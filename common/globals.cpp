#include "common/globals.h"

#include "common/data_dir.h"
#include "store/transaction.h"
#include "sys/dos.h"
#include "sys/path_names.h"

std::string ProgramPath;
std::string DataDir;
bool DataDirGiven = false;

namespace {
// Journals of the record files live in the data directory, whichever it is at the time.
const bool journalsInDataDir = [] {
  store::SetJournalDirSource([] { return DataDir; });
  return true;
}();
}  // namespace
std::string StartDir;
std::array<bool, 10> WindowInUse{};
int16_t LastIOError = 0;
bool OpenFailed = false;
int32_t Selected = 0;

void ComputeDataDir() {
  ProgramPath = sys::ProgramFile();
  DataDir = ChooseDataDir(ProgramPath);
}

std::string DataDirFor(const std::string& programPath) {
  return sys::DirPrefix(programPath) + "CHKFILES";
}
