/*
 * Loads the side file whole, collecting problems beside the records, and replaces it whole on
 * writing.
 */
#include "data/due_dates_file.h"

void TCardDueRec::Encode(uint8_t* out) const {
  out[0] = ClosingDay;
  out[1] = DueDay;
  out[2] = 0;
  out[3] = 0;
}

TCardDueRec TCardDueRec::Decode(const uint8_t* in) {
  TCardDueRec r;
  r.ClosingDay = in[0];
  r.DueDay = in[1];
  return r;
}

TDueDatesList TDueDatesFile::Open(const std::string& dir, bool create) {
  TDueDatesList list;
  list.Code = file_.Open(dir, kDueDatesName, create);
  if (list.Code != 0) return list;
  // Checked before reading: above 9999 * 4 = 39996 bytes no record is loaded, and the problem
  // makes Writable false.
  if (file_.Size() > kMaxDueDates * TCardDueRec::kSize) {
    list.Problems.push_back("larger than " + std::to_string(kMaxDueDates) + " cards");
    return list;
  }
  const std::vector<uint8_t> bytes = file_.ReadAll();
  const std::size_t n = bytes.size() / TCardDueRec::kSize;
  for (std::size_t i = 0; i < n; ++i) {
    const uint8_t* p = bytes.data() + i * TCardDueRec::kSize;
    const TCardDueRec r = TCardDueRec::Decode(p);
    if (r.ClosingDay > 31 || r.DueDay > 31 || p[2] != 0 || p[3] != 0)
      list.Problems.push_back("record " + std::to_string(i) + ": its days are out of range");
    // A bad record is still listed, since later cards are found by position.
    list.Recs.push_back(r);
  }
  if (bytes.size() % TCardDueRec::kSize != 0)
    list.Problems.push_back("record " + std::to_string(n) + ": cut short");
  return list;
}

// Only trailing empty records may go; dropping one in the middle would renumber the later cards.
// Of already gives empty days past the end.
void TDueDatesFile::Write(std::vector<TCardDueRec> recs) {
  while (!recs.empty() && recs.back() == TCardDueRec()) recs.pop_back();
  std::vector<uint8_t> bytes(recs.size() * TCardDueRec::kSize);
  for (std::size_t i = 0; i < recs.size(); ++i)
    recs[i].Encode(bytes.data() + i * TCardDueRec::kSize);
  file_.Replace(bytes);
}
