/*
 * Shows spending by category and month as a table in a window and lists the records behind a cell.
 * Drawing reads the books afresh into snap_, then clamps the highlighted line and column, the
 * scroll position and the months gone back to what that reading holds; the key handler moves them
 * freely and relies on this. ListCell and Print work from the snapshot of the last drawing.
 * OpenSpendingWindow asks whether one register or all are wanted and takes a window number, which
 * the window's destructor gives back.
 */
#include "app/spending_window.h"

#include <algorithm>
#include <vector>

#include "app/account_window.h"
#include "app/extra_windows.h"
#include "app/ledger_app.h"
#include "cardtrans/card_trans_view.h"
#include "checkbook/check_register_view.h"
#include "common/convert.h"
#include "common/globals.h"
#include "data/spending.h"
#include "data/spending_text.h"
#include "sys/cp437.h"
#include "sys/folder_file.h"
#include "sys/io_result.h"
#include "sys/path_names.h"
#include "sys/utf8.h"
#include "tv/dialogs/message_box.h"
#include "tv/program/program.h"
#include "tv/windows/desktop.h"
#include "tv/windows/dialog.h"
#include "ui/commands.h"
#include "ui/list_dialogs.h"
#include "ui/record_categories.h"
#include "ui/report_print.h"

namespace {

constexpr uint16_t kKbCtrlP = 0x0010;

// One reading of the books. The parts belong together: a line's Row is an index into table.Rows,
// and its Marked flags run along table.Months, so they are replaced as a whole.
struct Snapshot {
  data::TMoneyLists lists;
  data::TBooks books;
  data::TSpendingTable table;
  std::vector<TSpendingLine> lines;
};

// Numbers months without a gap at the turn of the year, so a difference counts months: December
// 2024 is 24299 and January 2025 is 24300.
int MonthIndex(uint16_t year, uint16_t month) {
  return year * 12 + month - 1;
}

// The months shown: `months` of them, ending `back` months before the latest month of a
// record (`back` kept to where the earliest record's month is still shown).
std::vector<data::TMonthKey> ShownMonths(const data::TBooks& books, int months, int& back) {
  int latest = -1;
  int earliest = -1;
  for (const data::TBookMonth& r : books.Months) {
    const int m = MonthIndex(r.Year, r.Month);
    latest = std::max(latest, m);
    earliest = earliest < 0 ? m : std::min(earliest, m);
  }
  // Records from January (24300) to December 2025 (24311) with 6 months shown allow going back
  // 24311 - 24300 - 5 = 6 months. The result is written to the caller's `back`, which undoes key
  // presses past the earliest month. Without records both ends are -1 and `back` becomes 0.
  back = std::clamp(back, 0, std::max(latest - earliest - (std::max(months, 1) - 1), 0));
  if (latest < 0 || back == 0) return data::LatestMonths(books, months);
  // Undoes MonthIndex: going back 6 from 24311 gives 24305, which is year 2025 and remainder 5, so
  // June.
  const int last = latest - back;
  return data::LatestMonths(
      books, months,
      data::TMonthKey{static_cast<uint16_t>(last / 12), static_cast<uint16_t>(last % 12 + 1)});
}

Snapshot Read(const std::string& only, int months, int& back) {
  Snapshot s;
  s.lists = data::LoadMoneyLists(DataDir);
  for (const std::string& p : s.lists.Problems) AddMoneyNotice(p);
  std::vector<data::TBookRegister> regs = data::BookRegisters(DataDir);
  if (!only.empty()) {
    // Compares file names without their folders, so `only` may carry a path written differently
    // from the one in the list.
    std::erase_if(regs, [&](const data::TBookRegister& r) {
      return sys::BaseName(r.Path) != sys::BaseName(only);
    });
  }
  // The sums only: Enter on a cell reads its records again.
  s.books = data::ReadBooks(regs, data::TRuleEngine(s.lists.Rules), {.List = false});
  for (const std::string& n : s.books.Notices) AddMoneyNotice(n);
  s.table = data::BuildSpending(s.books, s.lists, ShownMonths(s.books, months, back));
  s.lines = SpendingLines(s.table);
  return s;
}

// The account window showing `reg`, opened when none does; nullptr when none can be.
TRegisterView* RegisterWindowFor(const data::TBookRegister& reg) {
  TRegisterView* found = nullptr;
  TView* window = nullptr;
  TProgram::DeskTop->ForEach([&](TView* v) {
    auto* account = dynamic_cast<TAccountWindow*>(v);
    // ForEach goes on through all the views, so once a window is found the later ones are passed
    // over and the first match stands.
    if (account == nullptr || found != nullptr) return;
    // A checkbook window must show the same file. A card window is matched by its kind alone.
    if (auto* c = dynamic_cast<TCheckRegisterView*>(account->Interior);
        c != nullptr && reg.Kind == data::RegisterKind::Checkbook &&
        sys::BaseName(c->FileName) == reg.Name) {
      found = c;
      window = v;
    } else if (auto* t = dynamic_cast<TCardTransView*>(account->Interior);
               t != nullptr && reg.Kind == data::RegisterKind::Card) {
      found = t;
      window = v;
    }
  });
  if (found == nullptr) {
    const bool card = reg.Kind == data::RegisterKind::Card;
    if (TAccountWindow* opened = OpenAccountWindow(card ? akCardTrans : akCheckbook, reg.Path)) {
      // May still be nullptr when the new window's interior is no register view; the message below
      // then appears, and callers must test the result.
      found = dynamic_cast<TRegisterView*>(opened->Interior);
      window = opened;
    }
  }
  if (window != nullptr) window->Select();
  if (found == nullptr)
    MessageBox("\x03Open %s to see its records.", {sys::Utf8ToCp437(reg.Name)},
               mfInformation | mfOKButton);
  return found;
}

// The descriptions of `recs` (CP437), read from their registers; empty where one cannot be
// read. Whatever the opening leaves pending is not the window's business.
std::vector<std::string> Descriptions(const std::vector<data::TBookRegister>& regs,
                                      const std::vector<data::TBookRecord>& recs) {
  const sys::KeepIOResult keep;
  // Runs parallel to `recs`: out[k] belongs to recs[k], and a register that does not open leaves
  // its places empty instead of shifting the others.
  std::vector<std::string> out(recs.size());
  // Going register by register opens each file once, whatever the order of the records.
  for (std::size_t r = 0; r < regs.size(); ++r) {
    const bool card = regs[r].Kind == data::RegisterKind::Card;
    TCheckFile checks;
    TCardTransFile trans;
    const bool open = card ? trans.Init(regs[r].Path, false) == sys::kIoOk
                           : checks.Init(regs[r].Path, false) == sys::kIoOk;
    if (!open) continue;
    for (std::size_t k = 0; k < recs.size(); ++k) {
      if (recs[k].Register != r) continue;
      if (card) {
        TCardTransRec rec;
        trans.Read(recs[k].Position, rec);
        out[k] = rec.Description.View();
      } else {
        TCheckRec rec;
        checks.Read(recs[k].Position, rec);
        out[k] = rec.Description.View();
      }
    }
    if (card) {
      trans.Done();
    } else {
      checks.Done();
    }
  }
  return out;
}

}  // namespace

