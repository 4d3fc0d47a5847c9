/*
 * Reads the schedules file whole as a run of fixed-size records, keeping the good ones apart from
 * the problems found, and writes it back by replacing the whole content.
 */
#include "data/schedule_file.h"

std::vector<TScheduleRec> DecodeSchedules(const std::vector<uint8_t>& bytes,
                                          std::vector<std::string>& problems) {
  std::vector<TScheduleRec> recs;
  const std::size_t n = bytes.size() / TScheduleRec::kSize;
  for (std::size_t i = 0; i < n; ++i) {
    const TScheduleRec r = TScheduleRec::Decode(bytes.data() + i * TScheduleRec::kSize);
    const std::string problem = r.Problem();
    if (problem.empty()) {
      recs.push_back(r);
    } else {
      // `i` counts the bad records too, so it is the place in the file, not in `recs`.
      problems.push_back("record " + std::to_string(i) + ": " + problem);
    }
  }
  // 200 bytes hold 2 whole records of 96 and 8 bytes over, reported as record 2.
  if (bytes.size() % TScheduleRec::kSize != 0)
    problems.push_back("record " + std::to_string(n) + ": cut short");
  return recs;
}

std::vector<uint8_t> EncodeSchedules(const std::vector<TScheduleRec>& recs) {
  std::vector<uint8_t> bytes(recs.size() * TScheduleRec::kSize);
  for (std::size_t i = 0; i < recs.size(); ++i)
    recs[i].Encode(bytes.data() + i * TScheduleRec::kSize);
  return bytes;
}

TScheduleList TScheduleFile::Open(const std::string& dir, bool create) {
  TScheduleList list;
  list.Code = file_.Open(dir, kSchedulesName, create);
  if (list.Code != 0) return list;
  // Checked before ReadAll, so an oversized file is not read. Code stays 0; the problem alone
  // makes the list not Writable.
  if (file_.Size() > kMaxSchedules * TScheduleRec::kSize) {
    list.Problems.push_back("larger than " + std::to_string(kMaxSchedules) + " schedules");
    return list;
  }
  list.Recs = DecodeSchedules(file_.ReadAll(), list.Problems);
  return list;
}

void TScheduleFile::Write(const std::vector<TScheduleRec>& recs) {
  file_.Replace(EncodeSchedules(recs));
}
