// OFX and QFX, version 1 (SGML) and 2 (XML), through LibOFX. LibOFX is lenient where a
// bookkeeper must not be: it reads "12x" as 12 and an unreadable date as today. So the
// transactions' dates and amounts are read again from the file's own text, block by block
// (<STMTTRN> ... </STMTTRN>), which also gives each transaction its line.
#include <libofx/libofx.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cli/statement.h"
#include "cli/statement_fields.h"

namespace cli {

namespace {

struct RawTransaction {
  int Line = 0;
  std::string Date, Amount;
  bool HasDate = false, HasAmount = false;
};

// Case-insensitive search for an ASCII tag.
std::size_t FindTag(std::string_view text, std::string_view tag, std::size_t from) {
  if (tag.size() > text.size()) return std::string_view::npos;
  for (std::size_t i = from; i + tag.size() <= text.size(); ++i) {
    std::size_t k = 0;
    while (k < tag.size()) {
      char c = text[i + k];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
      if (c != tag[k]) break;
      ++k;
    }
    if (k == tag.size()) return i;
  }
  return std::string_view::npos;
}

// The text of an element inside a block: up to the next tag or the end of the line.
bool ElementText(std::string_view block, std::string_view tag, std::string& out) {
  const std::size_t at = FindTag(block, tag, 0);
  if (at == std::string_view::npos) return false;
  const std::size_t start = at + tag.size();
  const std::size_t end = block.find_first_of("<\r\n", start);
  out = std::string(
      Trim(block.substr(start, end == std::string_view::npos ? block.npos : end - start)));
  return true;
}

std::vector<RawTransaction> RawTransactions(std::string_view text) {
  std::vector<RawTransaction> out;
  std::size_t at = FindTag(text, "<STMTTRN>", 0);
  int line = 1;
  std::size_t counted = 0;
  while (at != std::string_view::npos) {
    for (; counted < at; ++counted)
      if (text[counted] == '\n') ++line;
    const std::size_t next = FindTag(text, "<STMTTRN>", at + 1);
    std::size_t end = FindTag(text, "</STMTTRN>", at);
    if (end == std::string_view::npos || (next != std::string_view::npos && next < end)) end = next;
    const std::string_view block =
        text.substr(at, end == std::string_view::npos ? text.npos : end - at);
    RawTransaction raw;
    raw.Line = line;
    raw.HasDate = ElementText(block, "<DTPOSTED>", raw.Date);
    raw.HasAmount = ElementText(block, "<TRNAMT>", raw.Amount);
    out.push_back(raw);
    at = next;
  }
  return out;
}

// OFX dates: YYYYMMDD, then an optional time and time zone, which the register does not keep.
bool ReadOfxDate(std::string_view text, TDate& out) {
  if (text.size() < 8) return false;
  const std::string_view rest = text.substr(8);
  for (const char c : rest)
    if (!(c >= '0' && c <= '9') && c != '.' && c != '[' && c != ']' && c != ':' && c != '-' &&
        c != '+' && !(c >= 'A' && c <= 'Z') && !(c >= 'a' && c <= 'z'))
      return false;
  return ReadDate(text.substr(0, 8), "YYYYMMDD", out);
}

BankKind KindOf(const OfxTransactionData& t) {
  if (!t.transactiontype_valid) return BankKind::kUnknown;
  switch (t.transactiontype) {
    case OFX_CHECK:
      return BankKind::kCheck;
    case OFX_CREDIT:
    case OFX_INT:
    case OFX_DIV:
    case OFX_DEP:
    case OFX_DIRECTDEP:
      return BankKind::kCredit;
    case OFX_ATM:
      return BankKind::kAtm;
    case OFX_FEE:
    case OFX_SRVCHG:
      return BankKind::kFee;
    default:
      return BankKind::kUnknown;
  }
}

struct Parsed {
  std::vector<StatementLine> Lines;  // type, number and description; dates and amounts later
};

int OnTransaction(const OfxTransactionData t, void* self) {
  StatementLine line;
  line.Kind = KindOf(t);
  if (t.check_number_valid) {
    const std::size_t len = strnlen(t.check_number, sizeof t.check_number);
    line.CheckNum = ReadCheckNum(std::string_view(t.check_number, len));
  }
  const std::string_view name(t.name, t.name_valid ? strnlen(t.name, sizeof t.name) : 0);
  const std::string_view memo(t.memo, t.memo_valid ? strnlen(t.memo, sizeof t.memo) : 0);
  line.Description = DescriptionText(Trim(name).empty() ? memo : name);
  static_cast<Parsed*>(self)->Lines.push_back(line);
  return 0;
}

using ContextPtr = std::unique_ptr<void, int (*)(LibofxContextPtr)>;

// LibOFX reports on the console by default; the import says what went wrong itself.
void SilenceLibOfx() {
  ofx_PARSER_msg = ofx_DEBUG_msg = ofx_DEBUG1_msg = ofx_DEBUG2_msg = ofx_DEBUG3_msg = 0;
  ofx_DEBUG4_msg = ofx_DEBUG5_msg = ofx_STATUS_msg = ofx_INFO_msg = 0;
  ofx_WARNING_msg = ofx_ERROR_msg = ofx_show_position = 0;
}

// One transaction block checked against what the parser made of it; false, with the problem
// in `st`, when its date or amount is missing or does not read.
bool CheckRaw(const RawTransaction& r, StatementLine& line, Statement& st) {
  line.Line = r.Line;
  if (!r.HasDate) {
    st.Fail(r.Line, "transaction without a date (DTPOSTED)");
  } else if (!ReadOfxDate(r.Date, line.Date)) {
    st.Fail(r.Line, "date does not read: " + r.Date);
  } else if (!r.HasAmount) {
    st.Fail(r.Line, "transaction without an amount (TRNAMT)");
  } else if (!ReadAmount(r.Amount, line.Amount)) {
    st.Fail(r.Line, "amount does not read: " + r.Amount);
  }
  return st.Ok;
}

}  // namespace

Statement ReadOfx(const std::string& path, std::string_view text) {
  Statement st;
  SilenceLibOfx();
  const std::vector<RawTransaction> raw = RawTransactions(text);
  if (FindTag(text, "<OFX>", 0) == std::string_view::npos) {
    st.Fail(0, "malformed OFX: no <OFX> element");
    return st;
  }
  Parsed parsed;
  ContextPtr context(libofx_get_new_context(), libofx_free_context);
  ofx_set_transaction_cb(context.get(), OnTransaction, &parsed);
  const int rc = libofx_proc_file(context.get(), path.c_str(), AUTODETECT);

  // The file's own blocks first: they name the line of a bad date or amount.
  for (std::size_t i = 0; i < raw.size(); ++i) {
    StatementLine line = i < parsed.Lines.size() ? parsed.Lines[i] : StatementLine{};
    if (!CheckRaw(raw[i], line, st)) return st;
    st.Lines.push_back(line);
  }
  if (rc != 0) {
    st.Fail(0, "malformed OFX: the parser stopped");
  } else if (parsed.Lines.size() != raw.size()) {
    st.Fail(raw.empty() ? 0 : raw.front().Line,
            "malformed OFX: " + std::to_string(raw.size()) + " transactions written, " +
                std::to_string(parsed.Lines.size()) + " readable");
  }
  return st;
}

}  // namespace cli
