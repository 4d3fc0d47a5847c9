/*
 * Turns schedules into register entries: DueEntries collects the occurrences, PlanPost splits them
 * by the choices made, and PostEntries books them. Booking works on a copy of the schedules inside
 * one store::Transaction. PostCheck and PostCardTransaction test that balances stay in range
 * before they store, and return an empty string or the text of the problem. The first problem
 * refuses the transaction, and the caller's schedules change after it has ended well. PostingFiles
 * keeps the registers open across entries and closes them at the end.
 */
#include "app/schedule_post.h"

#include <algorithm>
#include <map>
#include <memory>

#include "cardtrans/card_trans_entry.h"
#include "checkbook/check_entry_rules.h"
#include "common/globals.h"
#include "data/recurrence.h"
#include "data/sum_checks.h"
#include "store/history.h"
#include "store/transaction.h"
#include "sys/io_result.h"
#include "ui/error_text.h"

namespace {

// The registers one posting books in, each opened once.
class PostingFiles {
 public:
  explicit PostingFiles(std::string dir) : dir_(std::move(dir)) {}
  // checks_ holds registers whose Init succeeded, and cardsOpen_ is set once both card files are
  // open, so Done is not called here for a file that failed to open.
  ~PostingFiles() {
    for (auto& [name, file] : checks_) file->Done();
    if (cardsOpen_) {
      trans_.Done();
      cards_.Done();
    }
  }
  PostingFiles(const PostingFiles&) = delete;
  PostingFiles& operator=(const PostingFiles&) = delete;

  // The checkbook `name` of the folder; nullptr with `problem` set when it does not open.
  TCheckFile* Checkbook(const std::string& name, std::string& problem) {
    auto found = checks_.find(name);
    if (found != checks_.end()) return found->second.get();
    auto file = std::make_unique<TCheckFile>();
    const int code = file->Init(dir_ + "/" + name, false);
    sys::FetchIOResult();
    if (code != 0) {
      problem = ErrorCause(code, dir_ + "/" + name);
      return nullptr;
    }
    // Stored only after it opened, so a later call tries a failed name again.
    return checks_.emplace(name, std::move(file)).first->second.get();
  }

  // Whether the card files are open and card `cardNo` is in them; `problem` when not.
  bool Card(int32_t cardNo, std::string& problem) {
    if (!cardsOpen_) {
      cardsOpenFailed_ = CardFileName();
      int code = cards_.Init(cardsOpenFailed_, false);
      if (code == 0) {
        cardsOpenFailed_ = CardTransFileName();
        code = trans_.Init(cardsOpenFailed_, false);
        // Either both card files stay open or neither does: cardsOpen_ remains false on this path,
        // so the destructor would not close cards_.
        if (code != 0) cards_.Done();
      }
      sys::FetchIOResult();
      if (code != 0) {
        problem = ErrorCause(code, cardsOpenFailed_);
        return false;
      }
      cardsOpen_ = true;
    }
    if (cardNo < cards_.Count()) return true;
    problem = "card " + std::to_string(cardNo) + " is not in the card file";
    return false;
  }
  TCardFile& Cards() { return cards_; }
  TCardTransFile& Trans() { return trans_; }

 private:
  std::string dir_;
  std::map<std::string, std::unique_ptr<TCheckFile>> checks_;
  TCardFile cards_;
  TCardTransFile trans_;
  bool cardsOpen_ = false;
  std::string cardsOpenFailed_;  // the card file being opened
};

constexpr char kOutOfRange[] = "a balance would leave the range of the numbers kept";

// The check Add Check would append for the schedule on `date`.
TCheckRec CheckFor(const TScheduleRec& s, const TDate& date, TCheckFile& file) {
  TCheckEntry entry;
  entry.CheckNum = s.CheckNum;
  entry.Amount = SignedAmount(s.TransType, s.Amount);
  entry.Year = date.Year;
  entry.Month = date.Month;
  entry.Day = date.Day;
  return BuildNewCheck(entry, s.TransType, s.Description.View(), LastBalance(file));
}

std::string PostCheck(const TScheduleRec& s, const TDate& date, PostingFiles& files) {
  std::string problem;
  TCheckFile* file = files.Checkbook(s.Checkbook.Str(), problem);
  if (file == nullptr) return problem;
  TCheckRec check = CheckFor(s, date, *file);
  if (!CheckAppendFits(*file, check.Amount)) return kOutOfRange;
  if (s.TransType != ctCardPayment) {
    StoreNewCheck(*file, check, nullptr, nullptr);
    return {};
  }
  // Both registers are tested before either is stored, so a missing card or a card balance out of
  // range leaves the check unwritten too.
  if (!files.Card(s.CardNo, problem)) return problem;
  TCardRec card;
  files.Cards().Read(s.CardNo, card);
  // A payment is described by the card it pays, not by the schedule's text. BuildCardPayment takes
  // the check, so this comes first.
  check.Description = CardPaymentDescription(card);
  const TCardTransRec payment = BuildCardPayment(check, s.CardNo, card);
  if (!CardInsertFits(files.Trans(), files.Cards(), payment.CardNo, payment.Amount))
    return kOutOfRange;
  const TCardPaymentFiles pay{files.Cards(), files.Trans(), s.CardNo};
  StoreNewCheck(*file, check, nullptr, &pay);
  return {};
}

std::string PostCardTransaction(const TScheduleRec& s, const TDate& date, PostingFiles& files) {
  std::string problem;
  if (!files.Card(s.CardNo, problem)) return problem;
  TCardTransRec rec;
  rec.Description = s.Description.View();
  rec.TransType = s.TransType;
  rec.Year = date.Year;
  rec.Month = date.Month;
  rec.Day = date.Day;
  rec.Amount = s.Amount;
  rec.Running = Real48::FromDouble(-1.0);
  if (!CardBookingFits(files.Trans(), files.Cards(), s.CardNo, rec)) return kOutOfRange;
  BookCardTransaction(files.Trans(), files.Cards(), s.CardNo, rec);
  return {};
}

// The next check number after `n`: numbers count up, and 0 (none) stays none.
int16_t NextCheckNum(int16_t n) {
  // INT16_MAX stays as well, since one more would not fit; 1041 gives 1042.
  return n == 0 || n == INT16_MAX ? n : static_cast<int16_t>(n + 1);
}

// The date moves forward only. PostEntries marks entered dates before skipped ones, so with the
// 15th entered and the 8th skipped, the second call leaves the 15th. Year 0 means no date yet.
void MarkDone(TScheduleRec& s, const TDate& date) {
  if (s.LastDone.Year == 0 || s.LastDone < date) s.LastDone = date;
}

}  // namespace

