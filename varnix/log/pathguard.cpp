/*
 * Turns path text into one canonical form and decides whether that form may be deleted, may be a
 * restore target, or lies in the backup store. Text passes CheckPathName, then GetFullPathNameW,
 * then the same check again on the platform's result, and finally GetLongPathNameW on its longest
 * existing prefix. Refusals come back as German text in a GuardedPath. The protected directories
 * are read from g_sys and g_settings through one function-local ProtectedDirs object, which
 * rebuilds its canonical lists only when one of those six values changes, so each test sees the
 * current settings.
 */
#include "varnix/log/pathguard.h"

#include <windows.h>

#include <vector>

#include "common/pathname.h"
#include "common/text.h"
#include "varnix/shell/globals.h"

namespace vx {

namespace {

// "D:\" keeps its backslash, every other path loses its trailing ones.
std::wstring WithoutTrailingBackslash(std::wstring p) {
  while (p.size() > 1 && p.back() == L'\\' && !(p.size() == 3 && p[1] == L':')) p.pop_back();
  return p;
}

// GetFullPathNameW of the text (long-path prefix off); empty when it fails.
std::wstring FullPath(const std::wstring& text) {
  const std::wstring in = WithoutLongPathPrefix(text);
  std::wstring buf(MAX_PATH, L'\0');
  DWORD n = ::GetFullPathNameW(in.c_str(), static_cast<DWORD>(buf.size()), buf.data(), nullptr);
  // When the buffer is too small the call returns the size it needs including the NUL, so a second
  // call with that size gets the whole path.
  if (n >= buf.size()) {
    buf.resize(n + 1);
    n = ::GetFullPathNameW(in.c_str(), static_cast<DWORD>(buf.size()), buf.data(), nullptr);
  }
  // A failed call or a second size shortfall both give an empty result, which callers read as a
  // path the platform could not complete.
  if (n == 0 || n >= buf.size()) return {};
  buf.resize(n);
  return WithoutTrailingBackslash(buf);
}

// The path with its longest existing part in long form ("PROGRA~1" ->
// "Programme"); the part that does not exist is kept as it is.
std::wstring LongForm(const std::wstring& full) {
  std::wstring head = full, tail;
  // Components are cut off from the right until the remaining prefix exists: for
  // "C:\PROGRA~1\neu\x" with no "neu", the head shrinks to "C:\PROGRA~1", gives "C:\Programme",
  // and the tail "\neu\x" is appended again.
  while (!head.empty()) {
    std::wstring buf(MAX_PATH, L'\0');
    DWORD n = ::GetLongPathNameW(head.c_str(), buf.data(), static_cast<DWORD>(buf.size()));
    if (n >= buf.size()) {
      buf.resize(n + 1);
      n = ::GetLongPathNameW(head.c_str(), buf.data(), static_cast<DWORD>(buf.size()));
    }
    if (n > 0 && n < buf.size()) {
      buf.resize(n);
      return WithoutTrailingBackslash(buf + tail);
    }
    const size_t cut = head.find_last_of(L'\\');
    // A separator before index 3 means only the drive part is left, so the path is returned
    // unchanged.
    if (cut == std::wstring::npos || cut < 3) break;
    tail = head.substr(cut) + tail;
    head.resize(cut);
  }
  return full;
}

std::wstring Shown(std::wstring_view text) {
  std::wstring out(text);
  // Control characters become '?' so that a refusal message shows the bad path on one line.
  for (wchar_t& c : out)
    if (c < 32) c = L'?';
  return out;
}

std::wstring FaultText(std::wstring_view text, PathNameFault fault) {
  const std::wstring head = L"Der Pfad \"" + Shown(text) + L"\" ist ungültig: ";
  switch (fault) {
    case PathNameFault::kEmpty:
      // An empty path has nothing to quote, so this message has no head.
      return L"Der Pfad ist leer.";
    case PathNameFault::kControl:
      return head + L"er enthält ein Steuerzeichen.";
    case PathNameFault::kWildcard:
      return head + L"er enthält einen Platzhalter (* oder ?).";
    case PathNameFault::kReserved:
      return head + L"er enthält ein Zeichen, das kein Dateiname enthalten darf.";
    case PathNameFault::kDeviceNamespace:
    case PathNameFault::kDeviceName:
      return head + L"er bezeichnet ein Gerät.";
    case PathNameFault::kNotAbsolute:
      return head + L"er ist kein vollständiger Pfad mit Laufwerk.";
    case PathNameFault::kNone:
      break;
  }
  return {};
}

GuardedPath Refused(std::wstring why) { return {{}, std::move(why)}; }

// The full form of the text, or why there is none.
GuardedPath CheckedFullPath(std::wstring_view text) {
  // The text is checked before the platform sees it, so wildcards or device names are refused and
  // never resolved.
  if (const PathNameFault f = CheckPathName(text); f != PathNameFault::kNone)
    return Refused(FaultText(text, f));
  const std::wstring full = FullPath(std::wstring(text));
  // The platform's reading must be an ordinary path as well.
  if (full.empty() || CheckPathName(full) != PathNameFault::kNone)
    return Refused(FaultText(text, full.empty() ? PathNameFault::kNotAbsolute
                                                : CheckPathName(full)));
  return {full, {}};
}

// The canonical forms of the protected directories, computed again whenever one
// of the process-wide values behind them changes.
class ProtectedDirs {
 public:
  const std::vector<std::wstring>& All() {
    Refresh();
    return all_;
  }
  const std::vector<std::wstring>& Store() {
    Refresh();
    return store_;
  }

