#include "cli/import_plan.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <tuple>
#include <utility>

#include "common/real48.h"
#include "sys/transaction.h"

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

using CheckKey = std::tuple<int16_t, int64_t>;
using OtherKey = std::tuple<uint16_t, uint16_t, uint16_t, int64_t, std::string>;

// Amounts beyond this are refused even where the format would still hold them: cents no
// longer compare exactly there, and no register holds such sums.
constexpr double kLargestAmount = 1e15;
// Below the format's top (about 1.7e38) with room, so the sum can never round past it.
constexpr double kLargestBalance = 1e38;

// Existing records by match key, each a queue of positions in file order; a record matches
// one statement line at most.
class Matcher {
 public:
  explicit Matcher(const std::vector<TCheckRec>& existing) : used_(existing.size(), false) {
    for (int32_t i = static_cast<int32_t>(existing.size()) - 1; i >= 0; --i) {
      const TCheckRec& r = existing[static_cast<std::size_t>(i)];
      const double amount = r.Amount.ToDouble();
      if (std::fabs(amount) >= kLargestAmount) continue;  // nothing on a statement can match it
      if (r.CheckNum != 0) byCheck_[{r.CheckNum, Cents(amount)}].push_back(i);
      byOther_[{r.Year, r.Month, r.Day, Cents(amount), DescKey(r.Description.View())}].push_back(i);
    }
  }

  // The position of the record the line matches, now taken, or -1.
  int32_t Match(const StatementLine& line) {
    if (line.CheckNum != 0) {
      auto it = byCheck_.find({line.CheckNum, Cents(line.Amount)});
      return it == byCheck_.end() ? -1 : Take(it->second);
    }
    auto it = byOther_.find({line.Date.Year, line.Date.Month, line.Date.Day, Cents(line.Amount),
                             DescKey(line.Description)});
    return it == byOther_.end() ? -1 : Take(it->second);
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

  std::map<CheckKey, std::vector<int32_t>> byCheck_;
  std::map<OtherKey, std::vector<int32_t>> byOther_;
  std::vector<bool> used_;
};

// The record a statement line adds, on top of `balance`: paid unless the statement says not.
TCheckRec NewRecord(const StatementLine& line, const Real48& amount, const Real48& balance) {
  TCheckRec rec;
  rec.Description = line.Description;
  rec.Year = line.Date.Year;
  rec.Month = line.Date.Month;
  rec.Day = line.Date.Day;
  rec.TransType = CheckTypeFor(line);
  rec.CheckNum = line.CheckNum;
  rec.Amount = amount;
  rec.Balance = balance;
  rec.Paid = line.Paid ? 1 : 0;
  return rec;
}

ImportPlan Refused(ImportPlan plan, int line, const char* problem) {
  plan.Ok = false;
  plan.Error = {line, problem};
  return plan;
}

}  // namespace

ImportPlan PlanImport(const std::vector<TCheckRec>& existing,
                      const std::vector<StatementLine>& lines) {
  ImportPlan plan;
  Matcher matcher(existing);
  // In date order, statement order within a day; the lines themselves stay where they are.
  std::vector<std::size_t> order(lines.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&lines](std::size_t a, std::size_t b) {
    return lines[a].Date < lines[b].Date;
  });

  Real48 balance = existing.empty() ? Real48() : existing.back().Balance;
  for (const std::size_t index : order) {
    const StatementLine& line = lines[index];
    Real48 amount;
    if (!std::isfinite(line.Amount) || std::fabs(line.Amount) >= kLargestAmount ||
        !Real48::TryFromDouble(line.Amount, amount))
      return Refused(std::move(plan), line.Line, "amount out of range");
    const int32_t match = matcher.Match(line);
    if (match >= 0) {
      // A line the statement itself calls unpaid marks nothing.
      if (existing[static_cast<std::size_t>(match)].Paid == 0 && line.Paid) {
        plan.MarkPaid.push_back(match);
      } else {
        ++plan.AlreadyThere;
      }
      continue;
    }
    Real48 next;
    const double sum = balance.ToDouble() + amount.ToDouble();
    if (std::fabs(sum) >= kLargestBalance || !Real48::TryFromDouble(sum, next))
      return Refused(std::move(plan), line.Line, "running balance out of range");
    balance = balance + amount;
    plan.Appends.push_back(NewRecord(line, amount, balance));
  }
  std::sort(plan.MarkPaid.begin(), plan.MarkPaid.end());
  return plan;
}

void ApplyImport(TCheckFile& file, const ImportPlan& plan) {
  // One operation: a crash, a kill or a full disk leaves the register as it was before the
  // import or with all of it, never with a part.
  sys::Transaction op;
  for (const int32_t pos : plan.MarkPaid) {
    TCheckRec rec;
    file.Read(pos, rec);
    rec.Paid = 1;
    file.Write(pos, rec);
  }
  for (const TCheckRec& rec : plan.Appends) file.Append(rec);
}

}  // namespace cli
