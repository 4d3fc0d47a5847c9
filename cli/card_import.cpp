#include "cli/card_import.h"

#include <string_view>

#include "cli/export_text.h"
#include "store/transaction.h"

namespace cli {

namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// "0 Gold (FIRST NATIONAL BANK), 2 Gold Plus (MEGA)" for a message.
std::string CardList(const std::vector<TCardRec>& cards, const std::vector<std::size_t>& which) {
  std::string out;
  for (const std::size_t i : which) {
    if (!out.empty()) out += ", ";
    out += std::to_string(i) + " " + Utf8Text(cards[i].Description.View()) + " (" +
           Utf8Text(cards[i].BankName.View()) + ")";
  }
  return out;
}

bool AllDigits(std::string_view s) {
  return !s.empty() && s.size() <= 5 && s.find_first_not_of("0123456789") == std::string_view::npos;
}

// How the screens store a transaction typed as a positive amount of type `type`: negated
// for a charge on a card with a limit, or for a payment or credit on one without.
bool StoredNegative(uint16_t type, bool hasLimit) {
  const bool charge = type == ttPurchase || type == ttFinanceCharge || type == ttServiceCharge;
  return charge == hasLimit;
}

bool Mentions(std::string_view text, std::initializer_list<std::string_view> words) {
  const std::string lower = Lower(text);
  for (const std::string_view w : words)
    if (lower.find(w) != std::string::npos) return true;
  return false;
}

// The card's type for a statement line, from the sign the line has as money in and out:
// a charge (interest and fees by their name or the bank's kind), or a payment or credit.
uint16_t CardTypeFor(const StatementLine& line) {
  if (line.Amount < 0) {
    if (Mentions(line.Description, {"interest", "finance charge"})) return ttFinanceCharge;
    if (line.Kind == BankKind::kFee || Mentions(line.Description, {"fee"})) return ttServiceCharge;
    return ttPurchase;
  }
  if (Mentions(line.Description, {"payment", "pymt", "thank you"})) return ttPayment;
  return ttCredit;
}

// What a card record is as money in and out, the way a statement line gives it.
double AsStatementAmount(const TCardTransRec& rec, bool hasLimit) {
  const double stored = rec.Amount.ToDouble();
  return hasLimit ? stored : -stored;
}

constexpr uint16_t kCheckVoid = 0, kCheckOther = 5;

}  // namespace

CardChoice PickCard(const std::vector<TCardRec>& cards, const std::string& typed) {
  CardChoice choice;
  std::vector<std::size_t> all(cards.size());
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
  const std::string known =
      cards.empty() ? "the card file holds no card" : "the cards are " + CardList(cards, all);
  if (typed.empty()) {
    choice.Problem = "a card statement needs --card N|TEXT: " + known;
    return choice;
  }
  if (AllDigits(typed)) {
    const std::size_t n = std::stoul(typed);
    if (n < cards.size()) {
      choice.Card = static_cast<int16_t>(n);
    } else {
      choice.Problem = "there is no card " + typed + ": " + known;
    }
    return choice;
  }
  const std::string wanted = Lower(typed);
  std::vector<std::size_t> found;
  for (std::size_t i = 0; i < cards.size(); ++i)
    if (Lower(Utf8Text(cards[i].Description.View())).find(wanted) != std::string::npos ||
        Lower(Utf8Text(cards[i].BankName.View())).find(wanted) != std::string::npos)
      found.push_back(i);
  if (found.size() == 1) {
    choice.Card = static_cast<int16_t>(found[0]);
  } else if (found.empty()) {
    choice.Problem = "no card is named \"" + typed + "\": " + known;
  } else {
    choice.Problem = "\"" + typed + "\" names " + std::to_string(found.size()) +
                     " cards: " + CardList(cards, found) + "; give its number";
  }
  return choice;
}

CardImportPlan PlanCardImport(const std::vector<TCardTransRec>& all, int16_t cardNo,
                              const TCardRec& card, const std::vector<StatementLine>& lines) {
  const bool hasLimit = !card.CreditLimit.IsZero();
  // The card's records in the checkbook's terms, so that the matching is that of a
  // checkbook import: settled (paid), of a type any line may be, a void one matching none.
  std::vector<TCheckRec> existing;
  for (const TCardTransRec& r : all) {
    if (r.CardNo != cardNo) continue;
    TCheckRec c;
    c.Description = r.Description;
    c.Year = r.Year;
    c.Month = r.Month;
    c.Day = r.Day;
    c.TransType = r.TransType == ttVoid ? kCheckVoid : kCheckOther;
    c.Amount = Real48::FromDouble(AsStatementAmount(r, hasLimit));
    c.Paid = 1;
    existing.push_back(c);
  }
  // A card has no check numbers; what a statement gives as one stays out of the matching.
  std::vector<StatementLine> cardLines = lines;
  for (StatementLine& line : cardLines) line.CheckNum = 0;
  const ImportPlan plan = PlanImport(existing, cardLines);
  CardImportPlan out;
  out.AlreadyThere = plan.AlreadyThere + static_cast<int>(plan.MarkPaid.size());
  if (!plan.Ok) {
    out.Ok = false;
    out.Error = plan.Error;
    return out;
  }
  const auto room =
      static_cast<std::size_t>(kMaxRecords) - std::min(all.size(), std::size_t{kMaxRecords});
  if (plan.Appends.size() > room) {
    out.Ok = false;
    out.Error = {0, "the import would add " + std::to_string(plan.Appends.size()) +
                        " transactions and the card file holds " + std::to_string(kMaxRecords) +
                        " at most: " + std::to_string(room) + " more fit"};
    return out;
  }
  // Each insert goes after every record whose card number is not greater (TCardTransFile::
  // Insert), so they land one after another from the first record of a later card.
  out.First = static_cast<int32_t>(all.size());
  for (std::size_t k = 0; k < all.size(); ++k) {
    if (all[k].CardNo > cardNo) {
      out.First = static_cast<int32_t>(k);
      break;
    }
  }
  out.InsertCategories = plan.AppendCategories;
  // The appends come in the order of the lines they were made from (date order), and each
  // line without a record made exactly one: the unmatched lines, walked in the same order.
  for (const TCheckRec& c : plan.Appends) {
    StatementLine line;
    line.Description = c.Description.Str();
    line.Amount = c.Amount.ToDouble();
    line.Kind = c.TransType == 4 ? BankKind::kFee : BankKind::kUnknown;
    TCardTransRec r;
    r.Description = c.Description;
    r.Year = c.Year;
    r.Month = c.Month;
    r.Day = c.Day;
    r.CardNo = cardNo;
    r.TransType = CardTypeFor(line);
    const Real48 size = c.Amount.ToDouble() < 0 ? -c.Amount : c.Amount;
    r.Amount = StoredNegative(r.TransType, hasLimit) ? -size : size;
    r.Running = Real48::FromDouble(-1.0);
    out.Inserts.push_back(r);
  }
  return out;
}

bool ApplyCardImport(TCardTransFile& file, const CardImportPlan& plan, int16_t cardNo,
                     bool categories) {
  // One operation: the new transactions, their categories and the card's running values,
  // or nothing.
  store::Transaction op;
  for (const TCardTransRec& r : plan.Inserts) file.Insert(r);
  if (categories) file.SetOwnCategories(plan.First, plan.InsertCategories);
  return file.Rebalance(cardNo);
}

}  // namespace cli