class TSpendingView : public TView {
 public:
  TSpendingView(const TRect& bounds, std::string only) : TView(bounds), only_(std::move(only)) {
    // The right and bottom edges follow the window when it is resized. A wider view can then fit
    // more months at its next drawing.
    GrowMode = gfGrowHiX | gfGrowHiY;
    Options |= ofSelectable;
  }

  // A scroller's colours: normal text and the highlighted cell.
  TPalette GetPalette() const override { return "\x06\x07"; }

  void Draw() override {
    snap_ = Read(only_, SpendingMonthsThatFit(Size.x), back_);
    const TAttr normal = static_cast<TAttr>(GetColor(1));
    const TAttr high = static_cast<TAttr>(GetColor(2));
    // Keeps the background half of the normal colour and sets the foreground to light red: 0x1E
    // becomes 0x1C.
    const TAttr over = static_cast<TAttr>((normal & 0xF0) | 0x0C);
    const int count = static_cast<int>(snap_.lines.size());
    // The books may have shrunk since the last drawing and the keys do not check limits, so line
    // and column are brought into range before use. An empty table gives 0 for both. col_ starts
    // far too high and so lands on the last month.
    line_ = std::clamp(line_, 0, std::max(count - 1, 0));
    col_ = std::clamp(col_, 0, std::max(static_cast<int>(snap_.table.Months.size()) - 1, 0));
    top_ = std::clamp(top_, std::max(line_ - (Size.y - 2), 0), line_);
    TDrawBuffer b;
    b.MoveChar(0, ' ', normal, Size.x);
    b.MoveStr(0, SpendingHeading(snap_.table), normal);
    WriteLine(0, 0, Size.x, 1, b);
    for (int y = 1; y < Size.y; ++y) {
      const int at = top_ + y - 1;
      b.MoveChar(0, ' ', normal, Size.x);
      if (at < count) {
        const TSpendingLine& l = snap_.lines[static_cast<std::size_t>(at)];
        b.MoveStr(0, l.Text, normal);
        for (std::size_t k = 0; k < l.Marked.size(); ++k) {
          if (!l.Marked[k]) continue;
          const auto x = static_cast<std::size_t>(kSpendingLabelWidth) + k * kSpendingCellWidth;
          b.MoveStr(static_cast<int>(x), l.Text.substr(x, kSpendingCellWidth), over);
        }
        // Drawn after the marked cells, so the highlight covers a mark in the same cell. The start
        // is limited to the text's length because substr throws beyond it; a shorter line then
        // shows no highlight.
        if (at == line_) {
          const int x = kSpendingLabelWidth + col_ * kSpendingCellWidth;
          b.MoveStr(x,
                    l.Text.substr(
                        static_cast<std::size_t>(std::min<int>(x, static_cast<int>(l.Text.size()))),
                        kSpendingCellWidth),
                    high);
        }
      }
      WriteLine(0, y, Size.x, 1, b);
    }
  }

