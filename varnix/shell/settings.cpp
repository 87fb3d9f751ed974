#include "varnix/shell/settings.h"

#include "common/profile.h"
#include "varnix/shell/paths.h"

namespace vx {
namespace {
constexpr wchar_t kSection[] = L"Varnix";
constexpr size_t kPathBuffer = 1024;  // "up to 1023 characters"

std::wstring Int(int v) { return std::to_wstring(v); }
std::wstring Flag(int v) { return v ? L"-1" : L"0"; }     // true/false flags
std::wstring Check(int v) { return v ? L"1" : L"0"; }     // check boxes
}  // namespace

Settings LoadSettings(const std::wstring& f, const SettingsContext& ctx) {
  Settings s;
  auto str = [&](const wchar_t* key, const std::wstring& def) {
    return ReadIniString(f, kSection, key, def, kPathBuffer);
  };
  auto num = [&](const wchar_t* key, int def) { return ReadIniInt(f, kSection, key, def); };

  s.BackupPath = str(L"BackupPath", JoinPath(ctx.programDir, L"BACKUP\\"));
  AddBackslash(s.BackupPath);
  s.ZIPBackup = num(L"ZIPBackup", -1);
  s.ArchivPath = str(L"ArchivPath", JoinPath(ctx.programDir, L"ARCHIV\\"));
  AddBackslash(s.ArchivPath);
  s.DoBackUp = num(L"DoBackUp", -1);
  s.ShowWelcome = num(L"ShowWelcome", 1);
  s.NoSettingsDialog = num(L"NoSettingsDialog", 0);
  s.ShowPattern = num(L"ShowPattern", ctx.buttonFaceLightGrey ? 1 : 0);
  s.Schriftmuster = str(L"Schriftmuster", L"ABCabc äöüß");
  s.Talk = ctx.haveTalkFiles ? num(L"Talk", 1) : 0;
  s.TouchSound = ctx.haveTouchSound ? num(L"TouchSound", 1) : 0;
  s.Assistent = num(L"Assistent", 1);
  s.SavePos = num(L"SavePos", 1);
  s.X = ctx.centredX;
  s.Y = ctx.centredY;
  if (s.SavePos) {
    s.X = num(L"X", ctx.centredX);
    s.Y = num(L"Y", ctx.centredY);
    // Beyond the right or bottom edge: flush with it. Negative values stay.
    if (s.X > ctx.maxX) s.X = ctx.maxX;
    if (s.Y > ctx.maxY) s.Y = ctx.maxY;
  }
  return s;
}

bool SaveSettings(const std::wstring& f, const Settings& s) {
  bool ok = true;
  auto put = [&](const wchar_t* key, const std::wstring& value) {
    ok = WriteIniString(f, kSection, key, value) && ok;
  };
  put(L"BackupPath", s.BackupPath);
  put(L"ZIPBackup", Flag(s.ZIPBackup));
  put(L"ArchivPath", s.ArchivPath);
  put(L"DoBackUp", Int(s.DoBackUp));
  put(L"ShowWelcome", Check(s.ShowWelcome));
  put(L"NoSettingsDialog", Flag(s.NoSettingsDialog));
  put(L"ShowPattern", Check(s.ShowPattern));
  put(L"Schriftmuster", s.Schriftmuster);
  put(L"Talk", Check(s.Talk));
  put(L"TouchSound", Check(s.TouchSound));
  put(L"Assistent", Check(s.Assistent));
  put(L"SavePos", Check(s.SavePos));
  if (s.SavePos) {
    put(L"X", Int(s.X));
    put(L"Y", Int(s.Y));
  }
  FlushIni(f);
  return ok;
}

}  // namespace vx
