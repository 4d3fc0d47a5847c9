/*
 * Projects checkbook and card balances over the coming days and lays the result out as text lines.
 * ReadBalances gathers the present state from the files, and a file that fails to open does not
 * stop it: the projection goes on without that data. Project then works from this state and the
 * schedules alone: it dates the occurrences, turns them into register entries, runs the balances
 * through them in date order and last takes each card's final value. UpcomingLines formats what
 * Project returns and calculates nothing itself.
 */
#include "app/upcoming_rules.h"

#include <algorithm>

#include "app/schedule_text.h"
#include "cardtrans/card_trans_entry.h"
#include "checkbook/check_entry_rules.h"
#include "common/convert.h"
#include "common/globals.h"
#include "data/card_trans_file.h"
#include "data/check_file.h"
#include "data/due_dates_file.h"
#include "data/recurrence.h"
#include "sys/io_result.h"
#include "ui/error_text.h"

namespace {

// Every card transaction, read once.
std::vector<TCardTransRec> ReadCardTrans(TRegisterBalances& now) {
  // A missing file counts as no transactions, while another open error goes into Problems. The
  // result is empty in both cases, so CardValues falls back to the limits.
  TCardTransFile trans;
  const int code = trans.Init(CardTransFileName(), false);
  sys::FetchIOResult();
  if (code != 0) {
    if (code != sys::kFileNotFound) now.Problems.push_back(ErrorCause(code, CardTransFileName()));
    return {};
  }
  std::vector<TCardTransRec> recs = trans.ReadRange(0, trans.Count());
  trans.Done();
  return recs;
}

// The running value of each card now: its last transaction's, else its limit (0 without).
std::vector<double> CardValues(const std::vector<TCardRec>& cards,
                               const std::vector<TCardTransRec>& trans) {
  // Later records overwrite earlier ones, so the last in file order wins: a limit of 1000 followed
  // by running values of 900 and 850 ends as 850. A transaction whose card number has no place in
  // the list is skipped.
  std::vector<double> values;
  values.reserve(cards.size());
  for (const TCardRec& c : cards) values.push_back(c.CreditLimit.ToDouble());
  for (const TCardTransRec& t : trans) {
    if (t.CardNo >= 0 && static_cast<std::size_t>(t.CardNo) < values.size())
      values[static_cast<std::size_t>(t.CardNo)] = t.Running.ToDouble();
  }
  return values;
}

// A single entry in list.Problems discards all the records, so no statement is built from a list
// read only in part. The problems are still passed on, with the file's name in front.
std::vector<TCardDueRec> ReadDueDates(TRegisterBalances& now) {
  TDueDatesFile file;
  TDueDatesList list = file.Open(DataDir, false);
  if (list.Code != 0 && list.Code != sys::kFileNotFound)
    now.Problems.push_back(ErrorCause(list.Code, DataDir + "/" + kDueDatesName));
  for (const std::string& p : list.Problems)
    now.Problems.push_back(std::string(kDueDatesName) + ", " + p);
  return list.Problems.empty() ? list.Recs : std::vector<TCardDueRec>();
}

// Each card with due dates, with its value after the scheduled entries.
std::vector<TProjectedCard> ProjectedCards(const TProjection& p, const TRegisterBalances& now) {
  // Must run after RunBalances, since it copies e.Balance. The entries are in date order, so the
  // last match leaves the balance after the card's final entry; a card without entries keeps its
  // present value. The statement's card number indexes Cards and CardValues unchecked, so all
  // three must come from the same ReadBalances.
  std::vector<TProjectedCard> cards;
  for (const TCardStatement& s : now.Statements) {
    TProjectedCard c;
    c.Statement = s;
    const auto k = static_cast<std::size_t>(s.CardNo);
    c.HasLimit = !now.Cards[k].CreditLimit.IsZero();
    c.After = now.CardValues[k];
    for (const TProjectedEntry& e : p.Entries) {
      const TProjectedRegister& r = p.Registers[e.Register];
      if (r.IsCard && r.CardNo == s.CardNo) c.After = e.Balance;
    }
    cards.push_back(c);
  }
  return cards;
}

// Keeps the file's order and leaves no record out, because a card's number is its position in this
// list.
std::vector<TCardRec> ReadCardList(TRegisterBalances& now) {
  std::vector<TCardRec> cards;
  TCardFile file;
  const int code = file.Init(CardFileName(), false);
  sys::FetchIOResult();
  if (code != 0) {
    if (code != sys::kFileNotFound) now.Problems.push_back(ErrorCause(code, CardFileName()));
    return cards;
  }
  for (int32_t i = 0; i < file.Count(); ++i) {
    TCardRec c;
    file.Read(i, c);
    cards.push_back(c);
  }
  file.Done();
  return cards;
}

// Unlike with the card files, a missing file is reported here too. On failure `balance` is not
// set, so the caller must go by the result.
bool ReadCheckbook(const std::string& name, double& balance, std::vector<std::string>& problems) {
  TCheckFile file;
  const std::string path = DataDir + "/" + name;
  const int code = file.Init(path, false);
  sys::FetchIOResult();
  if (code != 0) {
    problems.push_back(ErrorCause(code, path));
    return false;
  }
  balance = LastBalance(file).ToDouble();
  file.Done();
  return true;
}

// Builds the projection's registers and finds them for each entry.
class Registers {
 public:
  // Both references are kept, so `now` and `out` must outlive this object. Registers are handed
  // out as indexes, because a later Add may move the elements of `out` and leave pointers to them
  // dangling.
  Registers(const TRegisterBalances& now, std::vector<TProjectedRegister>& out)
      : now_(now), out_(out) {}

