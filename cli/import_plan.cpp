#include "cli/import_plan.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>
#include <utility>

#include "cli/statement_fields.h"
#include "common/convert.h"
#include "common/convert_fields.h"
#include "common/real48.h"
#include "store/transaction.h"

namespace cli {

namespace {

// Amounts compare in cents: a typed "25.00" and a statement's "25.00" may round to the format
// by different paths, and a register never holds fractions of a cent on purpose.
int64_t Cents(double v) {
  return std::llround(v * 100.0);
}

// Descriptions compare without regard to ASCII case or trailing blanks.
std::string DescKey(std::string_view d) {
  std::string out;
  for (const char c : d) out += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

using CheckKey = std::tuple<int32_t, int64_t>;
using OtherKey = std::tuple<uint16_t, uint16_t, uint16_t, int64_t, std::string>;

// Amounts beyond this are refused even where the format would still hold them: cents no
// longer compare exactly there, and no register holds such sums.
constexpr double kLargestAmount = 1e15;
// Below the format's top (about 1.7e38) with room, so the sum can never round past it.
constexpr double kLargestBalance = 1e38;

// Days since 1970-01-01 of a calendar date (the proleptic Gregorian calendar).
int32_t DayNumber(const TDate& d) {
  const int y = d.Year - (d.Month <= 2 ? 1 : 0);
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (d.Month + (d.Month > 2 ? -3 : 9)) + 2) / 5 + d.Day - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

constexpr uint16_t kVoid = 0, kCheckType = 1, kOtherType = 5;

// A record of type `rec` can be what the bank reports as a line of type `line`: the same
// type, or either is OTHER (the bank's or the user's catch-all); a void record never.
bool Compatible(uint16_t line, const TCheckRec& rec, int32_t lineCheckNum) {
  if (rec.TransType == kVoid) return false;
  if (line == kCheckType && rec.TransType == kCheckType)
    return rec.CheckNum == 0 || rec.CheckNum == lineCheckNum;
  return line == rec.TransType || line == kOtherType || rec.TransType == kOtherType;
}

// Existing records by match key, each a queue of positions in file order; a record matches
// one statement line at most.
class Matcher {
 public:
  explicit Matcher(const std::vector<TCheckRec>& existing)
      : existing_(existing), used_(existing.size(), false) {
    for (int32_t i = static_cast<int32_t>(existing.size()) - 1; i >= 0; --i) {
      const TCheckRec& r = existing[static_cast<std::size_t>(i)];
      const double amount = r.Amount.ToDouble();
      if (std::fabs(amount) >= kLargestAmount) continue;  // nothing on a statement can match it
      if (r.CheckNum != 0) byCheck_[{r.CheckNum, Cents(amount)}].push_back(i);
      byOther_[{r.Year, r.Month, r.Day, Cents(amount), DescKey(r.Description.View())}].push_back(i);
      const TDate date{r.Year, r.Month, r.Day};
      if (IsCalendarDate(date)) near_.insert({Cents(amount), DayNumber(date), i});
    }
  }

  // The position of the record the line matches by number, or by date and description, now
  // taken; or -1.
  int32_t Match(const StatementLine& line) {
    if (line.CheckNum != 0) {
      auto it = byCheck_.find({line.CheckNum, Cents(line.Amount)});
      return it == byCheck_.end() ? -1 : Take(it->second);
    }
    auto it = byOther_.find({line.Date.Year, line.Date.Month, line.Date.Day, Cents(line.Amount),
                             DescKey(line.Description)});
    return it == byOther_.end() ? -1 : Take(it->second);
  }

  // The record of the line's amount and a compatible type nearest the line's date (within
  // kMatchDays; the earlier position on a tie), now taken; or -1. An unpaid record is what
  // the user typed and the bank now reports. A paid one counts too, unless it carries the
  // bank's own text for this line: it was typed and then matched by an earlier import of
  // this statement (so a second import adds nothing), where a record made from an earlier
  // bank line is no match for a new line of the same text and amount a few days later.
  int32_t MatchNear(const StatementLine& line) {
    const int64_t cents = Cents(line.Amount);
    const int32_t day = DayNumber(line.Date);
    const uint16_t type = CheckTypeFor(line);
    int32_t best = -1, bestDistance = kMatchDays + 1;
    std::string desc;  // made when a paid candidate needs it
    bool haveDesc = false;
    const auto sameText = [&](const TCheckRec& rec) {
      if (!haveDesc) desc = DescKey(line.Description);
      haveDesc = true;
      return DescKey(rec.Description.View()) == desc;
    };
    for (auto it = near_.lower_bound({cents, day - kMatchDays, 0});
         it != near_.end() && std::get<0>(*it) == cents && std::get<1>(*it) <= day + kMatchDays;
         ++it) {
      const int32_t pos = std::get<2>(*it);
      const TCheckRec& rec = existing_[static_cast<std::size_t>(pos)];
      const int32_t distance = std::abs(std::get<1>(*it) - day);
      if (used_[static_cast<std::size_t>(pos)] || distance > bestDistance ||
          (distance == bestDistance && pos > best) || !Compatible(type, rec, line.CheckNum) ||
          (rec.Paid != 0 && sameText(rec)))
        continue;
      best = pos;
      bestDistance = distance;
    }
    if (best >= 0) used_[static_cast<std::size_t>(best)] = true;
    return best;
  }

 private:
  int32_t Take(std::vector<int32_t>& queue) {
    while (!queue.empty()) {
      const int32_t pos = queue.back();
      queue.pop_back();
      if (!used_[static_cast<std::size_t>(pos)]) {
        used_[static_cast<std::size_t>(pos)] = true;
        return pos;
      }
    }
    return -1;
  }

  const std::vector<TCheckRec>& existing_;
  std::map<CheckKey, std::vector<int32_t>> byCheck_;
  std::map<OtherKey, std::vector<int32_t>> byOther_;
  std::set<std::tuple<int64_t, int32_t, int32_t>> near_;  // cents, day number, position
  std::vector<bool> used_;
};

// The record a statement line adds, cleared by the bank, on top of `balance`.
TCheckRec NewRecord(const StatementLine& line, const Real48& amount, const Real48& balance) {
  TCheckRec rec;
  rec.Description = line.Description;
  rec.Year = line.Date.Year;
  rec.Month = line.Date.Month;
  rec.Day = line.Date.Day;
  rec.TransType = CheckTypeFor(line);
  rec.CheckNum = static_cast<int16_t>(line.CheckNum);
  rec.Amount = amount;
  rec.Balance = balance;
  rec.Paid = line.Paid ? 1 : 0;
  return rec;
}

ImportPlan Refused(ImportPlan plan, int line, std::string problem) {
  plan.Ok = false;
  plan.Error = {line, std::move(problem)};
  return plan;
}

// A check number the record cannot hold stays in the description, in front: "#50001 RENT".
StatementLine NumberInDescription(StatementLine line) {
  // Appended piece by piece: g++ -O3 sees a false overlap in "#" + std::string.
  std::string desc(1, '#');
  desc += std::to_string(line.CheckNum);
  if (!line.Description.empty()) {
    desc += ' ';
    desc += line.Description;
  }
  if (desc.size() > 20) desc.resize(20);
  line.Description = desc;
  line.CheckNum = 0;
  constexpr int kCheck = 1;
  if (line.RegisterType < 0 && line.Amount <= 0) line.RegisterType = kCheck;  // still a check
  return line;
}

// Why the register cannot hold the line as the statement gives it, or nothing.
std::string LineProblem(const StatementLine& line, Real48& amount) {
  if (line.Date.Year < 1900 || line.Date.Year > 9999 || !IsCalendarDate(line.Date))
    return "date " + IntStr(line.Date.Month, 0) + "/" + IntStr(line.Date.Day, 0) + "/" +
           IntStr(line.Date.Year, 0) + " cannot be shown or exported (years 1900 to 9999)";
  if (!std::isfinite(line.Amount) || std::fabs(line.Amount) >= kLargestAmount ||
      !Real48::TryFromDouble(line.Amount, amount))
    return "amount out of range";
  // The register's number format holds 40 bits: beyond about 10^10 not every cent. The
  // texts are equal when cents and sign are (the common case, without making them).
  uint64_t asRead = 0, asStored = 0;
  const bool sameText = SmallAmountCents(line.Amount, asRead) &&
                        SmallAmountCents(amount.ToDouble(), asStored) && asRead == asStored &&
                        (line.Amount < 0) == (amount.ToDouble() < 0);
  if (!sameText && AmountStr(amount, 0) != AmountStr(line.Amount, 0))
    return "amount " + AmountStr(line.Amount, 0) + " does not store to the cent (it would be " +
           AmountStr(amount, 0) + ")";
  return {};
}

}  // namespace

namespace {

// The lines in date order (statement order within a day), a number too large for a record
// moved into the description: each points into `lines`, or into `mended` for such a line.
std::vector<const StatementLine*> Prepared(const std::vector<StatementLine>& lines,
                                           std::vector<StatementLine>& mended, ImportPlan& plan) {
  const auto tooLarge = [](const StatementLine& line) {
    return line.CheckNum > kLargestCheckNum || line.CheckNum < 0;
  };
  mended.reserve(static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), tooLarge)));
  // Sorted by date and then position: the order a stable sort by date gives.
  std::vector<std::pair<uint64_t, const StatementLine*>> keyed;
  keyed.reserve(lines.size());
  for (const StatementLine& line : lines) {
    const StatementLine* at = &line;
    if (tooLarge(line)) {
      mended.push_back(NumberInDescription(line));
      at = &mended.back();
      ++plan.NumbersInDescription;
    }
    const uint64_t day =
        uint64_t{line.Date.Year} << 32 | uint64_t{line.Date.Month} << 16 | uint64_t{line.Date.Day};
    keyed.emplace_back(day, at);
  }
  const auto earlier = [](const auto& a, const auto& b) { return a.first < b.first; };
  // Most statements come in date order already.
  if (!std::is_sorted(keyed.begin(), keyed.end(), earlier))
    std::stable_sort(keyed.begin(), keyed.end(), earlier);
  std::vector<const StatementLine*> sorted(keyed.size());
  for (std::size_t i = 0; i < keyed.size(); ++i) sorted[i] = keyed[i].second;
  return sorted;
}

