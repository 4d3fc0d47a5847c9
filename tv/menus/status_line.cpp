// The status line: labelled keys that issue commands, greyed while their command is off.
#include "tv/menus/status_line.h"

#include "tv/core/group.h"
#include "tv/core/root_group.h"

using namespace std::string_view_literals;

std::unique_ptr<TStatusItem> NewStatusKey(std::string_view text, uint16_t keyCode, uint16_t command,
                                          std::unique_ptr<TStatusItem> next) {
  auto item = std::make_unique<TStatusItem>();
  // The text is copied, so the caller's view need not outlive the call.
  item->Text = text;
  item->KeyCode = keyCode;
  item->Command = command;
  item->Next = std::move(next);
  return item;
}

std::unique_ptr<TStatusDef> NewStatusDef(uint16_t min, uint16_t max,
                                         std::unique_ptr<TStatusItem> items,
                                         std::unique_ptr<TStatusDef> next) {
  auto def = std::make_unique<TStatusDef>();
  def->Min = min;
  def->Max = max;
  def->Items = std::move(items);
  def->Next = std::move(next);
  return def;
}

TStatusLine::TStatusLine(const TRect& bounds, std::unique_ptr<TStatusDef> defs)
    : TView(bounds), Defs(std::move(defs)) {
  Options |= ofPreProcess;
  EventMask |= evBroadcast;
  GrowMode = gfGrowLoY | gfGrowHiX | gfGrowHiY;
  // The first definition is shown at the start without checking its range. Update returns early
  // while the context stays hcNoContext, so it remains until a view with another context gets the
  // focus.
  def_ = Defs.get();
  helpCtx_ = hcNoContext;
}

TPalette TStatusLine::GetPalette() const {
  return "\x02\x03\x04\x05\x06\x07"sv;
}

TStatusItem* TStatusLine::Items() const {
  return def_ ? def_->Items.get() : nullptr;
}

// Walks the chain of current views to its end and takes that view's help context. The first
// definition whose inclusive range holds it wins; if none does, def_ becomes null and the line is
// blank.
void TStatusLine::Update() {
  TView* p = TRootGroup::Root() ? TRootGroup::Root()->TopView() : nullptr;
  // The help context of the focused view decides which definition is shown.
  while (auto* g = dynamic_cast<TGroup*>(p)) {
    if (!g->Current) break;
    p = g->Current;
  }
  const uint16_t ctx = p ? p->HelpCtx : static_cast<uint16_t>(hcNoContext);
  if (ctx == helpCtx_) return;
  helpCtx_ = ctx;
  TStatusDef* d = Defs.get();
  while (d && !(ctx >= d->Min && ctx <= d->Max)) d = d->Next.get();
  // Moving between contexts of the same definition needs no redraw.
  if (d != def_) {
    def_ = d;
    DrawView();
  }
}

void TStatusLine::Draw() {
  DrawWith(nullptr);
}

void TStatusLine::DrawWith(const TStatusItem* highlighted) {
  TDrawBuffer b;
  const TAttr normal = static_cast<TAttr>(GetColor(1));
  b.MoveChar(0, ' ', normal, Size.x);
  if (messageShown_) {
    b.MoveCStr(1, message_, GetColor(0x0301));
    WriteLine(0, 0, Size.x, 1, b);
    return;
  }
  int x = 0;
  for (const TStatusItem* p = Items(); p; p = p->Next.get()) {
    // A key without a label takes no columns but still works in HandleEvent.
    if (p->Text.empty()) continue;
    const int len = CStrLen(p->Text);
    // Each item takes its visible length plus a blank on either side: "~F1~ Help" is 7 + 2 = 9
    // columns, so the next starts at 9. The first item that does not fit ends the row, even if a
    // shorter one follows.
    if (x + len + 2 > Size.x) break;
    const bool enabled = CommandEnabled(p->Command);
    // The low byte colours ordinary text and the padding, the high byte the part between tildes.
    const uint16_t colors = p == highlighted ? GetColor(enabled ? 0x0604 : 0x0505)
                                             : GetColor(enabled ? 0x0301 : 0x0202);
    b.MoveChar(x, ' ', static_cast<TAttr>(colors & 0xFF), len + 2);
    b.MoveCStr(x + 1, p->Text, colors);
    x += len + 2;
  }
  WriteLine(0, 0, Size.x, 1, b);
}

// Repeats the layout of DrawWith, so the two must change together or clicks will hit the wrong
// item.
TStatusItem* TStatusLine::ItemAt(TPoint where) const {
  if (!MouseInView(where) || messageShown_) return nullptr;
  const int mx = MakeLocal(where).x;
  int x = 0;
  for (TStatusItem* p = Items(); p; p = p->Next.get()) {
    if (p->Text.empty()) continue;
    const int len = CStrLen(p->Text);
    if (x + len + 2 > Size.x) break;
    if (mx >= x && mx < x + len + 2) return p;
    x += len + 2;
  }
  return nullptr;
}

void TStatusLine::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  switch (event.What) {
    case evMouseDown: {
      // The item under the pointer when the button is released issues its command.
      TStatusItem* p = nullptr;
      // The highlight follows the pointer until release. Dragging off the items leaves p null, and
      // no command is issued.
      do {
        p = ItemAt(event.Mouse.Where);
        DrawWith(p);
      } while (MouseEvent(event, evMouseMove));
      DrawWith(nullptr);
      if (p && CommandEnabled(p->Command)) PostCommand(p->Command);
      ClearEvent(event);
      break;
    }
    case evKeyDown:
      for (const TStatusItem* p = Items(); p; p = p->Next.get()) {
        if (p->KeyCode != kbNoKey && p->KeyCode == event.KeyDown.KeyCode &&
            CommandEnabled(p->Command)) {
          // The key event is turned into the command in place and left uncleared, so it carries on
          // to the other views as if the command had been sent.
          event.What = evCommand;
          event.Message.Command = p->Command;
          event.Message.InfoPtr = nullptr;
          return;
        }
      }
      break;
    case evBroadcast:
      if (event.Message.Command == cmCommandSetChanged) DrawView();
      break;
    default:
      break;
  }
}

void TStatusLine::ShowMessage(std::string_view text) {
  // The flag decides, not the text, so even an empty message hides the items. Clicks then find no
  // item, but their keys keep working.
  messageShown_ = true;
  message_ = text;
  DrawView();
}

void TStatusLine::ClearMessage() {
  messageShown_ = false;
  message_.clear();
  DrawView();
}
