#pragma once
// The base of everything on screen: a rectangle that draws itself and handles events.
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tv/core/event.h"
#include "tv/core/geometry.h"

class TGroup;

// State flags.
enum : uint16_t {
  sfVisible = 0x0001,
  sfCursorVis = 0x0002,
  sfCursorIns = 0x0004,
  sfShadow = 0x0008,
  sfActive = 0x0010,
  sfSelected = 0x0020,
  sfFocused = 0x0040,
  sfDragging = 0x0080,
  sfDisabled = 0x0100,
  sfModal = 0x0200,
  sfDefault = 0x0400,
  sfExposed = 0x0800,
};
// Option flags.
enum : uint16_t {
  ofSelectable = 0x0001,
  ofTopSelect = 0x0002,
  ofFirstClick = 0x0004,
  ofFramed = 0x0008,
  ofPreProcess = 0x0010,
  ofPostProcess = 0x0020,
  ofBuffered = 0x0040,
  ofTileable = 0x0080,
  ofCenterX = 0x0100,
  ofCenterY = 0x0200,
  ofCentered = 0x0300,
  ofValidate = 0x0400,
};
// Grow modes.
enum : uint8_t {
  gfGrowLoX = 0x01,
  gfGrowLoY = 0x02,
  gfGrowHiX = 0x04,
  gfGrowHiY = 0x08,
  gfGrowAll = 0x0F,
  gfGrowRel = 0x10,
};
// Drag modes.
enum : uint8_t {
  dmDragMove = 0x01,
  dmDragGrow = 0x02,
  dmLimitLoX = 0x10,
  dmLimitLoY = 0x20,
  dmLimitHiX = 0x40,
  dmLimitHiY = 0x80,
  dmLimitAll = 0xF0,
};

// A screen attribute: foreground in the low nibble, background in the high nibble.
using TAttr = uint8_t;

// A cell shows its CP437 byte, or, for text that is UTF-8 (paths), a character CP437 lacks:
// then Code holds it and Char a '?' for readers of bytes. A wide character takes its cell and
// the next one, which holds kWideTail.
inline constexpr char32_t kWideTail = 0x110000;  // beyond Unicode

struct TScreenCell {
  uint8_t Char = ' ';  // CP437 byte
  TAttr Attr = 0x07;
  char32_t Code = 0;  // 0: Char is shown
  friend bool operator==(const TScreenCell&, const TScreenCell&) = default;
};

// One row of cells that a view builds before writing it.
class TDrawBuffer {
 public:
  static constexpr int kMaxWidth = 512;
  void MoveChar(int indent, uint8_t c, TAttr attr, int count);  // attr 0 keeps the old attr
  void MoveStr(int indent, std::string_view str, TAttr attr);   // returns nothing; clips
  // "~" toggles between the two attributes of `attrs` (low byte normal, high byte hot).
  void MoveCStr(int indent, std::string_view str, uint16_t attrs);
  void MoveBuf(int indent, const TScreenCell* cells, int count);
  void PutChar(int indent, uint8_t c);
  void PutAttribute(int indent, TAttr attr);
  // UTF-8 text (a path) in at most `maxCells` cells, a wide character never cut in half;
  // characters CP437 has are stored as its bytes. Returns the cells used.
  int MoveUtf8(int indent, std::string_view utf8, TAttr attr, int maxCells);
  const TScreenCell* Data() const { return cells_; }
  TScreenCell* Data() { return cells_; }

 private:
  TScreenCell cells_[kMaxWidth];
};

// Length of a text with "~" markers removed.
int CStrLen(std::string_view s);

// The global command set: commands 0..255 can be disabled; higher ones are always enabled.
class TCommandSet {
 public:
  TCommandSet() = default;
  TCommandSet(std::initializer_list<uint16_t> cmds) {
    for (auto c : cmds) Enable(c);
  }
  bool Has(uint16_t cmd) const { return cmd > 255 || bits_.test(cmd); }
  void Enable(uint16_t cmd) {
    if (cmd <= 255) bits_.set(cmd);
  }
  void Disable(uint16_t cmd) {
    if (cmd <= 255) bits_.reset(cmd);
  }
  void EnableAll() { bits_.set(); }
  friend bool operator==(const TCommandSet&, const TCommandSet&) = default;
  const std::bitset<256>& Bits() const { return bits_; }

 private:
  std::bitset<256> bits_;
};

// A dialog's data, exchanged in insertion order of its controls: an input line gives a
// string (CP437 bytes, at most its capacity), radio buttons their 16-bit index.
using TFieldValue = std::variant<std::string, uint16_t>;
using TTransferRecord = std::vector<TFieldValue>;

