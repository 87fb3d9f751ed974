#include "varnix/shell/settings.h"

#include <limits>
#include <optional>

#include "common/profile.h"
#include "common/text.h"
#include "varnix/shell/paths.h"

namespace vx {
namespace {
constexpr wchar_t kSection[] = L"Varnix";
constexpr size_t kPathBuffer = 1024;  // "up to 1023 characters"
constexpr size_t kLongPathBuffer = 32768;
// A default no INI value can hold: tells a missing key from a present one.
constexpr wchar_t kMissing[] = L"\x01";

std::optional<int> WholeNumber(const std::wstring& text) {
  const std::wstring t = Trim(text);
  size_t i = t.empty() || (t[0] != L'-' && t[0] != L'+') ? 0 : 1;
  if (i >= t.size()) return std::nullopt;
  for (size_t k = i; k < t.size(); ++k)
    if (t[k] < L'0' || t[k] > L'9') return std::nullopt;
  const long long v = LeadingInteger(t);
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
    return std::nullopt;
  return static_cast<int>(v);
}

std::wstring Int(int v) { return std::to_wstring(v); }
std::wstring Flag(int v) { return v ? L"-1" : L"0"; }     // true/false flags
std::wstring Check(int v) { return v ? L"1" : L"0"; }     // check boxes
}  // namespace

Settings LoadSettings(const std::wstring& f, const SettingsContext& ctx) {
  Settings s;
  auto str = [&](const wchar_t* key, const std::wstring& def) {
    return ReadIniString(f, kSection, key, def, kPathBuffer);
  };
  // A number is read only when the whole value is one ("-1", " 1 "); anything
  // else ("abc", "1x", more than an int holds) keeps the default, and the file
  // keeps its text (see SaveSettings).
  auto num = [&](const wchar_t* key, int def) {
    const std::wstring text = ReadIniString(f, kSection, key, kMissing, kPathBuffer);
    if (text == kMissing) return def;
    if (auto value = WholeNumber(text)) return *value;
    s.Unreadable[key] = std::to_wstring(def);
    return def;
  };
  // Paths are read whole (never cut at a buffer's end); an empty one means the
  // default folder, never the drive root that "" plus "\" would name.
  auto path = [&](const wchar_t* key, const std::wstring& def) {
    std::wstring p = Trim(ReadIniString(f, kSection, key, def, kLongPathBuffer));
    if (p.empty()) p = def;
    AddBackslash(p);
    return p;
  };

  s.BackupPath = path(L"BackupPath", JoinPath(ctx.programDir, L"BACKUP\\"));
  s.ZIPBackup = num(L"ZIPBackup", -1);
  s.ArchivPath = path(L"ArchivPath", JoinPath(ctx.programDir, L"ARCHIV\\"));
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
    // An unreadable value stays in the file until the setting is changed.
    auto unreadable = s.Unreadable.find(key);
    if (unreadable != s.Unreadable.end() && unreadable->second == value) return;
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