  // The checkbook's place; false when it could not be read.
  bool Checkbook(const std::string& name, std::size_t& at) {
    // A register is added at its first entry and found again afterwards, so all schedules that use
    // it share one running balance.
    for (std::size_t i = 0; i < out_.size(); ++i)
      if (!out_[i].IsCard && out_[i].Label == name) return (at = i), true;
    for (const auto& [n, balance] : now_.Checkbooks) {
      if (n != name) continue;
      at = Add(name, false, -1, false, balance);
      return true;
    }
    return false;
  }
  bool Card(int32_t cardNo, std::size_t& at) {
    for (std::size_t i = 0; i < out_.size(); ++i)
      if (out_[i].IsCard && out_[i].CardNo == cardNo) return (at = i), true;
    if (cardNo < 0 || static_cast<std::size_t>(cardNo) >= now_.Cards.size()) return false;
    const auto k = static_cast<std::size_t>(cardNo);
    const TCardRec& c = now_.Cards[k];
    at = Add(c.Description.Str(), true, cardNo, !c.CreditLimit.IsZero(), now_.CardValues[k]);
    return true;
  }
  // The index is not checked: call this only for a number that Card has accepted.
  const TCardRec& CardRec(int32_t cardNo) const {
    return now_.Cards[static_cast<std::size_t>(cardNo)];
  }

 private:
  std::size_t Add(std::string label, bool isCard, int32_t cardNo, bool hasLimit, double start) {
    TProjectedRegister r;
    r.Label = std::move(label);
    r.IsCard = isCard;
    r.CardNo = cardNo;
    r.HasLimit = hasLimit;
    r.Start = start;
    out_.push_back(std::move(r));
    return out_.size() - 1;
  }
  const TRegisterBalances& now_;
  std::vector<TProjectedRegister>& out_;
};

struct Pending {
  TDate Date;
  // Index into the `recs` given to Project.
  std::size_t Schedule;
};

// Balance and Warn keep their defaults until RunBalances fills them in.
TProjectedEntry Entry(const TDate& d, std::size_t reg, std::string description, double amount) {
  TProjectedEntry e;
  e.Date = d;
  e.Register = reg;
  e.Description = std::move(description);
  e.Amount = amount;
  return e;
}

// The register effects of one occurrence: one entry, and for a card payment by check the
// payment on the card too.
void AddEffects(const TScheduleRec& s, const TDate& d, Registers& regs,
                std::vector<TProjectedEntry>& out) {
  std::size_t at = 0;
  if (s.Register == skCard) {
    if (!regs.Card(s.CardNo, at)) return;
    // The amount depends on the card's limit as well as on the type, so the card has to be found
    // first.
    const Real48 amount =
        SignedCardAmount(s.TransType, s.Amount, regs.CardRec(s.CardNo).CreditLimit);
    out.push_back(Entry(d, at, s.Description.Str(), amount.ToDouble()));
    return;
  }
  if (!regs.Checkbook(s.Checkbook.Str(), at)) return;
  const Real48 amount = SignedAmount(s.TransType, s.Amount);
  out.push_back(Entry(d, at, s.Description.Str(), amount.ToDouble()));
  std::size_t card = 0;
  // If the card is unknown, the checkbook's entry stays, under the schedule's own description.
  if (s.TransType != ctCardPayment || !regs.Card(s.CardNo, card)) return;
  const TCardRec& c = regs.CardRec(s.CardNo);
  // This still means the checkbook's entry; once the card's entry is pushed, out.back() is that
  // one.
  out.back().Description = CardPaymentDescription(c);
  TCheckRec check;
  check.Amount = amount;
  out.push_back(Entry(d, card, "PAYMENT", BuildCardPayment(check, s.CardNo, c).Amount.ToDouble()));
}

// Runs the balances through the entries, marking the lows.
void RunBalances(TProjection& p) {
  // value[i] is the running balance of p.Registers[i], so the two must keep the same order.
  std::vector<double> value;
  for (TProjectedRegister& r : p.Registers) {
    value.push_back(r.Start);
    r.Lowest = r.Start;
    r.Warn = (!r.IsCard || r.HasLimit) && r.Start < 0;
  }
  for (TProjectedEntry& e : p.Entries) {
    TProjectedRegister& r = p.Registers[e.Register];
    e.Balance = value[e.Register] += e.Amount;
    const bool low = !r.IsCard || r.HasLimit;  // a card without a limit has no floor
    // The half-cent margin absorbs the rounding of doubles: 0.30 - 0.10 - 0.20 comes out a trace
    // below zero and is not marked, while -0.01 is.
    e.Warn = low && e.Balance < -0.005;
    if (e.Warn) r.Warn = true;
    // Strictly lower, so a tie keeps the earlier date: from 100, entries of -30, +50 and -50 give
    // 70, 120 and 70, and LowestOn stays at the first 70.
    if (e.Balance < r.Lowest) {
      r.Lowest = e.Balance;
      r.LowestOn = e.Date;
    }
  }
}

}  // namespace