 private:
  void Refresh() {
    std::vector<std::wstring> raw{g_sys.WindowsDir,      g_sys.SystemDir,  g_sys.ProgramDir,
                                  g_sys.ProfilesDir,     g_settings.BackupPath,
                                  g_settings.ArchivPath};
    // The lists are rebuilt only when one of the six raw values has changed since the last call.
    if (raw == raw_) return;
    raw_ = raw;
    all_.clear();
    store_.clear();
    auto add = [](std::vector<std::wstring>& list, const std::wstring& dir) {
      // Empty settings and paths the platform cannot resolve are left out rather than refused.
      if (dir.empty()) return;
      const std::wstring full = FullPath(dir);
      if (!full.empty()) list.push_back(LongForm(full));
    };
    for (size_t i = 0; i < raw.size(); ++i) add(all_, raw[i]);
    const std::wstring program = g_sys.ProgramDir;
    // The store directories are added to all_ as well, so the settings' backup and archive
    // directories appear twice there.
    for (const std::wstring& dir :
         {g_settings.BackupPath, g_settings.ArchivPath,
          program.empty() ? std::wstring() : program + L"\\BACKUP",
          program.empty() ? std::wstring() : program + L"\\ARCHIV"}) {
      add(store_, dir);
      add(all_, dir);
    }
  }

  std::vector<std::wstring> raw_;
  std::vector<std::wstring> all_;
  std::vector<std::wstring> store_;
};

ProtectedDirs& Dirs() {
  static ProtectedDirs dirs;
  return dirs;
}

// "D:\" or "\\server\share".
bool IsRoot(const std::wstring& p) {
  // Matches "D:" and "D:\"; for a UNC path only "\\server" and "\\server\share", with no separator
  // after the share name, count as a root.
  if (p.size() <= 3 && p.size() >= 2 && p[1] == L':') return true;
  if (p.size() > 2 && p[0] == L'\\' && p[1] == L'\\') {
    const size_t sep = p.find(L'\\', 2);
    return sep == std::wstring::npos || p.find(L'\\', sep + 1) == std::wstring::npos;
  }
  return false;
}

}  // namespace

GuardedPath CanonicalPath(std::wstring_view text) {
  GuardedPath g = CheckedFullPath(text);
  if (g.Ok()) g.path = LongForm(g.path);
  return g;
}

bool IsProtectedPlace(const std::wstring& canonical) {
  if (IsRoot(canonical)) return true;
  for (const std::wstring& dir : Dirs().All())
    if (IsSameOrBelow(dir, canonical)) return true;
  return false;
}

std::wstring ProtectedPlaceText(const std::wstring& canonical) {
  return L"\"" + canonical +
         L"\" ist ein geschützter Ort (Laufwerk, Windows-, System-, Programm-, Profil-, "
         L"Sicherungs- oder Archivverzeichnis oder ein Verzeichnis, das eines davon enthält).";
}

GuardedPath DeletableDirectory(std::wstring_view text) {
  GuardedPath g = CanonicalPath(text);
  if (g.Ok() && IsProtectedPlace(g.path)) return Refused(ProtectedPlaceText(g.path));
  return g;
}

GuardedPath PlainRecordPath(std::wstring_view text) {
  GuardedPath g = CheckedFullPath(text);
  if (!g.Ok()) return g;
  // The platform's full form is compared before LongForm, so a record holding "C:\x\..\y" differs
  // from "C:\y" and is refused. A trailing backslash in the text does not matter.
  if (!EqualsNoCase(g.path, WithoutTrailingBackslash(std::wstring(text))))
    return Refused(L"Der Pfad \"" + Shown(text) + L"\" ist nicht in seiner vollständigen Form "
                   L"angegeben (gemeint wäre \"" + g.path + L"\").");
  g.path = LongForm(g.path);
  return g;
}

bool IsInBackupStore(const std::wstring& canonical) {
  for (const std::wstring& dir : Dirs().Store())
    if (IsSameOrBelow(canonical, dir) && !EqualsNoCase(canonical, dir)) return true;
  return false;
}

bool IsBackupStoreDir(const std::wstring& canonical) {
  for (const std::wstring& dir : Dirs().Store())
    if (EqualsNoCase(canonical, dir)) return true;
  return false;
}

}  // namespace vx
