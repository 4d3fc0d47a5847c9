#include "ui/step_labels.h"

#include "common/convert.h"
#include "sys/cp437.h"

std::string StepAmount(Real48 value) {
  std::string text = AmountStr(value, 0);
  const std::size_t digits = text.find_first_of("0123456789");
  const std::size_t point = text.find('.');
  if (digits == std::string::npos || point == std::string::npos) return text;
  for (std::size_t at = point; at > digits + 3; at -= 3) text.insert(at - 3, ",");
  return text;
}

std::string StepText(std::string_view cp437) {
  while (!cp437.empty() && cp437.back() == ' ') cp437.remove_suffix(1);
  return sys::Cp437ToUtf8(cp437);
}

std::string StepFileName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string CheckStepLabel(std::string_view verb, const TCheckRec& rec,
                           std::string_view preposition, const std::string& path) {
  std::string label(verb);
  label += rec.CheckNum != 0 ? " check " + std::to_string(rec.CheckNum) : " entry";
  const std::string text = StepText(rec.Description.View());
  if (!text.empty()) label += " " + text;
  label += " " + StepAmount(rec.Amount);
  label += " ";
  label += preposition;
  label += " " + StepFileName(path);
  return label;
}

std::string CardTransStepLabel(std::string_view verb, const TCardTransRec& rec,
                               std::string_view card) {
  std::string label(verb);
  label += " card transaction";
  const std::string text = StepText(rec.Description.View());
  if (!text.empty()) label += " " + text;
  label += " " + StepAmount(rec.Amount);
  if (!card.empty()) {
    label += " of ";
    label += card;
  }
  return label;
}
