/*
 * Finds shortcut files (.lnk, .pif) under the per-user and common Start menu and desktop folders,
 * either those pointing at given paths or those pointing at references that no longer exist.
 * ScanLinkFolders walks each root depth-first with one LinkFolderScan. The scan loads every
 * shortcut into a shared link object and tests its target, working directory and icon location,
 * collecting LinkRecords. SearchLinksTo turns these records into result entries.
 * AddEmptiedLinkFolders adds folders that would be left empty once the listed shortcuts are
 * removed. Progress and cancellation go through TheUi and g_run.CancelRequested.
 */
#include "varnix/apps/linksearch.h"

#include <windows.h>

#include <algorithm>

#include "common/text.h"
#include "varnix/cleanup/filescan.h"
#include "varnix/cleanup/regscan.h"
#include "varnix/result/resultlist.h"
#include "varnix/shell/fsquery.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/paths.h"
#include "varnix/shell/ui.h"

namespace vx {

namespace {

// Trims, then strips one pair of enclosing quotes only when both ends have one: "\"C:\\a
// b\\x.exe\"" becomes C:\a b\x.exe, while a lone quote stays.
std::wstring Unquoted(std::wstring_view text) {
  std::wstring s = Trim(text);
  if (s.size() >= 2 && s.front() == L'"' && s.back() == L'"') s = s.substr(1, s.size() - 2);
  return s;
}

// Only drive paths ("X:\...") must be on a fixed drive. UNC paths, relative paths and bare names
// pass and are tested further.
bool OnFixedDriveOrNoDrive(const std::wstring& reference) {
  if (reference.size() < 3 || reference.compare(1, 2, L":\\") != 0) return true;
  return IsFixedDrivePath(reference);
}

class LinkFolderScan {
 public:
  LinkFolderScan(LinkScanMode mode, std::vector<std::wstring> list)
      : mode_(mode), list_(std::move(list)) {
    link_.SaveOnTerminate = false;
  }

  // False once the walk was cancelled.
  bool Scan(const std::wstring& folder) {
    Advance(folder);
    // Shell namespace folders ("Name.{clsid}") hold no shortcut files of ours.
    if (folder.ends_with(L'}') && folder.find(L".{") != std::wstring::npos) return true;

    // One listing for the shortcuts and the subfolders.
    std::vector<std::wstring> files, subdirs;
    // The same listing also fills subdirs, so each folder is enumerated once.
    ListFolder(folder, files, kKeepCase, {L"lnk", L"pif"}, &subdirs, kAllSubdirs);
    bool allFindings = true;
    for (const std::wstring& name : files) {
      LinkRecord rec;
      rec.folder = folder;
      rec.linkFile = JoinPath(folder, name);
      // When loading fails, the record keeps empty fields. IsFinding then returns false and the
      // folder counts as keeping something.
      if (SUCCEEDED(link_.LoadFromFile(rec.linkFile, kLinkOpenMode))) {
        rec.target = link_.PathName(kLinkPathUnc);
        rec.workingDirectory = link_.WorkingDirectory();
        if (!rec.workingDirectory.empty()) AddBackslash(rec.workingDirectory);
        rec.iconLocation = link_.IconLocation();
      }
      if (IsFinding(rec)) {
        records_.push_back(std::move(rec));
      } else {
        allFindings = false;
      }
    }

    // A folder record is added only when every shortcut is a finding and there are no subfolders.
    // The flag is -2 for a folder with no shortcuts and -1 for one whose shortcuts are all
    // findings. Files with other extensions are not listed and so are not counted.
    if (allFindings && subdirs.empty()) {
      LinkRecord rec;
      rec.flag = files.empty() ? -2 : -1;
      rec.folder = folder;
      records_.push_back(std::move(rec));
    }
    for (const std::wstring& sub : subdirs) {
      // A cancel inside a subfolder returns false up through every level.
      if (!Scan(JoinPath(folder, sub))) return false;
      TheUi().DoEvents();
      if (g_run.CancelRequested) return false;
    }
    return true;
  }

  std::vector<LinkRecord> Take() { return std::move(records_); }