std::vector<TDueEntry> DueEntries(const std::vector<TScheduleRec>& recs, const TDate& today,
                                  std::optional<uint8_t> mode) {
  std::vector<TDueEntry> due;
  for (std::size_t i = 0; i < recs.size(); ++i) {
    if (mode && recs[i].Mode != *mode) continue;
    for (const TDate& d : DueDates(recs[i], today, kMaxDuePerSchedule)) due.push_back({i, d});
  }
  // Entries were added schedule by schedule, and a stable sort keeps that order among equal dates.
  std::stable_sort(due.begin(), due.end(),
                   [](const TDueEntry& a, const TDueEntry& b) { return a.Date < b.Date; });
  return due;
}

TPostPlan PlanPost(const std::vector<TDueEntry>& due, const std::vector<TDueChoice>& choices) {
  TPostPlan plan;
  std::vector<std::size_t> waiting;
  for (std::size_t i = 0; i < due.size(); ++i) {
    const TDueChoice c = i < choices.size() ? choices[i] : TDueChoice::kLater;
    // With one schedule due on the 1st, 8th and 15th and the choices enter, later, enter, only the
    // 1st is planned: the 8th puts the schedule in `waiting`, which holds the 15th. This needs
    // `due` in date order.
    const bool held = std::find(waiting.begin(), waiting.end(), due[i].Schedule) != waiting.end();
    if (c == TDueChoice::kLater || held) {
      if (!held) waiting.push_back(due[i].Schedule);
      continue;
    }
    (c == TDueChoice::kEnter ? plan.Enter : plan.Skip).push_back(due[i]);
  }
  return plan;
}

TPostOutcome PostEntries(TScheduleFile& file, std::vector<TScheduleRec>& recs,
                         const TPostPlan& plan) {
  TPostOutcome outcome;
  if (plan.Enter.empty() && plan.Skip.empty()) return outcome;
  std::vector<TScheduleRec> next = recs;
  {
    const store::StepLabel step(plan.Enter.empty() ? std::string("Skip scheduled transactions")
                                                   : "Enter " + std::to_string(plan.Enter.size()) +
                                                         " scheduled transaction" +
                                                         (plan.Enter.size() == 1 ? "" : "s"));
    PostingFiles files(DataDir);
    // Declared last, so it ends first, while the registers in `files` are still open and the step
    // label still stands.
    store::Transaction op;
    for (const TDueEntry& e : plan.Enter) {
      TScheduleRec& s = next[e.Schedule];
      outcome.Problem = s.Register == skCheckbook ? PostCheck(s, e.Date, files)
                                                  : PostCardTransaction(s, e.Date, files);
      if (!outcome.Problem.empty()) break;
      // Changes the copy, so a later entry of the same schedule in this plan takes the next
      // number: three entries from 101 use 101, 102 and 103 and leave 104.
      if (s.Register == skCheckbook) s.CheckNum = NextCheckNum(s.CheckNum);
      MarkDone(s, e.Date);
    }
    for (const TDueEntry& e : plan.Skip) MarkDone(next[e.Schedule], e.Date);
    // Catches a transaction that was refused although the bookings returned no problem.
    if (outcome.Problem.empty() && store::Transaction::Refused()) outcome.Problem = kOutOfRange;
    if (!outcome.Problem.empty()) {
      store::Transaction::Refuse();
      return outcome;
    }
    file.Write(next);
  }
  // Asked after the block, when `op` has ended. `recs` still has its old dates here, and keeps
  // them on this return.
  if (store::Transaction::GivenUp()) {
    outcome.Problem = "a register was changed by another program; nothing was entered";
    return outcome;
  }
  recs = std::move(next);
  outcome.Entered = plan.Enter.size();
  return outcome;
}

std::string RegisterLabel(const TScheduleRec& s, const std::vector<TCardRec>& cards) {
  if (s.Register == skCheckbook) return s.Checkbook.Str();
  if (s.CardNo >= 0 && static_cast<std::size_t>(s.CardNo) < cards.size())
    return cards[static_cast<std::size_t>(s.CardNo)].Description.Str();
  return "card " + std::to_string(s.CardNo);
}
