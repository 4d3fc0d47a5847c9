#include <algorithm>

#include "tv/controls/controls.h"
#include "tv/core/group.h"
#include "tv/core/hot_key.h"

namespace {

// 1 normal text, 2 default text, 3 selected text, 4 disabled text,
// 5 normal hot letter, 6 default hot letter, 7 selected hot letter, 8 shadow.
constexpr char kButtonPalette[] = "\x0A\x0B\x0C\x0D\x0E\x0E\x0E\x0F";

constexpr uint8_t kShadowTop = 0xDC;     // ▄
constexpr uint8_t kShadowSide = 0xDB;    // █
constexpr uint8_t kShadowBottom = 0xDF;  // ▀

}  // namespace

TButton::TButton(const TRect& bounds, std::string_view title, uint16_t command, uint8_t flags)
    : TView(bounds), Title(title), Command(command), Flags(flags), AmDefault(flags & bfDefault) {
  Options |= ofSelectable | ofFirstClick | ofPreProcess | ofPostProcess;
  EventMask |= evBroadcast;
  if (!CommandEnabled(command)) State |= sfDisabled;
}

TPalette TButton::GetPalette() const {
  return TPalette(kButtonPalette, sizeof(kButtonPalette) - 1);
}

void TButton::Draw() {
  DrawState(false);
}

// Low byte the text, high byte the hot letter.
uint16_t TButton::FaceColors() const {
  if (GetState(sfDisabled)) return GetColor(0x0404);
  if (GetState(sfActive) && GetState(sfSelected)) return GetColor(0x0703);
  if (GetState(sfActive) && AmDefault) return GetColor(0x0602);
  return GetColor(0x0501);
}

// The face spans columns 1..width-2; the shadow takes the last column and the last row.
// Pressed, the face moves one column right and the shadow disappears.
void TButton::DrawFaceLine(int y, bool down, uint16_t face) {
  const TAttr shadow = static_cast<TAttr>(GetColor(8));
  const int right = Size.x - 1;
  TDrawBuffer b;
  b.MoveChar(0, ' ', static_cast<TAttr>(face & 0xFF), Size.x);
  b.PutAttribute(0, shadow);
  int faceStart = 1;
  if (down) {
    b.PutAttribute(1, shadow);
    faceStart = 2;
  } else {
    b.PutAttribute(right, shadow);
    b.PutChar(right, y == 0 ? kShadowTop : kShadowSide);
  }
  if (y == Size.y / 2 - 1 && !Title.empty()) {
    const int faceWidth = right - 1;
    const int pad = (Flags & bfLeftJust) ? 1 : (faceWidth - CStrLen(Title)) / 2;
    b.MoveCStr(faceStart + std::max(pad, 0), Title, face);
  }
  WriteLine(0, y, Size.x, 1, b);
}

void TButton::DrawState(bool down) {
  const uint16_t face = FaceColors();
  for (int y = 0; y + 1 < Size.y; ++y) DrawFaceLine(y, down, face);
  const TAttr shadow = static_cast<TAttr>(GetColor(8));
  TDrawBuffer b;
  b.MoveChar(0, ' ', shadow, 2);
  b.MoveChar(2, down ? ' ' : kShadowBottom, shadow, std::max(Size.x - 2, 0));
  WriteLine(0, Size.y - 1, Size.x, 1, b);
}

bool TButton::Enabled() const {
  return !GetState(sfDisabled) && CommandEnabled(Command);
}

void TButton::Press() {
  if (!Enabled()) return;
  if (Flags & bfBroadcast) {
    Message(Owner, evBroadcast, Command, this);
  } else {
    PostCommand(Command, this);
  }
}

void TButton::MakeDefault(bool enable) {
  if (Flags & bfDefault) return;
  if (Owner) Message(Owner, evBroadcast, enable ? cmGrabDefault : cmReleaseDefault, this);
  AmDefault = enable;
  DrawView();
}

void TButton::SetState(uint16_t aState, bool enable) {
  TView::SetState(aState, enable);
  if (aState & (sfSelected | sfActive)) {
    if (!enable) {
      State &= ~sfFocused;
      MakeDefault(false);
    }
    DrawView();
  }
  if (aState & sfFocused) MakeDefault(enable);
}

void TButton::HandleEvent(TEvent& event) {
  if (event.What == evMouseDown && !Enabled()) {
    ClearEvent(event);
    return;
  }
  TView::HandleEvent(event);
  switch (event.What) {
    case evMouseDown:
      TrackMouse(event);
      ClearEvent(event);
      break;
    case evKeyDown:
      if (IsPressKey(event.KeyDown.KeyCode)) {
        Press();
        ClearEvent(event);
      }
      break;
    case evBroadcast:
      HandleBroadcast(event);
      break;
    default:
      break;
  }
}

// The face follows the pointer: pressed while over the button, raised outside it.
// Releasing over the button presses it.
void TButton::TrackMouse(TEvent& event) {
  const TRect face(1, 0, Size.x - 1, Size.y - 1);
  bool down = false;
  do {
    const bool inside = face.Contains(MakeLocal(event.Mouse.Where));
    if (inside != down) {
      down = inside;
      DrawState(down);
    }
  } while (MouseEvent(event, evMouseMove | evMouseAuto));
  if (down) DrawState(false);
  if (face.Contains(MakeLocal(event.Mouse.Where))) Press();
}

// Alt+hot letter anywhere, the plain letter when no focused view took it, Space when focused.
bool TButton::IsPressKey(uint16_t key) const {
  const char hot = HotKey(Title);
  const bool alt = hot != 0 && key == GetAltCode(hot);
  const bool plain = Owner && Owner->Phase == phPostProcess && IsPlainHotKey(hot, key);
  const bool space = GetState(sfFocused) && key == ' ';
  return alt || plain || space;
}

void TButton::HandleBroadcast(TEvent& event) {
  switch (event.Message.Command) {
    case cmDefault:
      if (AmDefault && Enabled()) {
        Press();
        ClearEvent(event);
      }
      break;
    case cmGrabDefault:
    case cmReleaseDefault:
      // The dialog's default button steps back while another button has the focus.
      if (Flags & bfDefault) {
        AmDefault = event.Message.Command == cmReleaseDefault;
        DrawView();
      }
      break;
    case cmCommandSetChanged:
      if (const bool disabled = !CommandEnabled(Command); disabled != GetState(sfDisabled)) {
        SetState(sfDisabled, disabled);
        DrawView();
      }
      break;
    default:
      break;
  }
}