  void HandleEvent(TEvent& event) override {
    TView::HandleEvent(event);
    // A register's Print, while this window is in front, prints the table (as the graph's).
    if (event.What == evCommand &&
        (event.Message.Command == cmPrintCheckbook || event.Message.Command == cmPrintCardTrans)) {
      Print();
      ClearEvent(event);
      return;
    }
    if (event.What == evMouseDown && MouseInView(event.Mouse.Where)) {
      ClickCell(MakeLocal(event.Mouse.Where), event.Mouse.Double);
      ClearEvent(event);
      return;
    }
    if (event.What == evKeyDown) {
      switch (event.KeyDown.KeyCode) {
        case kbUp:
          --line_;
          break;
        case kbDown:
          ++line_;
          break;
        // Past the first or the last month shown, the months before or after it come in.
        case kbLeft:
          // At the first column the highlight stays where it is and the months move under it.
          // back_ may go one too far here; ShownMonths corrects it at the drawing below.
          if (col_ > 0) {
            --col_;
          } else {
            ++back_;
          }
          break;
        case kbRight:
          // With the latest month already shown, col_ runs past the end and the drawing clamps it
          // back.
          if (col_ + 1 < static_cast<int>(snap_.table.Months.size()) || back_ == 0) {
            ++col_;
          } else {
            --back_;
          }
          break;
        case kbPgUp:
          // A page is the height less the heading row.
          line_ -= Size.y - 1;
          break;
        case kbPgDn:
          line_ += Size.y - 1;
          break;
        case kbEnter:
          ListCell();
          break;
        case kKbCtrlP:
          Print();
          break;
        default:
          // Other keys leave without ClearEvent, so they stay available to whoever handles the
          // event next.
          return;
      }
      DrawView();
      ClearEvent(event);
    }
  }

 private:
  // A click highlights the cell under it (a row's label: the row, its month kept); a double
  // click lists its records, as Enter does.
  void ClickCell(TPoint at, bool twice) {
    // Clicks on the heading row or below the last line change nothing.
    if (at.y < 1 || top_ + at.y - 1 >= static_cast<int>(snap_.lines.size())) return;
    line_ = top_ + at.y - 1;
    // A click on the label just left of the first cell also gives 0, since division truncates
    // towards zero; that is why at.x is tested separately before the column is taken.
    const int month = (at.x - kSpendingLabelWidth) / kSpendingCellWidth;
    if (at.x >= kSpendingLabelWidth && month < static_cast<int>(snap_.table.Months.size()))
      col_ = month;
    DrawView();
    if (twice) ListCell();
  }