// The record each line matches, or -1: the exact rules for every line first, so that a near
// match never takes the record another line names exactly.
std::vector<int32_t> Matches(const std::vector<TCheckRec>& existing,
                             const std::vector<const StatementLine*>& sorted) {
  std::vector<int32_t> match(sorted.size(), -1);
  if (existing.empty()) return match;  // nothing to match
  Matcher matcher(existing);
  for (std::size_t i = 0; i < sorted.size(); ++i) match[i] = matcher.Match(*sorted[i]);
  for (std::size_t i = 0; i < sorted.size(); ++i)
    if (match[i] < 0) match[i] = matcher.MatchNear(*sorted[i]);
  return match;
}

// Why the appends do not fit the register, or nothing.
std::string RoomProblem(std::size_t existing, std::size_t appends) {
  const auto room =
      static_cast<std::size_t>(std::max<int64_t>(0, kMaxRecords - static_cast<int64_t>(existing)));
  if (appends <= room) return {};
  return "the import would add " + std::to_string(appends) + " records and the register holds " +
         std::to_string(kMaxRecords) + " at most: " + std::to_string(room) + " more fit";
}

}  // namespace

ImportPlan PlanImport(const std::vector<TCheckRec>& existing,
                      const std::vector<StatementLine>& lines) {
  ImportPlan plan;
  std::vector<StatementLine> mended;
  const std::vector<const StatementLine*> sorted = Prepared(lines, mended, plan);
  std::vector<Real48> amounts(sorted.size());
  for (std::size_t i = 0; i < sorted.size(); ++i)
    if (std::string problem = LineProblem(*sorted[i], amounts[i]); !problem.empty())
      return Refused(std::move(plan), sorted[i]->Line, std::move(problem));
  const std::vector<int32_t> match = Matches(existing, sorted);

  std::vector<std::pair<int32_t, std::size_t>> marks;
  Real48 balance = existing.empty() ? Real48() : existing.back().Balance;
  plan.Appends.reserve(sorted.size());
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    const StatementLine& line = *sorted[i];
    if (match[i] >= 0) {
      if (existing[static_cast<std::size_t>(match[i])].Paid == 0 && line.Paid) {
        marks.emplace_back(match[i], i);
      } else {
        ++plan.AlreadyThere;
      }
      continue;
    }
    Real48 next;
    const double sum = balance.ToDouble() + amounts[i].ToDouble();
    if (std::fabs(sum) >= kLargestBalance || !Real48::TryFromDouble(sum, next))
      return Refused(std::move(plan), line.Line, "running balance out of range");
    balance = balance + amounts[i];
    plan.Appends.push_back(NewRecord(line, amounts[i], balance));
    plan.AppendCategories.push_back(line.Category);
  }
  if (std::string problem = RoomProblem(existing.size(), plan.Appends.size()); !problem.empty())
    return Refused(std::move(plan), 0, std::move(problem));
  std::sort(marks.begin(), marks.end());
  for (const auto& [pos, i] : marks) {
    plan.MarkPaid.push_back(pos);
    plan.MatchedBy.push_back(*sorted[i]);
  }
  return plan;
}

void ApplyImport(TCheckFile& file, const ImportPlan& plan, bool categories) {
  // One operation: a crash, a kill or a full disk leaves the register as it was before the
  // import or with all of it, never with a part.
  store::Transaction op;
  for (const int32_t pos : plan.MarkPaid) {
    TCheckRec rec;
    file.Read(pos, rec);
    rec.Paid = 1;
    file.Write(pos, rec);
  }
  const int32_t first = file.Count();
  for (const TCheckRec& rec : plan.Appends) file.Append(rec);
  if (categories) file.SetOwnCategories(first, plan.AppendCategories);
}

}  // namespace cli
