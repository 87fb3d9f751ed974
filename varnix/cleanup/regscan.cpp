#include "varnix/cleanup/regscan.h"

#include "common/text.h"
#include "varnix/cleanup/filescan.h"
#include "varnix/result/resultlist.h"
#include "varnix/shell/fsquery.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/reghelpers.h"
#include "varnix/shell/ui.h"

namespace vx {

namespace {

// Keys below the root whose subtree the walk of HKEY_LOCAL_MACHINE passes
// over (compared upper-cased): HKEY_CLASSES_ROOT shows them already.
constexpr std::wstring_view kClassesBelowMachine = L"SOFTWARE\\CLASSES\\";
// Progress and cancel are looked at every this many keys.
constexpr int kKeysPerStep = 21;
constexpr DWORD kMaxKeyName = 300;
constexpr DWORD kMaxValueName = 16384;

bool IsPathBoundary(wchar_t c) {
  return c == L'\\' || c == L'/' || c == L'"' || c == L';' || c == L',';
}

bool MentionsLowerPath(std::wstring_view t, std::wstring_view p) {
  if (p.empty()) return false;
  for (size_t at = t.find(p); at != std::wstring::npos; at = t.find(p, at + 1)) {
    const size_t end = at + p.size();
    if (end == t.size() || IsPathBoundary(t[end]) || IsPathBoundary(p.back())) return true;
  }
  return false;
}

}  // namespace

bool MentionsPath(std::wstring_view text, std::wstring_view path) {
  return MentionsLowerPath(Lower(text), Lower(path));
}

// One scan's walk: the flags, the root, the visit counter and the buffers
// reused for every value.
struct clRegistry::Walk {
  Walk(clRegistry& s, int f, HKEY r)
      : self(s), flags(f), root(r), machine(r == HKEY_LOCAL_MACHINE) {}
  clRegistry& self;
  int flags;
  HKEY root;
  bool machine;  // HKEY_LOCAL_MACHINE: skip SOFTWARE\Classes\...
  std::vector<std::wstring> lowerNames;
  int depth = 0;
  int visits = 0;
  int percent = 0;
  ScanUiPace pace;    // key names of the top levels
  ScanUiPace events;  // bar, events and the Stop button
  std::vector<wchar_t> valueName = std::vector<wchar_t>(kMaxValueName + 1);
  std::vector<BYTE> data = std::vector<BYTE>(4096);

  void Raise(const std::wstring& key, const std::wstring& name, const std::wstring& value,
             int index) {
    if (!self.EntryFound) return;
    bool brk = false;
    self.EntryFound(root, std::wstring(), key, name, value, index, brk);
    if (brk) self.break_ = true;
  }

  void Look(const std::wstring& key, const std::wstring& name, const std::wstring& text) {
    const bool hasPath = text.find(L":\\") != std::wstring::npos;
    if (!(flags & kRegAllStrings) && !hasPath) return;
    if (flags & kRegSearchNames) {
      const std::wstring lower = Lower(text);
      for (size_t i = 0; i < lowerNames.size() && !self.break_; ++i) {
        if (lowerNames[i].empty()) continue;
        if (self.wholePaths_ ? !MentionsLowerPath(lower, lowerNames[i])
                             : lower.find(lowerNames[i]) == std::wstring::npos)
          continue;
        if (flags & kRegClearFound) {
          lowerNames[i].clear();
          self.names_[i].clear();
        } else {
          Raise(key, name, text, static_cast<int>(i) + 1);
        }
      }
    }
    if ((flags & (kRegReportExisting | kRegReportMissing)) && hasPath && !self.break_) {
      // A command line counts by its program: switches are cut off.
      const std::wstring cut = Trim(std::wstring_view(text).substr(0, text.find(L'/')));
      if ((flags & kRegSkipTmp) && EndsWithNoCase(cut, L".TMP")) return;
      const bool exists = CommandTargetExists(cut, true);
      if ((flags & kRegReportMissing) ? !exists : exists) Raise(key, name, cut, 0);
    }
  }

