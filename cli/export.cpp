// The three export formats. Each writes the records dated in the range, in file order.
#include "cli/export.h"

#include <cmath>
#include <map>

#include "cli/export_text.h"
#include "common/convert.h"

namespace cli {

namespace {

constexpr int16_t kNoCard = -1;
// No register holds sums like these (an import refuses them); a record that does holds bad
// bytes (all FF, say), and no format would write it the way the others do.
constexpr double kLargestAmount = 1e15;

bool InRange(uint16_t y, uint16_t m, uint16_t d, const TDateRange& range) {
  return InDateRange(y, m, d, range);
}

// Appends the pieces (g++ 12 at -O3 warns falsely on chains of "text" + std::string).
void Put(std::string& out, std::initializer_list<std::string_view> parts) {
  for (const std::string_view p : parts) out.append(p.data(), p.size());
}

// A CSV field (RFC 4180): quoted when it holds a comma, a quote or a line break, or begins or
// ends with a blank (which readers drop from a field without quotes).
std::string CsvField(const std::string& s) {
  const bool blankEdge =
      !s.empty() && (s.front() == ' ' || s.back() == ' ' || s.front() == '\t' || s.back() == '\t');
  if (!blankEdge && s.find_first_of(",\"\r\n") == std::string::npos) return s;
  std::string out = "\"";
  for (const char c : s) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

void CsvRow(std::string& out, const std::vector<std::string>& fields) {
  bool first = true;
  for (const auto& f : fields) {
    if (!first) out += ',';
    out += CsvField(f);
    first = false;
  }
  out += "\r\n";
}

// QIF lines are one field each: a line break inside a text would end it.
std::string QifText(std::string s) {
  for (char& c : s)
    if (c == '\r' || c == '\n') c = ' ';
  return s;
}

std::string QifDate(const TDate& d) {
  TDate c;
  CalendarDate(d, c);
  const std::string iso = IsoDate(c);  // YYYY-MM-DD
  return iso.substr(5, 2) + "/" + iso.substr(8, 2) + "/" + iso.substr(0, 4);
}

// Ledger account names end at two blanks and nest at colons; descriptions end at ";".
std::string LedgerName(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == ':' || c == ';' || c == '\t') c = c == '\t' ? ' ' : '-';
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// A category as an account below expenses: or income:, its parent and child kept apart.
std::string CategoryAccount(const std::string& category) {
  std::string out;
  std::size_t start = 0;
  while (true) {
    const std::size_t colon = category.find(':', start);
    const std::string part = LedgerName(category.substr(start, colon - start));
    if (!part.empty()) out += (out.empty() ? "" : ":") + part;
    if (colon == std::string::npos) return out.empty() ? "unknown" : out;
    start = colon + 1;
  }
}

std::string LedgerPayee(std::string s) {
  for (char& c : s)
    if (c == ';' || c == '\r' || c == '\n' || c == '\t') c = c == ';' ? ',' : ' ';
  return s;
}

std::string CardAccount(const std::vector<TCardRec>& cards, int16_t cardNo) {
  if (cardNo == DeletedCard) return "liabilities:cards:deleted";
  if (cardNo < 0 || static_cast<std::size_t>(cardNo) >= cards.size())
    return "liabilities:cards:card " + std::to_string(cardNo);
  std::string name = LedgerName(CardName(cards[static_cast<std::size_t>(cardNo)]));
  if (name.empty()) name = "card " + std::to_string(cardNo);
  return "liabilities:cards:" + name;
}

// A transaction of two postings that balance: `amount` on `account`, its negation on `other`.
void LedgerTransaction(std::string& out, const TDate& date, bool cleared, int16_t code,
                       const std::string& payee, const std::string& account, double amount,
                       const std::string& other) {
  if (amount == 0.0) amount = 0.0;  // no "-0.00" on either side
  TDate d;
  const bool moved = CalendarDate(date, d);
  out += IsoDate(d);
  if (cleared) out += " *";
  const std::string text = LedgerPayee(payee);
  if (code != 0) {
    Put(out, {" (", std::to_string(code), ")"});
  } else if (!text.empty() && (text[0] == '(' || text[0] == '*' || text[0] == '!')) {
    out += " ()";  // an empty code, so the payee's first character is no code or status mark
  }
  if (!text.empty()) Put(out, {" ", text});
  if (moved) Put(out, {"  ; date as stored: ", IsoDate(date)});
  Put(out, {"\n    ", account, "  ", Money(amount), "\n    ", other, "  ", Money(-amount), "\n\n"});
}

// Expense for money out, income for money in, named after the type; where the folder keeps
// categories, after the record's category ("unknown" for none).
std::string OtherSide(double amountOnAsset, const std::string& typeName,
                      const std::string* category = nullptr) {
  const std::string name = category == nullptr ? typeName
                           : category->empty() ? "unknown"
                                               : CategoryAccount(*category);
  return (amountOnAsset < 0 ? "expenses:" : "income:") + name;
}

// The category of record `i`, or nullptr where the folder keeps none.
const std::string* CategoryAt(const std::vector<std::string>& categories, std::size_t i) {
  return i < categories.size() ? &categories[i] : nullptr;
}

// Journal amounts are cents. Each record's posting is the step between the running values
// before and after it, both rounded to cents: then the account ends exactly at the register's
// rounded running value, even where amounts carry fractions of a cent. Rounded as the
// screen and the reports round (on the exact value), so a journal never differs by a cent.
double Cents(double v) {
  return RoundedToCents(v);
}

// A record's posting is the amount as the screen and the other exports show it. Where the
// register's rounded running value moved by a cent more or less (amounts of old files that
// hold fractions of a cent), a transaction of its own books that cent, so the account still
// ends at the register's rounded value. A step further from the amount (a file whose running
// values do not follow its amounts) is posted as the step: the running value is what the
// register shows.
struct ShownPosting {
  double amount;
  double rounding;
};

ShownPosting SplitStep(double step, double shownAmount) {
  const double rounding = Cents(step - shownAmount);
  if (std::fabs(rounding) > 0.011) return {step, 0.0};
  return {shownAmount, rounding};
}

void LedgerRounding(std::string& out, const TDate& date, const std::string& account,
                    double rounding) {
  if (rounding == 0.0) return;
  LedgerTransaction(out, date, true, 0, "rounding to the register's running balance", account,
                    rounding, "equity:rounding");
}

const char* const kCheckLedgerNames[] = {
    "void", "check", "card payment", "atm withdrawal", "service charge", "other", "deposit"};
const char* const kCardLedgerNames[] = {"void",           "purchase",       "payment",
                                        "finance charge", "service charge", "credit"};

std::string CheckLedgerName(uint16_t type) {
  return type < 7 ? kCheckLedgerNames[type] : "type " + std::to_string(type);
}
std::string CardLedgerName(uint16_t type) {
  return type < 6 ? kCardLedgerNames[type] : "type " + std::to_string(type);
}

// The card a check paid: its description is the first 10 characters of the card's bank name
// followed by the first 10 of its description (how check entry names a card payment).
int16_t PaidCard(const TCheckRec& rec, const std::vector<TCardRec>& cards) {
  for (std::size_t i = 0; i < cards.size() && i < 9999; ++i) {
    const std::string name = std::string(cards[i].BankName.View().substr(0, 10)) +
                             std::string(cards[i].Description.View().substr(0, 10));
    if (name == rec.Description.View()) return static_cast<int16_t>(i);
  }
  return kNoCard;
}

bool Before(const TDate& d, const TDateRange& r) {
  return d < TDate{r.StartYear, r.StartMonth, r.StartDay};
}

// The balance before the range: without it, a journal of part of the register would
// not end at the register's running balance.
void LedgerOpening(std::string& out, const TDateRange& range, const std::string& account,
                   double before) {
  if (Cents(before) == 0.0) return;
  LedgerTransaction(out, TDate{range.StartYear, range.StartMonth, range.StartDay}, true, 0,
                    "balance brought forward", account, Cents(before), "equity:opening balances");
}

// What a card transaction does to the card's liability account: purchases owe more
// (negative in the journal), payments owe less, whatever sign convention the card uses.
Real48 LiabilityAmount(const TCardTransRec& rec, const std::vector<TCardRec>& cards) {
  const bool noLimit = rec.CardNo >= 0 && static_cast<std::size_t>(rec.CardNo) < cards.size() &&
                       cards[static_cast<std::size_t>(rec.CardNo)].CreditLimit.IsZero();
  return noLimit ? -rec.Amount : rec.Amount;
}

// The journal postings of the checkbook, in file order: steps of the running balance.
std::vector<double> CheckPostings(const std::vector<TCheckRec>& recs) {
  std::vector<double> out;
  double prev = 0;
  for (const TCheckRec& r : recs) {
    const double now = Cents(r.Balance.ToDouble());
    out.push_back(now - prev);
    prev = now;
  }
  return out;
}

// The liability postings of the card transactions, in file order: for a live card the steps
// of what it owes (limit minus Available, or the Balance without a limit), negated; for a
// deleted card, whose running values are no longer kept, its amounts.
std::vector<double> CardPostings(const std::vector<TCardTransRec>& recs,
                                 const std::vector<TCardRec>& cards) {
  std::vector<double> out;
  std::map<int16_t, double> owed;
  for (const TCardTransRec& r : recs) {
    if (r.CardNo < 0 || static_cast<std::size_t>(r.CardNo) >= cards.size()) {
      out.push_back(Cents(LiabilityAmount(r, cards).ToDouble()));
      continue;
    }
    const Real48 limit = cards[static_cast<std::size_t>(r.CardNo)].CreditLimit;
    const double now =
        Cents(limit.IsZero() ? r.Running.ToDouble() : limit.ToDouble() - r.Running.ToDouble());
    out.push_back(owed[r.CardNo] - now);
    owed[r.CardNo] = now;
  }
  return out;
}

void CheckCsvRow(std::string& out, const TCheckRec& r, const std::string* category) {
  std::vector<std::string> row{IsoDate({r.Year, r.Month, r.Day}),
                               r.CheckNum != 0 ? std::to_string(r.CheckNum) : "",
                               TrimmedName(CheckTypeName(r.TransType)),
                               Utf8Text(r.Description.View()),
                               Money(r.Amount),
                               Money(r.Balance),
                               r.Paid != 0 ? "yes" : "no"};
  if (category != nullptr) row.push_back(*category);
  CsvRow(out, row);
}

// The register's type as a QIF category, which the import reads back.
const char* const kCheckQifCategories[] = {
    "Void", "Check", "Card Payment", "ATM Withdrawal", "Service Charge", "Other", "Deposit"};

// The type goes out as the category and an unpaid record as an empty "C" line, so that the
// import brings back what was exported (a file without "C" lines is read as all paid).
// `transfer`: the account a card payment went to, as a QIF transfer ("[Account]").
// A record with a category carries it on its "L" line in place of the type.
void CheckQifEntry(std::string& out, const TCheckRec& r, const std::string& transfer = {},
                   const std::string* category = nullptr) {
  Put(out, {"D", QifDate({r.Year, r.Month, r.Day}), "\nT", Money(r.Amount), "\n"});
  if (r.CheckNum != 0) Put(out, {"N", std::to_string(r.CheckNum), "\n"});
  Put(out, {"P", QifText(Utf8Text(r.Description.View())), "\n"});
  if (!transfer.empty()) {
    Put(out, {"L[", transfer, "]\n"});
  } else if (category != nullptr && !category->empty()) {
    Put(out, {"L", QifText(*category), "\n"});
  } else if (r.TransType < 7) {
    Put(out, {"L", kCheckQifCategories[r.TransType], "\n"});
  }
  out += r.Paid != 0 ? "C*\n" : "C\n";
  out += "^\n";
}

// A card payment books against the card it paid; anything else against its type's account.
void CheckLedgerEntry(std::string& out, const TCheckRec& r, const std::vector<TCardRec>& cards,
                      const std::string& account, double posting,
                      const std::string* category = nullptr) {
  std::string other = OtherSide(posting, CheckLedgerName(r.TransType), category);
  if (r.TransType == 2) {
    const int16_t card = PaidCard(r, cards);
    other = card == kNoCard ? "liabilities:cards" : CardAccount(cards, card);
  }
  const ShownPosting shown = SplitStep(posting, Cents(r.Amount.ToDouble()));
  LedgerTransaction(out, {r.Year, r.Month, r.Day}, r.Paid != 0, r.CheckNum,
                    Utf8Text(r.Description.View()), account, shown.amount, other);
  LedgerRounding(out, {r.Year, r.Month, r.Day}, account, shown.rounding);
}

// The bank's name or the card's description of card `no`, as the exports show it.
std::string CardText(const std::vector<TCardRec>& cards, int16_t no, bool bank) {
  if (no == DeletedCard) return bank ? "deleted" : "";
  if (no < 0 || static_cast<std::size_t>(no) >= cards.size())
    return bank ? "card " + std::to_string(no) : "";
  const TCardRec& c = cards[static_cast<std::size_t>(no)];
  return Utf8Text(bank ? c.BankName.View() : c.Description.View());
}

// Card records another register holds (a payment by check), left out of a whole-books export.
using Skipped = std::vector<bool>;

bool Left(const Skipped* skip, std::size_t i) {
  return skip != nullptr && (*skip)[i];
}

void CardsCsv(std::string& out, const CardExport& cards, const TDateRange& range) {
  std::vector<std::string> heading{"date",        "bank",   "card",   "type",
                                   "description", "amount", "running"};
  if (!cards.Categories.empty()) heading.emplace_back("category");
  CsvRow(out, heading);
  for (std::size_t i = 0; i < cards.Records.size(); ++i) {
    const TCardTransRec& r = cards.Records[i];
    if (!InRange(r.Year, r.Month, r.Day, range)) continue;
    std::vector<std::string> row{IsoDate({r.Year, r.Month, r.Day}),
                                 CardText(cards.Cards, r.CardNo, true),
                                 CardText(cards.Cards, r.CardNo, false),
                                 TrimmedName(CardTransTypeName(r.TransType)),
                                 Utf8Text(r.Description.View()),
                                 Money(r.Amount),
                                 Money(r.Running)};
    if (const std::string* c = CategoryAt(cards.Categories, i)) row.push_back(*c);
    CsvRow(out, row);
  }
}

// The QIF account of card `no`: "BANK DESCRIPTION".
std::string CardQifName(const std::vector<TCardRec>& cards, int16_t no) {
  if (no == DeletedCard) return "deleted";
  std::string name = CardText(cards, no, true);
  Put(name, {" ", CardText(cards, no, false)});
  return QifText(name);
}

// One account block per card, in the file's card order; a charge is negative.
void CardsQif(std::string& out, const CardExport& cards, const TDateRange& range,
              const Skipped* skip = nullptr) {
  int32_t current = -100000;
  for (std::size_t i = 0; i < cards.Records.size(); ++i) {
    const TCardTransRec& r = cards.Records[i];
    if (!InRange(r.Year, r.Month, r.Day, range) || Left(skip, i)) continue;
    if (r.CardNo != current) {
      current = r.CardNo;
      Put(out, {"!Account\nN", CardQifName(cards.Cards, r.CardNo), "\nTCCard\n^\n!Type:CCard\n"});
    }
    Put(out, {"D", QifDate({r.Year, r.Month, r.Day}), "\nT", Money(LiabilityAmount(r, cards.Cards)),
              "\nP", QifText(Utf8Text(r.Description.View())), "\n"});
    if (const std::string* c = CategoryAt(cards.Categories, i); c != nullptr && !c->empty())
      Put(out, {"L", QifText(*c), "\n"});
    out += "^\n";
  }
}

void CardsLedger(std::string& out, const CardExport& cards, const TDateRange& range,
                 const Skipped* skip = nullptr) {
  const std::vector<double> postings = CardPostings(cards.Records, cards.Cards);
  std::map<int16_t, double> before;
  for (std::size_t i = 0; i < cards.Records.size(); ++i) {
    const TCardTransRec& r = cards.Records[i];
    if (Before({r.Year, r.Month, r.Day}, range)) before[r.CardNo] += postings[i];
  }
  for (const auto& [card, sum] : before)
    LedgerOpening(out, range, CardAccount(cards.Cards, card), sum);
  for (std::size_t i = 0; i < cards.Records.size(); ++i) {
    const TCardTransRec& r = cards.Records[i];
    if (!InRange(r.Year, r.Month, r.Day, range) || Left(skip, i)) continue;
    const ShownPosting shown =
        SplitStep(postings[i], Cents(LiabilityAmount(r, cards.Cards).ToDouble()));
    const std::string account = CardAccount(cards.Cards, r.CardNo);
    // The other side: an expense when the card owes more (a negative posting), else income.
    LedgerTransaction(
        out, {r.Year, r.Month, r.Day}, false, 0, Utf8Text(r.Description.View()), account,
        shown.amount,
        OtherSide(shown.amount, CardLedgerName(r.TransType), CategoryAt(cards.Categories, i)));
    LedgerRounding(out, {r.Year, r.Month, r.Day}, account, shown.rounding);
  }
}

bool Writable(const Real48& amount) {
  return std::fabs(amount.ToDouble()) < kLargestAmount;
}

constexpr uint16_t kCardPaymentCheck = 2;

// The card records that are the payments of the checkbooks' card payments: for each check
// that names a card, the first record of that card not yet taken that is a payment of the
// check's date and amount (as check entry books it there).
Skipped PaidByChecks(const BooksExport& books) {
  const std::vector<TCardTransRec>& recs = books.Cards.Records;
  Skipped taken(recs.size(), false);
  const auto cents = [](const Real48& v) { return std::llround(std::fabs(v.ToDouble()) * 100.0); };
  for (const CheckbookExport& book : books.Checkbooks) {
    for (const TCheckRec& check : book.Records) {
      if (check.TransType != kCardPaymentCheck) continue;
      const int16_t card = PaidCard(check, books.Cards.Cards);
      if (card == kNoCard || !Writable(check.Amount)) continue;
      for (std::size_t i = 0; i < recs.size(); ++i) {
        const TCardTransRec& r = recs[i];
        if (taken[i] || r.CardNo != card || r.TransType != ttPayment || r.Year != check.Year ||
            r.Month != check.Month || r.Day != check.Day || !Writable(r.Amount) ||
            cents(r.Amount) != cents(check.Amount))
          continue;
        taken[i] = true;
        break;
      }
    }
  }
  return taken;
}

// The account the whole-books CSV names for a record: the ledger's names.
std::string CheckbookAccount(const CheckbookExport& book) {
  return "assets:checking:" + LedgerName(Utf8Text(book.Name));
}

void BooksCsvChecks(std::string& out, const BooksExport& books, const TDateRange& range,
                    bool categories) {
  for (const CheckbookExport& book : books.Checkbooks) {
    const std::string account = CheckbookAccount(book);
    for (std::size_t i = 0; i < book.Records.size(); ++i) {
      const TCheckRec& r = book.Records[i];
      if (!InRange(r.Year, r.Month, r.Day, range)) continue;
      const int16_t card =
          r.TransType == kCardPaymentCheck ? PaidCard(r, books.Cards.Cards) : kNoCard;
      const std::string transfer =
          card == kNoCard ? std::string() : CardAccount(books.Cards.Cards, card);
      std::vector<std::string> row{account,
                                   IsoDate({r.Year, r.Month, r.Day}),
                                   r.CheckNum != 0 ? std::to_string(r.CheckNum) : "",
                                   TrimmedName(CheckTypeName(r.TransType)),
                                   Utf8Text(r.Description.View()),
                                   Money(r.Amount),
                                   Money(r.Balance),
                                   r.Paid != 0 ? "yes" : "no",
                                   transfer};
      if (categories) row.push_back(i < book.Categories.size() ? book.Categories[i] : "");
      CsvRow(out, row);
    }
  }
}

void BooksCsv(std::string& out, const BooksExport& books, const Skipped& skip,
              const TDateRange& range) {
  bool categories = !books.Cards.Categories.empty();
  for (const CheckbookExport& book : books.Checkbooks)
    categories = categories || !book.Categories.empty();
  std::vector<std::string> heading{"account", "date",    "number", "type",    "description",
                                   "amount",  "balance", "paid",   "transfer"};
  if (categories) heading.emplace_back("category");
  CsvRow(out, heading);
  BooksCsvChecks(out, books, range, categories);
  const std::vector<TCardTransRec>& recs = books.Cards.Records;
  for (std::size_t i = 0; i < recs.size(); ++i) {
    const TCardTransRec& r = recs[i];
    if (!InRange(r.Year, r.Month, r.Day, range) || skip[i]) continue;
    std::vector<std::string> row{CardAccount(books.Cards.Cards, r.CardNo),
                                 IsoDate({r.Year, r.Month, r.Day}),
                                 "",
                                 TrimmedName(CardTransTypeName(r.TransType)),
                                 Utf8Text(r.Description.View()),
                                 Money(r.Amount),
                                 Money(r.Running),
                                 "",
                                 ""};
    if (categories)
      row.push_back(i < books.Cards.Categories.size() ? books.Cards.Categories[i] : "");
    CsvRow(out, row);
  }
}

void BooksQif(std::string& out, const BooksExport& books, const Skipped& skip,
              const TDateRange& range) {
  for (const CheckbookExport& book : books.Checkbooks) {
    Put(out, {"!Account\nN", QifText(Utf8Text(book.Name)), "\nTBank\n^\n!Type:Bank\n"});
    for (std::size_t i = 0; i < book.Records.size(); ++i) {
      const TCheckRec& r = book.Records[i];
      if (!InRange(r.Year, r.Month, r.Day, range)) continue;
      const int16_t card =
          r.TransType == kCardPaymentCheck ? PaidCard(r, books.Cards.Cards) : kNoCard;
      CheckQifEntry(out, r, card == kNoCard ? std::string() : CardQifName(books.Cards.Cards, card),
                    CategoryAt(book.Categories, i));
    }
  }
  CardsQif(out, books.Cards, range, &skip);
}

}  // namespace

int32_t UnwritableRecord(const std::vector<TCheckRec>& recs, const TDateRange& range) {
  for (std::size_t i = 0; i < recs.size(); ++i)
    if (InRange(recs[i].Year, recs[i].Month, recs[i].Day, range) && !Writable(recs[i].Amount))
      return static_cast<int32_t>(i);
  return -1;
}

int32_t UnwritableRecord(const std::vector<TCardTransRec>& recs, const TDateRange& range) {
  for (std::size_t i = 0; i < recs.size(); ++i)
    if (InRange(recs[i].Year, recs[i].Month, recs[i].Day, range) && !Writable(recs[i].Amount))
      return static_cast<int32_t>(i);
  return -1;
}

std::string ExportCheckbook(const CheckbookExport& book, ExportFormat format,
                            const TDateRange& range) {
  std::string out;
  const std::string account = CheckbookAccount(book);
  if (format == ExportFormat::kCsv) {
    std::vector<std::string> heading{"date",   "number",  "type", "description",
                                     "amount", "balance", "paid"};
    if (!book.Categories.empty()) heading.emplace_back("category");
    CsvRow(out, heading);
  }
  if (format == ExportFormat::kQif) out += "!Type:Bank\n";
  const std::vector<double> postings = CheckPostings(book.Records);
  if (format == ExportFormat::kLedger) {
    double before = 0;
    for (std::size_t i = 0; i < book.Records.size(); ++i) {
      const TCheckRec& r = book.Records[i];
      if (Before({r.Year, r.Month, r.Day}, range)) before += postings[i];
    }
    LedgerOpening(out, range, account, before);
  }
  for (std::size_t i = 0; i < book.Records.size(); ++i) {
    const TCheckRec& r = book.Records[i];
    if (!InRange(r.Year, r.Month, r.Day, range)) continue;
    switch (format) {
      case ExportFormat::kCsv:
        CheckCsvRow(out, r, CategoryAt(book.Categories, i));
        break;
      case ExportFormat::kQif:
        CheckQifEntry(out, r, {}, CategoryAt(book.Categories, i));
        break;
      case ExportFormat::kLedger:
        CheckLedgerEntry(out, r, book.Cards, account, postings[i], CategoryAt(book.Categories, i));
        break;
    }
  }
  return out;
}

std::string ExportCards(const CardExport& cards, ExportFormat format, const TDateRange& range) {
  std::string out;
  switch (format) {
    case ExportFormat::kCsv:
      CardsCsv(out, cards, range);
      break;
    case ExportFormat::kQif:
      CardsQif(out, cards, range);
      break;
    case ExportFormat::kLedger:
      CardsLedger(out, cards, range);
      break;
  }
  return out;
}

std::string ExportBooks(const BooksExport& books, ExportFormat format, const TDateRange& range) {
  const Skipped skip = PaidByChecks(books);
  std::string out;
  switch (format) {
    case ExportFormat::kCsv:
      BooksCsv(out, books, skip, range);
      break;
    case ExportFormat::kQif:
      BooksQif(out, books, skip, range);
      break;
    case ExportFormat::kLedger:
      for (const CheckbookExport& book : books.Checkbooks)
        out += ExportCheckbook(book, ExportFormat::kLedger, range);
      CardsLedger(out, books.Cards, range, &skip);
      break;
  }
  return out;
}

}  // namespace cli
