// Builders of menus.
#include "tv/menus/menus.h"

// Default reads Items, so Items must be declared first in the class. It may point to a separator,
// which Execute replaces with the first real item.
TMenu::TMenu(std::unique_ptr<TMenuItem> items) : Items(std::move(items)), Default(Items.get()) {}

// Takes over the rest of the list as `next`, so nested calls build a menu in reading order.
std::unique_ptr<TMenuItem> NewItem(std::string_view name, std::string_view param, uint16_t keyCode,
                                   uint16_t command, uint16_t helpCtx,
                                   std::unique_ptr<TMenuItem> next) {
  auto item = std::make_unique<TMenuItem>();
  item->Name = name;
  item->Command = command;
  // A snapshot; UpdateMenu refreshes it when the command set changes.
  item->Disabled = !TView::CommandEnabled(command);
  item->KeyCode = keyCode;
  item->HelpCtx = helpCtx;
  item->Param = param;
  item->Next = std::move(next);
  return item;
}

// The name stays empty, which is what marks a separator.
std::unique_ptr<TMenuItem> NewLine(std::unique_ptr<TMenuItem> next) {
  auto item = std::make_unique<TMenuItem>();
  item->Next = std::move(next);
  return item;
}

// The new entry owns the submenu, which is destroyed with it.
std::unique_ptr<TMenuItem> NewSubMenu(std::string_view name, uint16_t helpCtx,
                                      std::unique_ptr<TMenu> subMenu,
                                      std::unique_ptr<TMenuItem> next) {
  auto item = std::make_unique<TMenuItem>();
  item->Name = name;
  item->HelpCtx = helpCtx;
  item->SubMenu = std::move(subMenu);
  item->Next = std::move(next);
  return item;
}

std::unique_ptr<TMenu> NewMenu(std::unique_ptr<TMenuItem> items) {
  return std::make_unique<TMenu>(std::move(items));
}
