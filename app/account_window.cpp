/*
 * Builds a framed window around one register view and keeps its number marked in WindowInUse from
 * construction to destruction. The constructor claims the number, then InitInterior makes two
 * scroll bars and the view that suits the kind. A kind with no view sets the shared flag
 * OpenFailed, which the code that places windows reads to discard this one. Titles are fitted
 * afresh to the width asked for.
 */
#include "app/account_window.h"

#include "app/ledger_app.h"
#include "cardtrans/card_trans_view.h"
#include "checkbook/check_register_view.h"
#include "common/globals.h"
#include "sys/path_names.h"
#include "sys/utf8.h"
#include "tv/controls/scroll_bar.h"
#include "tv/core/wide_cells.h"
#include "tv/program/program.h"
#include "tv/windows/desktop.h"

namespace {

// Guards each indexing of WindowInUse. 0 is refused too, as it stands for "no free number" where
// numbers are handed out.
bool ValidNumber(int n) {
  return n >= 1 && n < static_cast<int>(WindowInUse.size());
}

TScroller* MakeRegisterView(uint8_t kind, const std::string& fileName, bool create,
                            const TRect& bounds, TScrollBar* h, TScrollBar* v) {
  switch (kind) {
    case akCheckbook:
      return new TCheckRegisterView(fileName, create, bounds, h, v);
    case akCardTrans:
      return new TCardTransView(fileName, create, bounds, h, v);
    default:
      return nullptr;
  }
}

}  // namespace

std::string AccountTitlePrefix(uint8_t kind) {
  return kind == akCheckbook ? "Checkbook  " : "Credit Card  ";
}

std::string FitPathTitle(const std::string& prefix, const std::string& path, int width) {
  const auto fits = [width](const std::string& s) { return Utf8Cells(s) <= width; };
  if (fits(prefix + path)) return prefix + path;
  // The file dialog marks a path cut on the left the same way.
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    // The search starts at 1, as cutting at a leading slash would drop nothing. Each pass loses
    // one more folder, so the first fit keeps the most: /a/b/c.ckb is tried as ../b/c.ckb, then
    // ../c.ckb.
    std::string cut = prefix + ".." + path.substr(slash);
    if (fits(cut)) return cut;
  }
  return sys::BaseName(path);
}

std::string TAccountWindow::GetTitle(int maxSize) const {
  if (maxSize <= 0) return {};
  return FitPathTitle(AccountTitlePrefix(kind_), sys::ValidUtf8(fileName_), maxSize);
}

TRect AccountWindowBounds(int n) {
  // Window 1 gets (0, 0, 80, 23) and window 3 gets (2, 2, 78, 21).
  return TRect(n - 1, n - 1, 81 - n, 24 - n);
}

void InsertOnDesktop(TWindow* window) {
  // Read before Insert, which can move a centred window; the fallback below needs the bounds as
  // they were.
  const TRect given = window->GetBounds();
  TDesktop* desktop = TProgram::DeskTop;
  desktop->Insert(window);
  const TRect area = desktop->GetExtent();
  TRect shown = window->GetBounds();
  shown.Intersect(area);
  // The intersection equals the bounds only when the whole window lies inside the desktop, so
  // nothing needs moving.
  if (shown == window->GetBounds()) return;
  // Its own bounds, bigger than the desktop allows, then inside the desktop.
  window->ChangeBounds(given);
  window->KeepInside(area);
}

TAccountWindow::TAccountWindow(uint8_t kind, const std::string& fileName, bool create,
                               const TRect& bounds, std::string_view title, int16_t number)
    : TWindow(bounds, title, number), kind_(kind), fileName_(fileName) {
  // Marked before the view opens its file. A failed open still gives the number back, because
  // deleting the window runs the destructor.
  if (ValidNumber(number)) WindowInUse[number] = true;
  Options |= ofFramed | ofTileable | ofCentered;
  TRect interior = GetExtent();
  interior.Grow(-1, -1);
  InitInterior(kind, fileName, create, interior);
}

TAccountWindow::~TAccountWindow() {
  if (ValidNumber(Number)) WindowInUse[Number] = false;
}

void TAccountWindow::InitInterior(uint8_t kind, const std::string& fileName, bool create,
                                  const TRect& bounds) {
  TScrollBar* v = StandardScrollBar(sbVertical | sbHandleKeyboard);
  TScrollBar* h = StandardScrollBar(sbHorizontal | sbHandleKeyboard);
  Interior = MakeRegisterView(kind, fileName, create, bounds, h, v);
  if (Interior == nullptr) {
    // A kind without a view cannot be shown: discard the window like a failed open.
    OpenFailed = true;
    return;
  }
  Insert(Interior);
}