  // The string values of one open key.
  void Values(HKEY key, const std::wstring& path) {
    for (DWORD i = 0; !self.break_; ++i) {
      DWORD nameLen = kMaxValueName + 1;
      DWORD type = 0;
      DWORD size = static_cast<DWORD>(data.size());
      LONG rc = ::RegEnumValueW(key, i, valueName.data(), &nameLen, nullptr, &type, data.data(), &size);
      // The name search also reads expandable strings: a program's path in
      // one (an "App Paths" or service entry) is as much a reference to it.
      const bool text = type == REG_SZ || (type == REG_EXPAND_SZ && (flags & kRegSearchNames));
      if (rc == ERROR_MORE_DATA && text) {
        // A long string may still name the path: read it whole.
        data.resize(size + sizeof(wchar_t));
        nameLen = kMaxValueName + 1;
        size = static_cast<DWORD>(data.size());
        rc = ::RegEnumValueW(key, i, valueName.data(), &nameLen, nullptr, &type, data.data(), &size);
      }
      if (rc == ERROR_MORE_DATA) continue;  // a long value of another type: nothing to test
      if (rc != ERROR_SUCCESS) break;
      if (!text || size < sizeof(wchar_t)) continue;
      const wchar_t* chars = reinterpret_cast<const wchar_t*>(data.data());
      size_t len = size / sizeof(wchar_t);
      for (size_t k = 0; k < len; ++k)
        if (chars[k] == L'\0') len = k;
      if (len == 0) continue;
      Look(path, std::wstring(valueName.data(), nameLen), std::wstring(chars, len));
    }
  }

  void Progress(const std::wstring& path) {
    // Nearly every key of HKEY_CLASSES_ROOT lies within the top three levels:
    // their names are shown at the window's pace, not at every key.
    if (depth < 4 && pace.Due()) {
      ProgressArgs args;
      args.text = L"Schlüssel:\r\n" + path;
      args.percent = percent;
      TheUi().ProgressUpdate(args);
    }
    if (++visits >= kKeysPerStep) {
      // The bar moves every 21 keys; the window work (drawing, pending
      // events, the Stop button) happens at most at the window's pace.
      visits = 0;
      percent = (percent + 1) % 100;
      if (!events.Due()) return;
      ProgressArgs args;
      args.text = L"Schlüssel:\r\n" + path;
      args.percent = percent;
      TheUi().ProgressUpdate(args);
      TheUi().DoEvents();
      if (g_run.CancelRequested) self.break_ = true;
    }
  }

