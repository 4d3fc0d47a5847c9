#pragma once
// The bottom row: keys that issue commands, greyed when their command is disabled.
#include <memory>
#include <string>
#include <string_view>

#include "tv/core/view.h"

struct TStatusItem {
  std::string Text;  // "~F1~ Help"; empty for a key without a label
  uint16_t KeyCode = kbNoKey;
  uint16_t Command = 0;
  std::unique_ptr<TStatusItem> Next;
};

struct TStatusDef {
  uint16_t Min = 0;
  uint16_t Max = 0xFFFF;
  std::unique_ptr<TStatusItem> Items;
  std::unique_ptr<TStatusDef> Next;
};

std::unique_ptr<TStatusItem> NewStatusKey(std::string_view text, uint16_t keyCode, uint16_t command,
                                          std::unique_ptr<TStatusItem> next = nullptr);
std::unique_ptr<TStatusDef> NewStatusDef(uint16_t min, uint16_t max,
                                         std::unique_ptr<TStatusItem> items,
                                         std::unique_ptr<TStatusDef> next = nullptr);

class TStatusLine : public TView {
 public:
  TStatusLine(const TRect& bounds, std::unique_ptr<TStatusDef> defs);
  void Draw() override;
  void HandleEvent(TEvent& event) override;  // mouse clicks and (pre-process) its keys
  TPalette GetPalette() const override;
  void Update();  // follows the focused view's help context and command changes
  // Shows `text` in place of the items until ClearMessage (used by the critical-error prompt).
  void ShowMessage(std::string_view text);
  void ClearMessage();

  std::unique_ptr<TStatusDef> Defs;

 private:
  // The items of the definition that covers the current help context.
  TStatusItem* Items() const;
  TStatusItem* ItemAt(TPoint where) const;
  void DrawWith(const TStatusItem* highlighted);

  uint16_t helpCtx_ = 0xFFFF;
  TStatusDef* def_ = nullptr;
  bool messageShown_ = false;
  std::string message_;
};
