#pragma once
// What the three reports share on paper: where their lines go, the banner, the heading and
// the page line counter of the date-range reports, and the date range with its test. No
// screen here, so reports can be built and checked as plain lines.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/date_range.h"
#include "sys/printer.h"

// Where report lines go: the printer channel, or a list in tests.
class TLineSink {
 public:
  virtual ~TLineSink() = default;
  virtual void Line(std::string_view cp437) = 0;
  // A line of UTF-8 text (a path); by default converted to the code page.
  virtual void Utf8Line(std::string_view utf8);
  // A line built in place: BeginLine gives room for `maxBytes` bytes, EndLine takes the end
  // of what was written there. The printer lets lines be built in its own buffer; other
  // sinks take them through Line.
  virtual char* BeginLine(std::size_t maxBytes);
  virtual void EndLine(const char* end);
  // Called once at the end of each report: everything written must be out after it.
  virtual void Flush() {}

 private:
  std::string building_;
};

// Lines to the printer channel LPT1.
class TPrinterSink final : public TLineSink {
 public:
  TPrinterSink();
  void Line(std::string_view cp437) override;
  void Utf8Line(std::string_view utf8) override;
  char* BeginLine(std::size_t maxBytes) override { return printer_.BeginLine(maxBytes); }
  void EndLine(const char* end) override { printer_.EndLine(end); }
  void Flush() override;

 private:
  sys::Printer& printer_;
};

// Lines kept in memory.
class TLineList : public TLineSink {
 public:
  void Line(std::string_view cp437) override { Lines.emplace_back(cp437); }
  std::vector<std::string> Lines;
};

// Calls `body` with `out`, as a TPrinterSink when it is one: the report loops are then
// compiled for the printer with direct, inlined calls per line.
template <class Body>
void WithSink(TLineSink& out, Body&& body) {
  if (auto* const printer = dynamic_cast<TPrinterSink*>(&out)) {
    body(*printer);
  } else {
    body(out);
  }
}

// The text of the "Printer Busy" notice, with and without the range.
std::string PrintingNoticeText(const TDateRange& range);
std::string PrintingNoticeText();

// 25 blanks followed by "tallywick Personal Bookkeeping".
std::string BannerLine();
// `text` right-aligned in `width` columns; a longer text is kept whole.
std::string RightAlign(std::string_view text, int width);
void AppendRight(std::string& out, std::string_view text, int width);
// The same written at `out`, which has room for the width or the text, whichever is longer;
// returns the end.
char* PutRight(char* out, std::string_view text, int width);
// `text` copied to `out`; returns the end.
inline char* PutText(char* out, std::string_view text) {
  for (const char c : text) *out++ = c;
  return out;
}

// The test of InDateRange with the range's ends made single numbers once, for reports
// that test every record.
class TDateWindow {
 public:
  explicit TDateWindow(const TDateRange& range)
      : first_(Key(range.StartYear, range.StartMonth, range.StartDay)),
        last_(Key(range.EndYear, range.EndMonth, range.EndDay)) {}
  bool Holds(uint16_t year, uint16_t month, uint16_t day) const {
    const uint64_t date = Key(year, month, day);
    return date >= first_ && date <= last_;
  }

 private:
  // (year, month, day) as one number that orders as they do.
  static uint64_t Key(uint16_t year, uint16_t month, uint16_t day) {
    return uint64_t{year} << 32 | uint64_t{month} << 16 | day;
  }
  uint64_t first_;
  uint64_t last_;
};

// Records a report reads per call: enough to go past the file's read-ahead block straight
// into the caller's, few enough to stay in cache.
inline constexpr int32_t kReportBlock = 2048;

// The bytes of records first..first+n-1 of a register, read in one call.
using TRecordBytesRead = std::function<std::vector<uint8_t>(int32_t first, int32_t n)>;

// Calls `each` with the bytes of each of the `count` records of `recordSize` bytes that
// `read` gives, in file order, kReportBlock records per call: the reports format straight
// from the bytes, as one call and one decoded copy per record would cost more than the line
// they print. Stops early if a read comes back short, which only a file cut meanwhile can
// cause.
template <class Each>
void ForEachRecordBytes(int32_t count, std::size_t recordSize, const TRecordBytesRead& read,
                        Each&& each) {
  for (int32_t first = 0; first < count;) {
    const int32_t n = count - first < kReportBlock ? count - first : kReportBlock;
    const std::vector<uint8_t> bytes = read(first, n);
    const std::size_t whole = bytes.size() / recordSize;
    for (std::size_t k = 0; k < whole; ++k) each(bytes.data() + k * recordSize);
    if (whole != static_cast<std::size_t>(n)) break;
    first += n;
  }
}

// The records of `recs`, encoded, as a TRecordBytesRead reads them from a file: for the
// reports built from records in memory.
template <class Rec>
TRecordBytesRead EncodedRecords(const std::vector<Rec>& recs) {
  return [&recs](int32_t first, int32_t n) {
    std::vector<uint8_t> bytes(Rec::kSize * static_cast<std::size_t>(n));
    for (int32_t k = 0; k < n; ++k) {
      recs[static_cast<std::size_t>(first) + static_cast<std::size_t>(k)].Encode(
          bytes.data() + Rec::kSize * static_cast<std::size_t>(k));
    }
    return bytes;
  };
}

// The page layout of the date-range reports: a heading, record lines counted into pages
// of 65 lines, and the last page filled with empty lines.
class TReportPage {
 public:
  TReportPage(TLineSink& sink, std::string title, std::string fileName);
  // Prints to the printer channel.
  TReportPage(std::string title, std::string fileName);
  TReportPage(const TReportPage&) = delete;
  TReportPage& operator=(const TReportPage&) = delete;

  void PrintHeading(std::string_view columnHeader);  // LineNo := 8
  // After each record line: at line 65 three empty lines and the heading again.
  void CountLine(std::string_view repeatedHeader) {
    if (++LineNo >= kLastLine) NextPage(repeatedHeader);
  }
  // Empty lines up to line 65, then everything is flushed out.
  void FinishReport();

  // The number of the page line printed next.
  int LineNo = 8;

  static constexpr int kLastLine = 65;

 private:
  void NextPage(std::string_view repeatedHeader);
  void PrintHeadingBody(std::string_view columnHeader);

  TPrinterSink printer_;
  TLineSink& sink_;
  std::string title_;
  std::string fileName_;
  std::string pathLine_;  // the file name centred, made at the first heading
};
