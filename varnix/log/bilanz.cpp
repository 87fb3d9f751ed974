#include "varnix/log/bilanz.h"

#include <string>

#include "common/profile.h"
#include "varnix/log/logformat.h"
#include "varnix/shell/globals.h"

namespace vx {

std::array<DriveBilanz, 26> g_bilanz;

namespace {

BilanzSums g_snapshot;

constexpr wchar_t kGross[] = L"Brutto";
constexpr wchar_t kNet[] = L"Netto";
constexpr wchar_t kBackupGross[] = L"BackupBrutto";
constexpr wchar_t kBackupNet[] = L"BackupNetto";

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
  return LogNumber(ReadIniString(g_sys.SettingsFile, section, key, L"", 31));
}

}  // namespace

int BilanzDriveIndex(std::wstring_view path) {
  if (path.empty()) return -1;
  wchar_t c = path[0];
  if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  return c >= L'A' && c <= L'Z' ? c - L'A' : -1;
}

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
  return {g_snapshot.occupied - now.occupied, g_snapshot.backupOccupied - now.backupOccupied};
}

void LoadBilanz() {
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

void ClearBilanz(wchar_t letter) {
  if (letter == 0) {
    g_bilanz = {};
    return;
  }
  const int d = BilanzDriveIndex(std::wstring_view(&letter, 1));
  if (d >= 0) g_bilanz[d] = {};
}

}  // namespace vx
