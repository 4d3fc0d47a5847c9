/*
 * Carries report lines to a sink and lays them out as pages. LineNo ties the steps together: the
 * heading sets it, CountLine advances it after a record line and turns the page when it is full,
 * and FinishReport fills up from it. So a report prints its heading first, counts the record lines
 * it writes, and finishes once at the end.
 */
#include "ui/report_page.h"

#include <algorithm>
#include <utility>

#include "sys/cp437.h"
#include "sys/printer.h"
#include "sys/utf8.h"

namespace {
constexpr int kFirstBodyLine = 8;
constexpr int kRuleWidth = 80;
}  // namespace

TPrinterSink::TPrinterSink() : printer_(sys::Lpt1()) {}

void TPrinterSink::Line(std::string_view cp437) {
  printer_.WriteLine(cp437);
}

void TPrinterSink::Utf8Line(std::string_view utf8) {
  printer_.WriteUtf8Line(utf8);
}

void TLineSink::Utf8Line(std::string_view utf8) {
  Line(sys::Utf8ToCp437(utf8));
}

// The pointer holds until the next BeginLine, which may move the buffer; EndLine needs an end
// within these bytes.
char* TLineSink::BeginLine(std::size_t maxBytes) {
  building_.resize(maxBytes);
  return building_.data();
}

void TLineSink::EndLine(const char* end) {
  Line(std::string_view(building_.data(), static_cast<std::size_t>(end - building_.data())));
}

void TPrinterSink::Flush() {
  printer_.Flush();
}

std::string BannerLine() {
  return std::string(25, ' ') + "tallywick Personal Bookkeeping";
}

void AppendRight(std::string& out, std::string_view text, int width) {
  const auto len = static_cast<int>(text.size());
  if (len < width) out.append(static_cast<std::size_t>(width - len), ' ');
  out.append(text);
}

char* PutRight(char* out, std::string_view text, int width) {
  // Fields are short: plain loops beat calls to memset and memcpy here.
  for (int pad = width - static_cast<int>(text.size()); pad > 0; --pad) *out++ = ' ';
  return PutText(out, text);
}

std::string RightAlign(std::string_view text, int width) {
  std::string r;
  AppendRight(r, text, width);
  return r;
}

TReportPage::TReportPage(TLineSink& sink, std::string title, std::string fileName)
    : sink_(sink), title_(std::move(title)), fileName_(std::move(fileName)) {}

TReportPage::TReportPage(std::string title, std::string fileName)
    : sink_(printer_), title_(std::move(title)), fileName_(std::move(fileName)) {}

void TReportPage::PrintHeading(std::string_view columnHeader) {
  sink_.Line("");
  PrintHeadingBody(columnHeader);
}

void TReportPage::PrintHeadingBody(std::string_view columnHeader) {
  // Made once per report: a long report prints hundreds of headings.
  static const std::string banner = BannerLine();
  static const std::string doubleRule(kRuleWidth, '=');
  static const std::string singleRule(kRuleWidth, '-');
  if (pathLine_.empty()) {
    // The path is UTF-8: centred on 80 columns by its characters, not its bytes; a name too
    // long for that starts at the margin.
    const int indent = 40 - static_cast<int>(sys::Utf8Chars(fileName_)) / 2;
    // An 11-character name gets 40 - 5 = 35 blanks; without the max, a name over 81 characters
    // would turn a negative indent into a huge length.
    pathLine_ = std::string(static_cast<std::size_t>(std::max(indent, 0)), ' ') + fileName_;
  }
  sink_.Line(banner);
  sink_.Line(title_);
  sink_.Utf8Line(pathLine_);
  sink_.Line(doubleRule);
  sink_.Line(columnHeader);
  sink_.Line(singleRule);
  LineNo = kFirstBodyLine;
}

void TReportPage::NextPage(std::string_view repeatedHeader) {
  // Record lines take 8 to 64, which is 57; with these three blanks and the six heading lines,
  // headings repeat every 66 lines.
  for (int i = 0; i < 3; ++i) sink_.Line("");
  PrintHeadingBody(repeatedHeader);
}

void TReportPage::FinishReport() {
  // LineNo is the line still to be printed, so 65 is filled too: from 60, six empty lines go out.
  for (; LineNo <= kLastLine; ++LineNo) sink_.Line("");
  sink_.Flush();
}
