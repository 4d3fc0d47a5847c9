// The undo history's step decoder on arbitrary bytes, in memory: the first byte picks the
// record kind (a step, or a step with moves), the rest is its body. Whatever they say,
// decoding never crashes nor reads past the body, gives the same verdict whether it keeps
// the stretches or only checks them, and a step it takes holds only what a file can: bare
// names, none twice, stretches in order within both lengths, each pointing into the body.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "store/history_format.h"

namespace {

namespace format = store::history_format;

void Check(bool ok) {
  if (!ok) std::abort();
}

// The span lies within the body the step was decoded from.
bool InBody(std::span<const uint8_t> s, const std::vector<uint8_t>& raw) {
  return s.empty() || (s.data() >= raw.data() && s.data() + s.size() <= raw.data() + raw.size());
}

void CheckFile(const format::StepFile& f, const std::vector<uint8_t>& raw) {
  Check(format::BareName(f.name));
  Check(f.sizeBefore >= 0 && f.sizeAfter >= 0);
  Check(InBody(f.overwritten, raw));
  const off_t mid = f.MidSize();
  off_t end = 0;
  for (const format::Stretch& s : f.stretches) {
    Check(!s.before.empty() || !s.after.empty());
    Check(s.offset >= end);
    Check(InBody(s.before, raw) && InBody(s.after, raw));
    Check(s.offset + static_cast<off_t>(s.before.size()) <= mid);
    Check(s.offset + static_cast<off_t>(s.after.size()) <= f.sizeAfter);
    end = s.offset + static_cast<off_t>(std::max(s.before.size(), s.after.size()));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const uint8_t kind = (data[0] & 1) != 0 ? format::kMovingStepRecord : format::kStepRecord;
  const std::vector<uint8_t> body(data + 1, data + size);
  format::StepBody kept;
  const bool whole = format::DecodeStep(body, kind, kept);
  format::StepBody checked;
  Check(format::DecodeStep(body, kind, checked, false) == whole);
  if (!whole) return 0;
  Check(!kept.files.empty() && kept.files.size() <= format::kMaxFiles);
  Check(checked.files.size() == kept.files.size());
  std::set<std::string> names;
  for (const format::StepFile& f : kept.files) {
    Check(names.insert(f.name).second);
    CheckFile(f, kept.raw);
  }
  for (const format::StepFile& f : checked.files) Check(f.stretches.empty());
  return 0;
}
