/*
 * Builds one-line step labels from a record: the verb, the kind of record, its description if any,
 * the amount with grouped thousands, and the file or card. Descriptions are converted from CP437
 * here, while the verb, path and card go in as given, so they must already be UTF-8.
 */
#include "ui/step_labels.h"

#include "common/convert.h"
#include "sys/cp437.h"
#include "sys/path_names.h"

std::string StepAmount(Real48 value) {
  std::string text = AmountStr(value, 0);
  const std::size_t digits = text.find_first_of("0123456789");
  const std::size_t point = text.find('.');
  if (digits == std::string::npos || point == std::string::npos || point < digits) return text;
  std::string out;
  // In "-1500.00" the first digit is at 1 and the point at 5, so the comma goes in at 2. Skipping
  // the first digit keeps "-150.00" from becoming "-,150.00".
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A comma before each group of three whole digits but the first.
    if (i > digits && i < point && (point - i) % 3 == 0) out += ',';
    out += text[i];
  }
  return out;
}

// A text of blanks alone comes back empty, which the labels test to leave out the description and
// its space.
std::string StepText(std::string_view cp437) {
  while (!cp437.empty() && cp437.back() == ' ') cp437.remove_suffix(1);
  return sys::Cp437ToUtf8(cp437);
}

std::string CheckStepLabel(std::string_view verb, const TCheckRec& rec,
                           std::string_view preposition, const std::string& path) {
  std::string label(verb);
  if (rec.CheckNum != 0) {
    label += " check ";
    label += std::to_string(rec.CheckNum);
  } else {
    label += " entry";
  }
  const std::string text = StepText(rec.Description.View());
  if (!text.empty()) {
    label += ' ';
    label += text;
  }
  label += ' ';
  label += StepAmount(rec.Amount);
  label += ' ';
  label += preposition;
  label += ' ';
  label += sys::BaseName(path);
  return label;
}

std::string CardTransStepLabel(std::string_view verb, const TCardTransRec& rec,
                               std::string_view card) {
  std::string label(verb);
  label += " card transaction";
  const std::string text = StepText(rec.Description.View());
  if (!text.empty()) {
    label += ' ';
    label += text;
  }
  label += ' ';
  label += StepAmount(rec.Amount);
  if (!card.empty()) {
    label += " of ";
    label += card;
  }
  return label;
}
