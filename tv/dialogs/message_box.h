#pragma once
// Message boxes: a dialog with a title chosen by the box type, a static text and buttons.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tv/core/geometry.h"

enum : uint16_t {
  mfWarning = 0x0000,
  mfError = 0x0001,
  mfInformation = 0x0002,
  mfConfirmation = 0x0003,
  mfYesButton = 0x0100,
  mfNoButton = 0x0200,
  mfOKButton = 0x0400,
  mfCancelButton = 0x0800,
  // No, not Yes, is the default button and has the focus: for a question whose Yes loses data.
  mfDefaultNo = 0x1000,
  mfYesNoCancel = mfYesButton | mfNoButton | mfCancelButton,
  mfOKCancel = mfOKButton | mfCancelButton,
};

// A parameter of FormatStr: "%s" takes a text, "%d" a 32-bit integer.
using TFormatArg = std::variant<std::string, int32_t>;

std::string FormatStr(std::string_view format, const std::vector<TFormatArg>& params);

// 40 x 9, centred in the desktop. Returns the command of the button pressed
// (cmCancel for Esc).
uint16_t MessageBox(std::string_view msg, const std::vector<TFormatArg>& params, uint16_t options);
// The box's bounds given in desktop coordinates.
uint16_t MessageBoxRect(const TRect& r, std::string_view msg, const std::vector<TFormatArg>& params,
                        uint16_t options);
