#pragma once
// The cards' statement closing day and payment due day, ".tallywick.duedates" beside the
// card file: record N is card N's (4 bytes: the closing day, the due day, two bytes kept 0;
// a day of 0 is none). Read whole, bounded, bad records named; a card delete renumbers it in
// the same step (data/card_keyed.h).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "data/side_file.h"

inline constexpr char kDueDatesName[] = ".tallywick.duedates";
inline constexpr std::size_t kMaxDueDates = 9999;  // a card number below DeletedCard

struct TCardDueRec {
  static constexpr std::size_t kSize = 4;
  uint8_t ClosingDay = 0;  // 1..31; 0: not given
  uint8_t DueDay = 0;      // 1..31; 0: not given

  void Encode(uint8_t* out) const;
  static TCardDueRec Decode(const uint8_t* in);
  bool Given() const { return ClosingDay != 0 && DueDay != 0; }
  friend bool operator==(const TCardDueRec&, const TCardDueRec&) = default;
};

struct TDueDatesList {
  int Code = 0;  // the outcome of opening; 2: none given yet
  std::vector<TCardDueRec> Recs;
  std::vector<std::string> Problems;
  bool Writable() const { return (Code == 0 || Code == 2) && Problems.empty(); }
  // Card `n`'s days (none when not given).
  TCardDueRec Of(std::size_t n) const { return n < Recs.size() ? Recs[n] : TCardDueRec(); }
};

class TDueDatesFile {
 public:
  TDueDatesList Open(const std::string& dir, bool create);
  // The whole file, in the running operation; trailing cards without days are not kept.
  void Write(std::vector<TCardDueRec> recs);
  void Close() { file_.Close(); }

 private:
  data::TSideFile file_;
};
