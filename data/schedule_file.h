#pragma once
// The schedules of the data folder, ".tallywick.schedules": TScheduleRec after TScheduleRec,
// at most kMaxSchedules of them. Read whole; a file with a record the program could not
// have written (or a cut one) is reported record by record and not changed, so a damaged
// record is never written over or dropped.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "data/schedule_rec.h"
#include "data/side_file.h"

inline constexpr char kSchedulesName[] = ".tallywick.schedules";
inline constexpr std::size_t kMaxSchedules = 1000;

struct TScheduleList {
  int Code = 0;                       // the outcome of opening; 2: no schedules yet
  std::vector<TScheduleRec> Recs;     // the good records, in file order
  std::vector<std::string> Problems;  // "record N: why" (0-based), or the file's own problem
  bool Writable() const { return (Code == 0 || Code == 2) && Problems.empty(); }
};

class TScheduleFile {
 public:
  // Opens the schedules of folder `dir` and reads them; with `create`, a missing file is
  // made (for a change).
  TScheduleList Open(const std::string& dir, bool create);
  // Writes `recs` as the whole file, in the running operation. Only after an Open whose list
  // was Writable.
  void Write(const std::vector<TScheduleRec>& recs);
  void Close() { file_.Close(); }
  const std::string& Path() const { return file_.Path(); }

 private:
  data::TSideFile file_;
};

// The records of `bytes`, each bad one (and a cut end) named in `problems`.
std::vector<TScheduleRec> DecodeSchedules(const std::vector<uint8_t>& bytes,
                                          std::vector<std::string>& problems);
std::vector<uint8_t> EncodeSchedules(const std::vector<TScheduleRec>& recs);
