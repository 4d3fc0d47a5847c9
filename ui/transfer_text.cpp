/*
 * Checks the index, then the variant's type, so neither mismatch throws.
 */
#include "ui/transfer_text.h"

#include <variant>

std::string TextAt(const TTransferRecord& rec, std::size_t index) {
  if (index >= rec.size()) return {};
  const auto* text = std::get_if<std::string>(&rec[index]);
  return text != nullptr ? *text : std::string();
}
