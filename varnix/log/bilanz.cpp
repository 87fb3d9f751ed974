/*
 * Keeps a per-drive balance of file sizes and occupied space, split into ordinary data and
 * backups, and shows it in the "Bilanz" window. AddBilanz books session amounts into g_bilanz,
 * indexed by the drive letter of a path. LoadBilanz reads the earlier totals from one settings
 * section per drive. SaveBilanz writes earlier plus session totals back. GetBilanz takes a
 * snapshot of the session sums or measures the change since that snapshot. The window's rows come
 * from BuildBilanzRows through a replaceable DriveQuery. Row texts lead back to a drive for
 * details and reset.
 */
#include "varnix/log/bilanz.h"

#include <windows.h>

#include <string>

#include "common/profile.h"
#include "common/text.h"
#include "varnix/log/logformat.h"
#include "varnix/shell/fsquery.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/paths.h"
#include "varnix/shell/ui.h"

namespace vx {

// One entry per drive letter A to Z, at index letter minus 'A'.
std::array<DriveBilanz, 26> g_bilanz;

namespace {

// Session sums as of the last GetBilanz(false). GetBilanz(true) measures against it.
BilanzSums g_snapshot;

constexpr wchar_t kGross[] = L"Brutto";
constexpr wchar_t kNet[] = L"Netto";
constexpr wchar_t kBackupGross[] = L"BackupBrutto";
constexpr wchar_t kBackupNet[] = L"BackupNetto";

// Drive 2 gives the section "BilanzC".
std::wstring SectionOf(int drive) {
  return L"Bilanz" + std::wstring(1, static_cast<wchar_t>(L'A' + drive));
}

BilanzSums CurrentSums() {
  BilanzSums s;
  for (const DriveBilanz& d : g_bilanz) {
    s.occupied += d.sessionOccupied;
    s.backupOccupied += d.sessionBackupOccupied;
  }
  return s;
}

// A stored total: at most 30 characters, read leniently (blanks, sign, digits;
// anything else ends the number, text without a number reads as 0).
std::int64_t ReadTotal(const std::wstring& section, const wchar_t* key) {
  // A missing key yields the empty default and so reads as 0. The 31 leaves room for the
  // terminator after 30 characters.
  return LogNumber(ReadIniString(g_sys.SettingsFile, section, key, L"", 31));
}

}  // namespace

// Only the first character counts, with lower case folded: "c:\x" gives 2. A path that does not
// start with a letter, such as "\\server\share", gives -1.
int BilanzDriveIndex(std::wstring_view path) {
  if (path.empty()) return -1;
  wchar_t c = path[0];
  if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  return c >= L'A' && c <= L'Z' ? c - L'A' : -1;
}

// Size is the net data length and occupied the space taken on disk. Backups and ordinary data are
// summed apart. A path without a drive letter books nothing.
void AddBilanz(std::wstring_view path, std::int64_t size, std::int64_t occupied, bool isBackup) {
  const int d = BilanzDriveIndex(path);
  if (d < 0) return;
  DriveBilanz& b = g_bilanz[d];
  if (isBackup) {
    b.sessionBackupSize += size;
    b.sessionBackupOccupied += occupied;
  } else {
    b.sessionSize += size;
    b.sessionOccupied += occupied;
  }
}

BilanzSums GetBilanz(bool difference) {
  const BilanzSums now = CurrentSums();
  if (!difference) {
    g_snapshot = now;
    return now;
  }
  // Snapshot minus now: with a snapshot of 10000 occupied and 4000 now, the result is 6000.
  return {g_snapshot.occupied - now.occupied, g_snapshot.backupOccupied - now.backupOccupied};
}

void LoadBilanz() {
  // Starts a new session: session amounts and the snapshot are zero, and only the earlier totals
  // are filled from the settings file.
  g_bilanz = {};
  g_snapshot = {};
  for (int d = 0; d < 26; ++d) {
    const std::wstring section = SectionOf(d);
    DriveBilanz& b = g_bilanz[d];
    b.earlierGross = ReadTotal(section, kGross);
    b.earlierNet = ReadTotal(section, kNet);
    b.earlierBackupGross = ReadTotal(section, kBackupGross);
    b.earlierBackupNet = ReadTotal(section, kBackupNet);
  }
}

void SaveBilanz() {
  for (int d = 0; d < 26; ++d) {
    const DriveBilanz& b = g_bilanz[d];
    const std::int64_t gross = b.earlierGross + b.sessionOccupied;
    const std::int64_t net = b.earlierNet + b.sessionSize;
    const std::int64_t backupGross = b.earlierBackupGross + b.sessionBackupOccupied;
    const std::int64_t backupNet = b.earlierBackupNet + b.sessionBackupSize;
    const std::wstring section = SectionOf(d);
    // A drive whose four totals are all zero has its section removed instead of written with
    // zeros. After ClearBilanz this removes the drive from the settings file.
    if (gross == 0 && net == 0 && backupGross == 0 && backupNet == 0) {
      DeleteIniSection(g_sys.SettingsFile, section);
      continue;
    }
    WriteIniString(g_sys.SettingsFile, section, kGross, std::to_wstring(gross));
    WriteIniString(g_sys.SettingsFile, section, kNet, std::to_wstring(net));
    WriteIniString(g_sys.SettingsFile, section, kBackupGross, std::to_wstring(backupGross));
    WriteIniString(g_sys.SettingsFile, section, kBackupNet, std::to_wstring(backupNet));
  }
}

// Zero clears every drive, and a letter clears just that drive. Earlier totals are cleared along
// with session amounts. The snapshot is not touched.
void ClearBilanz(wchar_t letter) {
  if (letter == 0) {
    g_bilanz = {};
    return;
  }
  const int d = BilanzDriveIndex(std::wstring_view(&letter, 1));
  if (d >= 0) g_bilanz[d] = {};
}

// ---- the window "Bilanz" -------------------------------------------------------------

namespace {

constexpr int kColumnWidth = 13;
constexpr int kFreeSumWidth = 14;

std::wstring Root(wchar_t letter) { return std::wstring(1, letter) + L":\\"; }

// Answers the DriveQuery questions from Windows for the root "X:\" of a letter.
class SystemDrives : public DriveQuery {
 public:
  bool IsFixedDisk(wchar_t letter) const override {
    return ::GetDriveTypeW(Root(letter).c_str()) == DRIVE_FIXED;
  }
  bool VolumeLabel(wchar_t letter, std::wstring& label) const override {
    wchar_t name[MAX_PATH + 1] = {};
    if (!::GetVolumeInformationW(Root(letter).c_str(), name, MAX_PATH + 1, nullptr, nullptr,
                                 nullptr, nullptr, 0))
      return false;
    label = name;
    return true;
  }
  bool FreeBytes(wchar_t letter, std::int64_t& bytes) const override {
    return TryDiskFreeBytes(Root(letter), bytes);
  }
};

// Null means the system drives are queried. SetBilanzDriveQuery can put another query in place.
const DriveQuery* g_driveQuery = nullptr;

// "C:\" and, with a label, " (Festplatte)": the label's first character as it
// is, the rest in lower case.
std::wstring DriveRowText(wchar_t letter, const std::wstring& label) {
  std::wstring text = Root(letter);
  if (!label.empty()) text += L" (" + label.substr(0, 1) + Lower(label.substr(1)) + L")";
  return text;
}

// Returns null for a row text without a drive letter and colon at its start.
const DriveBilanz* DriveOfRow(std::wstring_view rowText) {
  if (!IsBilanzDriveRow(rowText)) return nullptr;
  const int d = BilanzDriveIndex(rowText);
  return d < 0 ? nullptr : &g_bilanz[d];
}

}  // namespace

const DriveQuery& SystemDriveQuery() {
  static const SystemDrives drives;
  return drives;
}

void SetBilanzDriveQuery(const DriveQuery* query) { g_driveQuery = query; }

const DriveQuery& BilanzDriveQuery() { return g_driveQuery ? *g_driveQuery : SystemDriveQuery(); }

std::vector<BilanzRow> BuildBilanzRows(const DriveQuery& drives) {
  std::vector<BilanzRow> rows;
  std::int64_t sumSession = 0, sumTotal = 0, sumBackups = 0, sumFree = 0;
  for (int d = 0; d < 26; ++d) {
    const wchar_t letter = static_cast<wchar_t>(L'A' + d);
    // Only fixed disks get a row.
    if (!drives.IsFixedDisk(letter)) continue;
    // A drive that cannot be read keeps its row with what was filled so far.
    std::wstring label;
    if (!drives.VolumeLabel(letter, label)) label.clear();
    const DriveBilanz& b = g_bilanz[d];
    const std::int64_t session = b.sessionOccupied;
    // The total column adds this session's occupation to the earlier gross total. The backups
    // column does the same for backup space.
    const std::int64_t total = b.sessionOccupied + b.earlierGross;
    const std::int64_t backups = b.sessionBackupOccupied + b.earlierBackupGross;
    BilanzRow row;
    row.text = DriveRowText(letter, label);
    row.session = FormatNumber(session, kColumnWidth);
    row.total = FormatNumber(total, kColumnWidth);
    row.backups = FormatNumber(backups, kColumnWidth);
    sumSession += session;
    sumTotal += total;
    sumBackups += backups;
    std::int64_t free = 0;
    // When the free space cannot be read, the column stays empty and adds nothing to the sum.
    if (drives.FreeBytes(letter, free)) {
      row.free = FormatNumber(free, kColumnWidth);
      sumFree += free;
    }
    rows.push_back(std::move(row));
  }
  // The sum row is always appended last, even when no fixed disk was found (all sums 0). Its
  // free-space column is one character wider.
  rows.push_back({kBilanzSumRow, FormatNumber(sumSession, kColumnWidth),
                  FormatNumber(sumTotal, kColumnWidth), FormatNumber(sumBackups, kColumnWidth),
                  FormatNumber(sumFree, kFreeSumWidth)});
  return rows;
}

bool IsBilanzDriveRow(std::wstring_view rowText) {
  return rowText.size() >= 2 && rowText[1] == L':' && BilanzDriveIndex(rowText) >= 0;
}

// Returns false without showing anything for a row that names no drive. Otherwise the message
// lists session and earlier amounts, for data and for backups.
bool ShowBilanzDetails(std::wstring_view rowText) {
  const DriveBilanz* b = DriveOfRow(rowText);
  if (!b) return false;
  auto line = [](const wchar_t* label, std::int64_t value) {
    return std::wstring(L"- ") + label + L":\t" + FormatNumber(value) + L"\r\n";
  };
  std::wstring text = L"Diese Sitzung:\r\n";
  text += line(L"Dateigrößen", b->sessionSize);
  text += line(L"Belegung", b->sessionOccupied);
  text += L"Bisherige Ergebnisse:\r\n";
  text += line(L"Dateigrößen", b->earlierNet);
  text += line(L"Belegung", b->earlierGross);
  text += L"\r\nSicherungskopien in dieser Sitzung:\r\n";
  text += line(L"Dateigrößen", b->sessionBackupSize);
  text += line(L"Belegung", b->sessionBackupOccupied);
  text += L"Sicherungskopien bisher:\r\n";
  text += line(L"Dateigrößen", b->earlierBackupNet);
  text += line(L"Belegung", b->earlierBackupGross);
  text.resize(text.size() - 2);  // no line break after the last line
  TheUi().Message(text, L"Bilanzdetails von Laufwerk " + std::wstring(rowText),
                  MsgIcon::Information);
  return true;
}

bool ResetBilanz(std::wstring_view rowText) {
  // An empty row text means every drive. A non-empty text that names no drive is refused before
  // anything is asked.
  if (!rowText.empty() && !DriveOfRow(rowText)) return false;
  const std::wstring question =
      rowText.empty() ? std::wstring(L"Wollen Sie wirklich die komplette Bilanz zurücksetzen?")
                      : L"Wollen Sie wirklich die Bilanz von " + std::wstring(rowText) +
                            L" zurücksetzen?";
  // Any answer other than Yes leaves the balance as it was and returns false.
  if (TheUi().Message(question, L"Bilanz löschen", MsgIcon::Question, MsgButtons::YesNo) !=
      MsgResult::Yes)
    return false;
  ClearBilanz(rowText.empty() ? 0 : rowText[0]);
  return true;
}

}  // namespace vx
