#pragma once
// Program-wide variables shared by the shell and the subsystems.
#include <array>
#include <cstdint>
#include <string>

// Full path of the running program file.
extern std::string ProgramPath;
// Full path of the data directory (program directory + "CHKFILES", or the user's data
// folder, common/data_dir.h), no trailing slash. Paths are never cut: a cut path would
// name another place.
extern std::string DataDir;
// True when --data or TALLYWICK_DATA named DataDir: such a folder is used as it is, never
// created (a mistyped name or a disk not mounted would otherwise start empty books).
extern bool DataDirGiven;
// Directory that was current when the data directory check began.
extern std::string StartDir;
// Entry n (1..9) is true while an account window with number n exists; entry 0 is unused.
extern std::array<bool, 10> WindowInUse;
// Last I/O outcome code fetched by a caller that checked an open or close.
extern int16_t LastIOError;
// Set by a register view's or the card dialog's constructor when its file failed to open.
extern bool OpenFailed;
// Card number highlighted in the card list; read by the callers of the card dialog.
extern int32_t Selected;

// Fills ProgramPath (from the running program) and DataDir (ChooseDataDir, data_dir.h).
void ComputeDataDir();
// Data directory for a given program path: its directory followed by "CHKFILES".
std::string DataDirFor(const std::string& programPath);