TRegisterBalances ReadBalances(const std::vector<TScheduleRec>& recs) {
  TRegisterBalances now;
  for (const TScheduleRec& s : recs) {
    if (s.Register != skCheckbook) continue;
    const std::string name = s.Checkbook.Str();
    const bool seen = std::any_of(now.Checkbooks.begin(), now.Checkbooks.end(),
                                  [&](const auto& c) { return c.first == name; });
    double balance = 0;
    if (!seen && ReadCheckbook(name, balance, now.Problems))
      now.Checkbooks.emplace_back(name, balance);
  }
  // The cards come first: the values and the statements below are both built on this list.
  now.Cards = ReadCardList(now);
  const std::vector<TCardTransRec> trans = ReadCardTrans(now);
  now.CardValues = CardValues(now.Cards, trans);
  now.Statements = CardStatements(now.Cards, trans, ReadDueDates(now), Today());
  return now;
}

TProjection Project(const std::vector<TScheduleRec>& recs, const TRegisterBalances& now,
                    const TDate& today, int days, std::size_t limit) {
  const TDate through = AddDays(today, days);
  std::vector<Pending> pending;
  for (std::size_t i = 0; i < recs.size() && pending.size() < limit; ++i) {
    for (const TDate& d : OccurrencesBetween(recs[i], recs[i].LastDone, through, limit))
      pending.push_back({d, i});
  }
  // RunBalances relies on date order. The stable sort keeps occurrences of the same day in the
  // order of their schedules.
  std::stable_sort(pending.begin(), pending.end(),
                   [](const Pending& a, const Pending& b) { return a.Date < b.Date; });
  TProjection p;
  Registers regs(now, p.Registers);
  for (const Pending& e : pending) AddEffects(recs[e.Schedule], e.Date, regs, p.Entries);
  // Has to come before RunBalances, which changes the date only when a balance falls below Start.
  for (TProjectedRegister& r : p.Registers) r.LowestOn = today;
  RunBalances(p);
  p.Cards = ProjectedCards(p, now);
  return p;
}

namespace {

void AddCardLines(const TProjection& p, std::vector<std::string>& lines) {
  if (p.Cards.empty()) return;
  lines.emplace_back();
  lines.emplace_back("Card            Statement  Due on      Credit left after payments");
  for (const TProjectedCard& c : p.Cards) {
    lines.push_back(
        FitWidth(c.Statement.Label, 14) + AmountStr(c.Statement.Balance, 11) + "  " +
        ScheduleDateText(c.Statement.DueOn) + "  " +
        (c.HasLimit ? AmountStr(c.After, 11) : "no limit, owes" + AmountStr(c.After, 11)));
  }
}

}  // namespace

std::vector<std::string> UpcomingLines(const TProjection& p, int days) {
  std::vector<std::string> lines{
      "Date        Register        Description              Amount     Balance"};
  if (p.Entries.empty())
    lines.push_back("No scheduled transactions in the next " + std::to_string(days) + " days.");
  for (const TProjectedEntry& e : p.Entries) {
    // With a date of ten characters the fields take 10 + 2 + 14 + 2 + 20 + 11 + 12 = 71 columns,
    // and the mark makes it 74. The heading is spaced to match, so change both together.
    lines.push_back(ScheduleDateText(e.Date) + "  " + FitWidth(p.Registers[e.Register].Label, 14) +
                    "  " + FitWidth(e.Description, 20) + AmountStr(e.Amount, 11) +
                    AmountStr(e.Balance, 12) + (e.Warn ? "  !" : ""));
  }
  if (!p.Registers.empty()) {
    lines.emplace_back();
    lines.emplace_back("Lowest balance ahead");
  }
  for (const TProjectedRegister& r : p.Registers) {
    std::string line = FitWidth(r.Label, 14) + "  " + AmountStr(r.Lowest, 11) + " on " +
                       ScheduleDateText(r.LowestOn);
    // RunBalances marks a card only if it has a limit, so this wording fits.
    if (r.Warn) line += r.IsCard ? "  past the limit" : "  below zero";
    lines.push_back(line);
  }
  AddCardLines(p, lines);
  return lines;
}