// A palette maps a view's colour index (1-based) to its owner's palette index; the
// application palette holds the attributes.
using TPalette = std::string_view;

class TView {
 public:
  explicit TView(const TRect& bounds);
  virtual ~TView();  // removes itself from its owner
  TView(const TView&) = delete;
  TView& operator=(const TView&) = delete;

  virtual void Draw();
  virtual void HandleEvent(TEvent& event);
  virtual void SetState(uint16_t aState, bool enable);
  virtual TPalette GetPalette() const;
  virtual void ChangeBounds(const TRect& bounds);
  virtual void CalcBounds(TRect& bounds, TPoint delta);
  virtual void SizeLimits(TPoint& min, TPoint& max);
  virtual bool Valid(uint16_t command);
  virtual void GetData(TTransferRecord& rec);                     // appends its fields
  virtual void SetData(const TTransferRecord& rec, size_t& pos);  // consumes its fields
  virtual uint16_t Execute();
  virtual void EndModal(uint16_t command);
  virtual void ResetCursor();
  // True where colour mapping stops: this view's palette holds the application's indexes,
  // whatever it is nested in (windows and dialogs).
  virtual bool PaletteIsRoot() const { return false; }

  // Drawing.
  void DrawView();
  bool Exposed() const;
  // Attribute(s) of colour index `color` (a pair when the high byte is set), mapped
  // through the palettes of this view and its owners.
  uint16_t GetColor(uint16_t color) const;
  void WriteLine(int x, int y, int w, int h, const TDrawBuffer& buf);
  void WriteStr(int x, int y, std::string_view str, uint8_t color);
  // Redraws what lies behind this view (and its shadow) in its owner, within `r` given in
  // owner coordinates; used after the view moved, hid or changed order.
  void DrawUnderRect(const TRect& r);
  // The view's bounds grown by its shadow, in owner coordinates.
  TRect ShadowedBounds() const;

  // Geometry.
  TRect GetBounds() const;
  TRect GetExtent() const;
  void SetBounds(const TRect& bounds);
  void Locate(TRect& bounds);
  void MoveTo(int x, int y);
  TPoint MakeGlobal(TPoint source) const;
  TPoint MakeLocal(TPoint source) const;
  bool MouseInView(TPoint mouse) const;
  bool ContainsMouse(const TEvent& event) const;

  // State and focus.
  bool GetState(uint16_t aState) const { return (State & aState) == aState; }
  void Select();
  bool Focus();
  void Show();
  void Hide();
  void MakeFirst();
  void PutInFrontOf(TView* target);
  TView* NextView() const;
  TView* TopView();
  void SetCursor(int x, int y);

  // Events.
  void ClearEvent(TEvent& event);
  void GetEvent(TEvent& event);
  void PutEvent(const TEvent& event);
  // Queues a command event, to be handled after the current one.
  void PostCommand(uint16_t command, void* infoPtr = nullptr);
  bool MouseEvent(TEvent& event, uint16_t mask);
  // Moves or resizes with mouse (`event` a mouse-down) or keyboard (`event` a command).
  void DragView(TEvent& event, uint8_t mode, TRect limits, TPoint minSize, TPoint maxSize);

  // The global command set.
  static bool CommandEnabled(uint16_t command);
  static void EnableCommands(const TCommandSet& commands);
  static void DisableCommands(const TCommandSet& commands);
  static void EnableCommand(uint16_t command);
  static void DisableCommand(uint16_t command);
  static void GetCommands(TCommandSet& commands);
  static void SetCommands(const TCommandSet& commands);
  static bool CommandSetChanged;

  TGroup* Owner = nullptr;
  TPoint Origin;
  TPoint Size;
  TPoint Cursor;
  uint8_t GrowMode = 0;
  uint8_t DragMode = dmLimitLoY;
  uint16_t HelpCtx = hcNoContext;
  uint16_t State = sfVisible;
  uint16_t Options = 0;
  uint16_t EventMask = evMouseDown | evKeyDown | evCommand;

 private:
  // Keeps the size of `bounds` within SizeLimits; the origin stays.
  void FitSizeLimits(TRect& bounds);

  static TCommandSet curCommandSet_;
  // A Draw that causes another DrawView of the same view (a scroller's limits pulling its
  // position back) is followed by one more Draw instead of recursing.
  bool drawing_ = false;
  bool redrawPending_ = false;
};

// Sends an event straight to `receiver`; returns InfoPtr of the event if it was handled.
void* Message(TView* receiver, uint16_t what, uint16_t command, void* infoPtr);
