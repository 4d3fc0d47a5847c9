/*
 * Derives the number of checkbooks from the byte size of CHKBOOKS.DAT, then renames that many
 * numbered files and two card files. The size has to be read before the list is deleted. Each
 * checkbook's progress line goes out before its rename, so it announces an attempt, not a result.
 */
#include "upgrade/rename_steps.h"

#include <algorithm>
#include <string>

#include "common/convert.h"
#include "sys/dos.h"

namespace upgrade {

namespace {
constexpr long long kCheckbookListRecord = 32;
}  // namespace

std::string OldCheckbookName(int32_t k) {
  return "CHEKBOOK." + IntStr(k, 3);
}

std::string NewCheckbookName(int32_t k) {
  std::string name = "CHKBK" + IntStr(k, 3) + ".CKB";
  // IntStr pads with blanks: k = 7 gives "CHKBK  7.CKB", which becomes "CHKBK007.CKB".
  std::replace(name.begin(), name.end(), ' ', '0');
  return name;
}

void RenameDataFiles(const std::function<void(const std::string&)>& say) {
  const long long size = sys::FileSize("CHKBOOKS.DAT");
  // A negative size counts as no records, and division drops a partial last record: 70 bytes give
  // 2.
  const long long records = size < 0 ? 0 : size / kCheckbookListRecord;
  // A larger list (a sparse file of gigabytes) is no list this program wrote: renaming by it
  // would try names for hours.
  const auto count = static_cast<int32_t>(std::min<long long>(records, kMaxCheckbooks));
  if (records > kMaxCheckbooks) {
    say("CHKBOOKS.DAT holds " + std::to_string(records) + " records, more than the " +
        std::to_string(kMaxCheckbooks) + " checkbooks a list can name: only the first " +
        std::to_string(kMaxCheckbooks) + " are converted.");
  }
  sys::DeleteFile("CHKBOOKS.DAT");
  for (int32_t k = 0; k < count; ++k) {
    const std::string oldName = OldCheckbookName(k);
    const std::string newName = NewCheckbookName(k);
    std::string line = "Converting ";
    line += oldName;
    line += " to ";
    line += newName;
    say(line);
    sys::RenameFile(oldName, newName);
  }
  sys::RenameFile("CARDFILE.DAT", "CREDIT.CRD");
  sys::RenameFile("CCTRANS.DAT", "CARDTRAN.CRD");
}

}  // namespace upgrade