 private:
  // The folder is shown at most once per interval of the scans' pace; the
  // bar still moves one step per folder.
  void Advance(const std::wstring& folder) {
    // The bar shows the value from before the step, wrapping from 99 back to 0.
    const int percent = percent_;
    percent_ = (percent_ + 1) % 100;
    if (!pace_.Due()) return;
    ProgressArgs args;
    args.text = L"Durchsuche Verzeichnis:\r\n" + folder;
    args.percent = percent;
    TheUi().ProgressUpdate(args);
  }

  // Bare names (no backslash) are looked up on the search path, or else appended to the working
  // directory, which already ends in a backslash: "data.ini" with "C:\App\" becomes
  // C:\App\data.ini. The first field that matches makes the record a finding. In InvalidReferences
  // mode the missing reference is stored in the record.
  bool IsFinding(LinkRecord& rec) const {
    for (const std::wstring* field : {&rec.target, &rec.workingDirectory, &rec.iconLocation}) {
      if (field->empty()) continue;
      std::wstring ref = Unquoted(*field);
      if (ref.empty()) continue;
      if (ref.find(L'\\') == std::wstring::npos) {
        const std::wstring found = SearchOnPath(ref);
        ref = found.empty() ? rec.workingDirectory + ref : found;
      }
      if (!OnFixedDriveOrNoDrive(ref)) continue;
      if (mode_ == LinkScanMode::InvalidReferences) {
        // A network path that cannot be reached now may well be back later.
        if (ref.starts_with(L"\\\\")) continue;
        if (!CommandTargetExists(ref, true)) {
          rec.invalidReference = ref;
          return true;
        }
      } else {
        // The shortcut may hold either form of the path, so both the long and the short form are
        // compared with each list entry.
        std::wstring shortForm;
        const std::wstring longForm = LongAndShortPath(ref, shortForm);
        for (const std::wstring& entry : list_)
          if (NamesPath(shortForm, entry) || NamesPath(longForm, entry)) return true;
      }
    }
    return false;
  }