  // Walks the subkeys of the open key at path: each is opened once, its
  // values looked at and its own subkeys walked through the same handle.
  void Keys(HKEY key, const std::wstring& path) {
    ++depth;
    ++self.keysVisited_;
    Progress(path);
    wchar_t sub[kMaxKeyName + 1];
    for (DWORD i = 0; !self.break_; ++i) {
      DWORD len = kMaxKeyName + 1;
      if (::RegEnumKeyExW(key, i, sub, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        break;
      std::wstring childPath = path.empty() ? std::wstring(sub, len) : path + L"\\" + std::wstring(sub, len);
      if (machine && childPath.size() > kClassesBelowMachine.size() &&
          StartsWithNoCase(childPath, kClassesBelowMachine))
        continue;
      HKEY child = nullptr;
      if (::RegOpenKeyExW(key, sub, 0, KEY_READ, &child) != ERROR_SUCCESS) continue;
      Values(child, childPath);
      if (!self.break_) Keys(child, childPath);
      ::RegCloseKey(child);
    }
    --depth;
  }
};

void clRegistry::AddSearchNames(const std::vector<std::wstring>& names) {
  for (const std::wstring& n : names) {
    if (n.empty()) break;
    names_.push_back(n);
  }
}

std::wstring clRegistry::GetSearchName(int number) const {
  if (number < 1 || number > SearchNameCount()) return {};
  return names_[static_cast<size_t>(number - 1)];
}

void clRegistry::ScanRoot(HKEY root, int flags) {
  hKeyRoot_ = root;
  regSectionShort_ = RegRootAbbreviation(root);
  regSection_.clear();
  HKEY handle = root;
  RegRoot(regSection_, handle, regSectionShort_);
  Walk walk(*this, flags, root);
  for (const std::wstring& n : names_) walk.lowerNames.push_back(Lower(n));
  walk.Keys(root, std::wstring());
}

void clRegistry::ScanStart(HKEY root, int flags) {
  break_ = false;
  keysVisited_ = 0;
  if (root) {
    ScanRoot(root, flags);
  } else {
    Ui& ui = TheUi();
    ui.SetBusy(true);
    ui.ProgressClose();
    ui.ProgressBegin(L"Prüfe Registrierdatenbank...", true,
                     {L"Konfiguration (HKEY_CLASSES_ROOT)", L"System (HKEY_LOCAL_MACHINE)",
                      L"Anwendereinstellungen (HKEY_CURRENT_USER)"});
    g_run.CancelRequested = false;
    const std::pair<HKEY, const wchar_t*> roots[] = {{HKEY_CLASSES_ROOT, L"Konfiguration..."},
                                                     {HKEY_LOCAL_MACHINE, L"System..."},
                                                     {HKEY_CURRENT_USER, L"Anwendereinstellungen..."}};
    for (int i = 0; i < 3; ++i) {
      if (i > 0 && (g_run.CancelRequested || break_)) break;
      ProgressArgs args;
      args.text = roots[i].second;
      args.step = i;
      args.stopEnabled = 1;
      if (i == 0) args.animation = 1;
      ui.ProgressUpdate(args);
      ScanRoot(roots[i].first, flags);
    }
    hKeyRoot_ = nullptr;
    ui.ProgressClose();
    ui.SetBusy(false);
  }
  if (EntryFound) {
    bool brk = true;
    EntryFound(nullptr, {}, {}, {}, {}, 0, brk);
  }
}

void clRegistry::ScanStart(std::wstring_view rootName, int flags) {
  std::wstring name(rootName), abbreviation;
  HKEY handle = nullptr;
  RegRoot(name, handle, abbreviation);
  if (!handle) return;
  ScanStart(handle, flags);
}

void RegClass_EntryFound(HKEY sectionKey, const std::wstring& entryName, const std::wstring& key,
                         const std::wstring& valueName, const std::wstring& value, int /*index*/,
                         bool& brk) {
  if (brk) return;
  const std::wstring abbreviation = RegRootAbbreviation(sectionKey);
  std::wstring descr;
  if (sectionKey == HKEY_CLASSES_ROOT) {
    std::wstring descrKey;
    if (StartsWithNoCase(key, L"CLSID\\{")) {
      const size_t close = key.find(L'}');
      if (close != std::wstring::npos) descrKey = key.substr(0, close + 1);
    } else if (StartsWithNoCase(key, L"TypeLib\\{")) {
      const size_t close = key.find(L"}\\");
      const size_t cut = close == std::wstring::npos ? std::wstring::npos : key.find(L'\\', close + 2);
      descrKey = cut == std::wstring::npos ? key : key.substr(0, cut);
    }
    if (!descrKey.empty()) descr = ReadRegDefault(HKEY_CLASSES_ROOT, descrKey);
  }
  AddEntry(kKindRegValue, entryName, abbreviation + L"\\" + key, 0, value, valueName, descr);
}

void SearchRegistryFor(const std::wstring& pathOrWord, int flag) {
  clRegistry reg;
  reg.EntryFound = RegClass_EntryFound;
  std::wstring shortForm;
  const std::wstring longForm = LongAndShortPath(pathOrWord, shortForm);
  reg.AddSearchName(longForm);
  if (!shortForm.empty() && !EqualsNoCase(shortForm, longForm)) reg.AddSearchName(shortForm);
  reg.SetWholePathNames(!(flag & kRegAllStrings));
  reg.ScanStart(nullptr, flag + kRegSearchNames);
}

void CheckRegistry(const std::vector<std::wstring>& names, bool noMissingPaths) {
  clRegistry reg;
  reg.EntryFound = RegClass_EntryFound;
  int flags = noMissingPaths ? 0 : kRegReportMissing;
  bool any = false;
  for (const std::wstring& n : names) {
    if (n.empty()) continue;
    reg.AddSearchName(n);
    any = true;
  }
  if (any) flags += kRegSearchNames + kRegAllStrings + kRegClearFound;
  reg.ScanStart(nullptr, flags);
  if (noMissingPaths || g_run.CancelRequested) return;
  for (int i = 1; i <= reg.SearchNameCount(); ++i) {
    const std::wstring n = reg.GetSearchName(i);
    if (!n.empty()) AddEntry(kKindFile, n, g_sys.SystemDir);
  }
}

}  // namespace vx
