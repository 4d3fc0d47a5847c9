/*
 * Works out the category shown beside each register record and lets the user give a record one of
 * its own. Both registers pass through one template, which reads a block of records, has the
 * caller's lambda turn each into facts and puts those to the rule engine. Setting runs the other
 * way, from a name chosen in a list to the file's SetOwnCategory. Names stay UTF-8 on the data
 * side and become CP437 only for the screen. Problems met on the way gather in one shared list
 * until TakeMoneyNotices empties it.
 */
#include "ui/record_categories.h"

#include <algorithm>

#include "common/globals.h"
#include "data/category_rules.h"
#include "data/money_lists.h"
#include "data/own_categories.h"
#include "store/history.h"
#include "sys/cp437.h"
#include "sys/folder_file.h"
#include "sys/path_names.h"
#include "tv/dialogs/message_box.h"
#include "ui/list_dialogs.h"
#include "ui/step_labels.h"

namespace {

std::vector<std::string>& Notices() {
  static std::vector<std::string> notices;
  return notices;
}

// The same problem can turn up at every drawing, so a text that is still waiting is not added
// twice. Once taken, it can be added again.
void Notice(const std::string& text) {
  if (text.empty()) return;
  auto& n = Notices();
  if (std::find(n.begin(), n.end(), text) == n.end()) n.push_back(text);
}

data::TMoneyLists Lists() {
  data::TMoneyLists lists = data::LoadMoneyLists(DataDir);
  for (const std::string& p : lists.Problems) Notice(p);
  return lists;
}

template <typename File, typename Facts>
std::vector<std::string> Categories(File& file, int32_t first, int32_t n, Facts facts) {
  std::vector<std::string> out;
  const int32_t count = file.Count();
  // The range is cut to the file: with 10 records, first 8 and n 5 leave n = 2, while first 10
  // gives an empty list before any list file is loaded.
  if (first < 0 || first >= count || n <= 0) return out;
  n = std::min(n, count - first);
  const data::TRuleEngine engine(Lists().Rules);
  const data::TOwnCategories own = file.OwnCategories();
  Notice(own.Notice);
  for (const auto& rec : file.ReadRange(first, n)) {
    // The size of `out` is the number of records done, so this is the record's place in the file.
    // It holds only while every pass adds exactly one entry, an empty one included.
    const int32_t pos = first + static_cast<int32_t>(out.size());
    out.push_back(sys::Utf8ToCp437(engine.CategoryOf(facts(rec), own.At(pos))));
  }
  return out;
}

// The choice for the record at `position`, UTF-8; nothing on Cancel or a name that is
// refused. The list offers the known categories and those the register's records have of
// their own, so a name typed once is there to be chosen again.
std::optional<std::string> AskCategory(const data::TOwnCategories& own, int32_t position) {
  const std::string current(own.At(position));
  std::vector<std::string> known = KnownCategories(DataDir);
  for (const data::TOwnEntry& e : own.Entries) {
    if (std::find(known.begin(), known.end(), e.Category) == known.end())
      known.push_back(e.Category);
  }
  std::vector<std::string> names;
  names.reserve(known.size());
  for (const std::string& n : known) names.push_back(sys::Utf8ToCp437(n));
  TChooseOptions options;
  options.current = sys::Utf8ToCp437(current);
  // An empty line has to come back as an empty text, because that is how a record's own category
  // is taken away.
  options.emptyIsNone = true;
  const std::optional<std::string> chosen =
      ChooseFromList("Set Category", "~C~ategory (empty: by the rules)", names, options);
  if (!chosen) return std::nullopt;
  const std::string name = sys::Cp437ToUtf8(*chosen);
  // Empty is a valid answer, unlike nullopt, and so it returns before the name is checked.
  if (name.empty()) return name;
  if (const std::string why = data::NameProblem(name); !why.empty()) {
    std::string text(1, '\x03');
    text += sys::Utf8ToCp437(why);
    text += '.';
    MessageBox(text, {}, mfError | mfOKButton);
    return std::nullopt;
  }
  return name;
}

std::string CategoryStepLabel(const std::string& name) {
  return name.empty() ? "Take away the own category of" : "Set category " + name + " of";
}

}  // namespace

std::vector<std::string> CheckCategories(TCheckFile& file, const std::string& path, int32_t first,
                                         int32_t n) {
  const std::string reg = sys::BaseName(path);
  // The lambda holds `reg` by reference, which is sound because Categories calls it only before
  // returning.
  return Categories(file, first, n, [&](const TCheckRec& rec) {
    data::RecordFacts f;
    f.Description = rec.Description.View();
    f.Type = rec.TransType;
    f.Register = reg;
    return f;
  });
}

std::vector<std::string> CardCategories(TCardTransFile& file, const std::string& path,
                                        int32_t first, int32_t n) {
  const std::string reg = sys::BaseName(path);
  return Categories(file, first, n, [&](const TCardTransRec& rec) {
    data::RecordFacts f;
    f.Kind = data::RegisterKind::Card;
    f.Description = rec.Description.View();
    f.Type = rec.TransType;
    f.Card = rec.CardNo;
    f.Register = reg;
    return f;
  });
}

bool SetCheckCategory(TCheckFile& file, const std::string& path, int32_t position) {
  if (file.Count() == 0) return false;
  const std::optional<std::string> name = AskCategory(file.OwnCategories(), position);
  if (!name) return false;
  TCheckRec rec;
  file.Read(position, rec);
  // The label is a named object so that it still exists while SetOwnCategory runs; a bare
  // temporary would be gone by then.
  const store::StepLabel label(CheckStepLabel(CategoryStepLabel(*name), rec, "in", path));
  file.SetOwnCategory(position, *name);
  return true;
}

bool SetCardCategory(TCardTransFile& file, const std::string& path, int32_t position) {
  if (file.Count() == 0) return false;
  const std::optional<std::string> name = AskCategory(file.OwnCategories(), position);
  if (!name) return false;
  TCardTransRec rec;
  file.Read(position, rec);
  const store::StepLabel label(
      CardTransStepLabel(CategoryStepLabel(*name), rec, sys::BaseName(path)));
  file.SetOwnCategory(position, *name);
  return true;
}

// A name found twice keeps its first place. Unlike Lists(), this leaves the problems of the lists
// unreported.
std::vector<std::string> KnownCategories(const std::string& dir) {
  const data::TMoneyLists lists = data::LoadMoneyLists(dir);
  std::vector<std::string> names;
  const auto add = [&](const std::string& n) {
    if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
  };
  for (const data::TCategory& c : lists.Categories) add(c.Name);
  for (const data::TCategoryRule& r : lists.Rules) add(r.Category);
  add(data::kCardPaymentCategory);
  return names;
}

void AddMoneyNotice(const std::string& text) {
  Notice(text);
}

std::vector<std::string> TakeMoneyNotices() {
  std::vector<std::string> out;
  // The swap hands over the waiting notices and empties the shared list in one step, so none is
  // returned twice.
  out.swap(Notices());
  return out;
}