  LinkScanMode mode_;
  std::vector<std::wstring> list_;
  std::vector<LinkRecord> records_;
  int percent_ = 0;
  ScanUiPace pace_;
  // One link object loads every shortcut of the scan (it is only read).
  clShellLink link_;
  // The references tested again and again (shortcuts to the same programs)
  // are looked up once per scan.
  ExistenceCache existence_;
};

// Folders that belong to the system's layout of the Start menu and desktop:
// an empty one must stay even when the application's shortcuts were all it held.
bool IsShellLayoutFolder(const std::wstring& folder) {
  // The Programs folders are found as the parents of the Startup folders.
  std::wstring startup = g_sys.StartupDir, commonStartup = g_sys.CommonStartupDir;
  RemoveBackslash(startup);
  RemoveBackslash(commonStartup);
  std::wstring programs, commonPrograms, name;
  SplitPath(startup, programs, name);
  SplitPath(commonStartup, commonPrograms, name);
  RemoveBackslash(programs);
  RemoveBackslash(commonPrograms);
  for (const std::wstring* dir : {&g_sys.StartMenuDir, &g_sys.CommonStartMenuDir, &g_sys.DesktopDir,
                                  &g_sys.CommonDesktopDir, &startup, &commonStartup, &programs,
                                  &commonPrograms}) {
    std::wstring d = *dir;
    RemoveBackslash(d);
    if (!d.empty() && EqualsNoCase(d, folder)) return true;
  }
  return false;
}

bool ShortcutListed(const std::wstring& linkFile) {
  // This is a linear pass over all results, once per call.
  for (const ResultEntry& e : g_result)
    if (e.Kind == kKindShortcut && EqualsNoCase(ExpandLinkPath(EntryFullPath(e)), linkFile))
      return true;
  return false;
}

}  // namespace

// Trailing backslashes are dropped first, so "\\" alone matches nothing. A bare name matches any
// case-insensitive substring. A path goes to MentionsPath.
bool NamesPath(std::wstring_view text, std::wstring_view path) {
  std::wstring_view p = path;
  while (!p.empty() && p.back() == L'\\') p.remove_suffix(1);
  if (p.empty()) return false;
  if (p.find(L'\\') == std::wstring_view::npos) return FindNoCase(text, p) != std::wstring_view::npos;
  return MentionsPath(text, p);
}

std::vector<LinkRecord> ScanLinkFolders(LinkScanMode mode, std::vector<std::wstring> list) {
  // List entries are normalized so they compare with the long forms built in IsFinding.
  for (std::wstring& entry : list) entry = LongAndShortPath(entry);
  LinkFolderScan scan(mode, std::move(list));
  for (const std::wstring* root :
       {&g_sys.StartMenuDir, &g_sys.CommonStartMenuDir, &g_sys.DesktopDir, &g_sys.CommonDesktopDir}) {
    if (root->empty() || !DirExists(*root)) continue;
    // On cancel, progress closes and the remaining roots are skipped, but the records found so far
    // are still returned.
    if (!scan.Scan(*root) || g_run.CancelRequested) {
      TheUi().ProgressClose();
      break;
    }
  }
  return scan.Take();
}

void SearchLinksTo(const std::wstring& target, bool isDirectory) {
  std::wstring t = target;
  if (isDirectory) RemoveBackslash(t);
  if (t.empty()) return;
  const std::vector<LinkRecord> records = ScanLinkFolders(LinkScanMode::References, {t});
  if (g_run.CancelRequested) return;
  for (const LinkRecord& rec : records) {
    // Shortcuts already in the results are not added twice. Folders with flag -2 held no shortcut
    // and are never offered.
    if (rec.flag == 0) {
      if (ShortcutListed(rec.linkFile)) continue;
      AddEntry(kKindShortcut, FileNamePart(rec.linkFile), ShortLinkPath(rec.folder), 0, rec.target);
    } else if (rec.flag == -1 && !IsShellLayoutFolder(rec.folder)) {
      AddEntry(kKindSubmenu, ShortLinkPath(rec.folder), L"", 0, L"", L"", L"Löschen, wenn leer");
    }
  }
}

void AddEmptiedLinkFolders() {
  std::vector<std::wstring> folders;
  for (const ResultEntry& e : g_result) {
    if (e.Kind != kKindShortcut) continue;
    std::wstring dir, name;
    SplitPath(ExpandLinkPath(EntryFullPath(e)), dir, name);
    RemoveBackslash(dir);
    // Folders are de-duplicated case-insensitively, so each is checked once.
    if (std::none_of(folders.begin(), folders.end(),
                     [&](const std::wstring& f) { return EqualsNoCase(f, dir); }))
      folders.push_back(dir);
  }
  const auto underLinkRoot = [](const std::wstring& folder) {
    for (const std::wstring* root :
         {&g_sys.StartMenuDir, &g_sys.CommonStartMenuDir, &g_sys.DesktopDir, &g_sys.CommonDesktopDir}) {
      std::wstring r = *root;
      RemoveBackslash(r);
      // Only folders strictly below a root qualify. With root C:\Start, C:\Start\Games qualifies,
      // while C:\Start itself and C:\StartX do not.
      if (!r.empty() && folder.size() > r.size() + 1 && folder[r.size()] == L'\\' &&
          EqualsNoCase(std::wstring_view(folder).substr(0, r.size()), r))
        return true;
    }
    return false;
  };
  for (const std::wstring& folder : folders) {
    if (!underLinkRoot(folder) || IsShellLayoutFolder(folder)) continue;
    std::vector<std::wstring> subdirs, files;
    ListSubdirectories(folder, subdirs, kAllSubdirs);
    ListFilesByExtension(folder, files, kKeepCase, {L"*"});
    // A folder qualifies only when it has no subfolders and every file in it, of any extension, is
    // a shortcut already in the results.
    if (!subdirs.empty() ||
        !std::all_of(files.begin(), files.end(),
                     [&](const std::wstring& f) { return ShortcutListed(JoinPath(folder, f)); }))
      continue;
    const std::wstring name = ShortLinkPath(folder);
    // This skips folders already listed as a submenu, for example by SearchLinksTo.
    if (std::any_of(g_result.begin(), g_result.end(), [&](const ResultEntry& e) {
          return e.Kind == kKindSubmenu && EqualsNoCase(e.Name, name);
        }))
      continue;
    AddEntry(kKindSubmenu, name, L"", 0, L"", L"", L"Löschen, wenn leer");
  }
}

}  // namespace vx