  void ListCell() {
    if (snap_.lines.empty() || snap_.table.Months.empty()) return;
    const int row = snap_.lines[static_cast<std::size_t>(line_)].Row;
    // A negative Row marks a line with no table row behind it, so there is nothing to list.
    if (row < 0) return;
    // A reference into snap_, which the next drawing replaces; it must not be used once the list
    // dialog is up.
    const data::TSpendingRow& r = snap_.table.Rows[static_cast<std::size_t>(row)];
    const data::TMonthKey month = snap_.table.Months[static_cast<std::size_t>(col_)];
    // Copies: the window reads the books again at every drawing, also while the list is up.
    const std::vector<data::TBookRegister> regs = snap_.books.Registers;
    const std::vector<data::TBookRecord> recs =
        data::CellRecords(regs, data::TRuleEngine(snap_.lists.Rules), r, month);
    if (recs.empty()) return;
    // What tells one record from another: its date, description and amount, then where it is.
    const std::vector<std::string> descriptions = Descriptions(regs, recs);
    std::vector<std::string> texts;
    for (std::size_t k = 0; k < recs.size(); ++k) {
      const data::TBookRecord& rec = recs[k];
      texts.push_back(IntStr(rec.Month, 2) + "/" + IntStr(rec.Day, 2) + "/" + IntStr(rec.Year, 4) +
                      "  " + FitWidth(descriptions[k], 20) + AmountStr(rec.Flow, 10) + "  " +
                      FitWidth(sys::Utf8ToCp437(regs[rec.Register].Name), 14) + " #" +
                      IntStr(rec.Position, 1));
    }
    TChooseOptions options;
    options.width = 76;
    const std::optional<std::string> chosen = ChooseFromList("Records", "~F~ind", texts, options);
    if (!chosen) return;
    // The dialog returns the chosen text, not its place. `texts` and `recs` run in parallel, so
    // the offset of the first equal text is also the record's index.
    const auto it = std::find(texts.begin(), texts.end(), *chosen);
    if (it == texts.end()) return;
    const data::TBookRecord rec = recs[static_cast<std::size_t>(it - texts.begin())];
    if (TRegisterView* view = RegisterWindowFor(regs[rec.Register])) view->ShowRecord(rec.Position);
  }

  // In the style of the three reports: the printer question, the notice, the banner.
  void Print() {
    // Nothing is shown or printed when the printer question ends in a no.
    if (!PrinterReady()) return;
    auto notice = ShowPrintingNotice();
    TPrinterSink printer;
    printer.Line(BannerLine());
    printer.Line("");
    printer.Line("Spending by Category");
    printer.Line("");
    // Prints the months that fitted the window at its last drawing, but all lines, including those
    // scrolled out of view.
    printer.Line(SpendingHeading(snap_.table));
    for (const TSpendingLine& l : snap_.lines) printer.Line(l.Text);
    printer.Flush();
    HidePrintingNotice(std::move(notice));
  }

  std::string only_;
  Snapshot snap_;
  int line_ = 0;
  int col_ = 1 << 20;  // the latest month
  int top_ = 0;
  int back_ = 0;  // months between the last one shown and the latest
};

TSpendingWindow::TSpendingWindow(const std::string& onlyRegister, int16_t number)
    : TWindow(ExtraWindowBounds(number), "Spending", number), onlyRegister_(onlyRegister) {
  Options |= ofTileable | ofCentered;
  TRect interior = GetExtent();
  // Leaves one column and one row on each side for the window's frame.
  interior.Grow(-1, -1);
  Insert(new TSpendingView(interior, onlyRegister));
}

TSpendingWindow::~TSpendingWindow() {
  // Pairs with TakeExtraWindowNumber in OpenSpendingWindow; without it the number would stay taken
  // after the window closes.
  ReleaseExtraWindowNumber(Number);
}

std::string TSpendingWindow::GetTitle(int maxSize) const {
  // A negative size would turn into a huge one in the cast below.
  if (maxSize <= 0) return {};
  if (onlyRegister_.empty())
    return std::string("Spending by Category").substr(0, static_cast<std::size_t>(maxSize));
  return FitPathTitle("Spending  ", sys::ValidUtf8(onlyRegister_), maxSize);
}

void OpenSpendingWindow() {
  std::string only;
  // The question comes up only when an account window is in front; otherwise `only` stays empty,
  // which stands for all registers.
  if (auto* account = dynamic_cast<TAccountWindow*>(TProgram::DeskTop->Current)) {
    const uint16_t reply =
        MessageBox("\x03Spending of this register only?\r\x03No: of every register.", {},
                   mfConfirmation | mfYesNoCancel);
    if (reply == cmCancel) return;
    if (reply == cmYes) {
      if (auto* c = dynamic_cast<TCheckRegisterView*>(account->Interior))
        only = c->FileName;
      else if (auto* t = dynamic_cast<TCardTransView*>(account->Interior))
        only = t->FileName;
    }
  }
  // Taken after the question, so cancelling uses up no number. 0 means none could be had, and no
  // window opens.
  const int16_t number = TakeExtraWindowNumber();
  if (number == 0) return;
  InsertOnDesktop(new TSpendingWindow(only, number));
}
