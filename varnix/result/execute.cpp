#include "varnix/result/execute.h"

#include <windows.h>

#include <vector>

#include "common/text.h"
#include "varnix/log/actionlog.h"
#include "varnix/log/bilanz.h"
#include "varnix/log/deleteops.h"
#include "varnix/result/resultlist.h"
#include "varnix/shell/fsquery.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/paths.h"
#include "varnix/shell/reghelpers.h"
#include "varnix/shell/ui.h"

namespace vx {
namespace {

std::function<void()> g_moveApplication;

// Set while ConfirmAndExecuteResult has the progress window open: ExecuteResult
// then moves its bar. A script's call shows no window of its own.
ProgressArgs* g_progress = nullptr;

bool TakesPart(const ResultEntry& e) { return e.Marked == 1 && e.Shown == 1; }

// Path + "\" (unless Path already ends in one) + Name; a directory entry has no
// Name, and a shortcut kept in the short form may carry all of it in Name.
std::wstring FullPath(const ResultEntry& e) {
  if (e.Name.empty()) return e.Path;
  if (e.Path.empty()) return e.Name;
  std::wstring full = e.Path;
  if (full.back() != L'\\') full += L'\\';
  return full + e.Name;
}

// "HLM\Software\X" -> the root's handle and "Software\X" (trailing backslashes
// off). False when there is no backslash or the root is unknown.
bool SplitRegPath(std::wstring_view path, HKEY& root, std::wstring& subkey) {
  const size_t slash = path.find(L'\\');
  if (slash == std::wstring_view::npos) return false;
  root = RegRootHandle(path.substr(0, slash));
  if (!root) return false;
  subkey = std::wstring(path.substr(slash + 1));
  while (!subkey.empty() && subkey.back() == L'\\') subkey.pop_back();
  return true;
}

// ---- fonts ----------------------------------------------------------------------

// A font loaded into the running system keeps its file open, so it is unloaded
// before the file is deleted. Windows loads the fonts of the fonts folder by
// their bare file name and others by path; the name a font was loaded under is
// the one that unloads it, so both are tried.
std::vector<std::wstring> FontResourceNames(const std::wstring& full) {
  std::vector<std::wstring> names{full};
  std::wstring dir, name, fontsDir = g_sys.FontsDir;
  SplitPath(full, dir, name);
  RemoveBackslash(dir);
  RemoveBackslash(fontsDir);
  if (!fontsDir.empty() && EqualsNoCase(dir, fontsDir)) names.push_back(name);
  return names;
}

// Unloads every loaded instance of the font; returns the names it was unloaded
// under (one per instance), so that a file that could not be deleted can be
// loaded again as it was.
std::vector<std::wstring> UnloadFont(const std::wstring& full) {
  std::vector<std::wstring> unloaded;
  for (const std::wstring& name : FontResourceNames(full))
    // A font added several times stays loaded until removed as often; the
    // bound keeps a platform that always says yes from looping forever.
    for (int i = 0; i < 64 && ::RemoveFontResourceW(name.c_str()); ++i) unloaded.push_back(name);
  return unloaded;
}

void ReloadFont(const std::vector<std::wstring>& names) {
  for (const std::wstring& name : names) ::AddFontResourceW(name.c_str());
}

// The registration values under the fonts key that name this file: a file in
// the fonts folder by its bare name or its path, any other file by its path.
std::vector<FontValue> RegistrationsOf(const std::wstring& full) {
  std::vector<FontValue> found;
  const std::vector<std::wstring> names = FontResourceNames(full);
  for (const FontValue& v : ListFontValues())
    for (const std::wstring& name : names)
      if (EqualsNoCase(v.file, name)) {
        found.push_back(v);
        break;
      }
  return found;
}

void BroadcastFontChange() {
  constexpr UINT kFontChange = 0x001D;  // WM_FONTCHANGE
  BroadcastChange(kFontChange, 0);
}

// Deletes a font file; true when a registered font left the system (the caller
// then announces the change once for all of them).
bool DeleteFont(const ResultEntry& e, const std::wstring& full) {
  const std::vector<FontValue> registrations = RegistrationsOf(full);
  const std::vector<std::wstring> unloaded = UnloadFont(full);
  DelFile(full, L"");
  if (FileExists(full)) {
    ReloadFont(unloaded);
    return false;
  }
  // Without the file a registration would make Windows look for it at every
  // start; each value goes with a record, so the undo puts it back with the file.
  for (const FontValue& v : registrations)
    DelRegValue(HKEY_LOCAL_MACHINE, g_sys.FontsKey, v.name, v.file, false);
  return e.SysFlag != 0 || !registrations.empty();
}

// ---- one entry ------------------------------------------------------------------

// Returns true when a registered font was removed.
bool ExecuteEntry(const ResultEntry& e) {
  const std::wstring full = FullPath(e);
  switch (e.Kind) {
    case kKindDirectory:
      DelDir(full, false);
      break;
    case kKindFile:
    case kKindLibrary:
      DelFile(full, L"");
      break;
    case kKindShortcut:
      DelFile(ExpandLinkPath(full), L"Verknüpfung");
      break;
    case kKindSubmenu: {
      const std::wstring folder = ExpandLinkPath(full);
      if (DirExists(folder) && !DirHasEntries(folder)) DelDir(folder, false);
      break;
    }
    case kKindIniFile:
      DelFile(full, L"INI-Datei");
      break;
    case kKindIniSection:
      DelIniSection(full, e.Extra);
      break;
    case kKindIniEntry:
      if (!EndsWithNoCase(full, L".ini")) {
        const long long line = e.Extra.size() > 5 ? LeadingInteger(e.Extra.substr(5)) : 0;
        DelIniLine(line, e.Content, full);
      } else {
        // Content without "=" names a key that has no value.
        const size_t eq = e.Content.find(L'=');
        const std::wstring key = Trim(e.Content.substr(0, eq));
        const std::wstring value =
            eq == std::wstring::npos ? std::wstring() : Trim(e.Content.substr(eq + 1));
        if (!key.empty()) DelIniEntry(e.Extra, key, value, true, full);
      }
      break;
    case kKindRegValue: {
      HKEY root = nullptr;
      std::wstring subkey;
      if (SplitRegPath(e.Path, root, subkey)) DelRegValue(root, subkey, e.Extra, e.Content, false);
      break;
    }
    case kKindRegKey: {
      HKEY root = nullptr;
      std::wstring subkey;
      // An empty subkey would be the root itself.
      if (SplitRegPath(e.Path + L"\\" + e.Name, root, subkey) && !subkey.empty())
        DelRegKey(root, subkey);
      break;
    }
    case kKindFont:
      return DeleteFont(e, full);
    default:
      break;
  }
  return false;
}

// ---- the action around ExecuteResult ----------------------------------------------

struct ActionRecord {
  bool known = false;
  std::wstring name;
  bool withTarget = false;
};

ActionRecord RecordOf(int function) {
  switch (function) {
    case kFunctionDeleteApp: return {true, L"Anwendung löschen", true};
    case kFunctionArchiveApp: return {true, L"Archivieren", true};
    case kFunctionUnnecessaryFiles: return {true, L"Unnötige Dateien löschen", false};
    case kFunctionDuplicates: return {true, L"Duplikate löschen", false};
    case kFunctionWindowsCleanup: return {true, L"Windows aufräumen", false};
    case kFunctionFonts: return {true, L"Schriftarten löschen", false};
    default: return {};
  }
}

// Opens the progress window for the run of ExecuteResult and closes it again,
// also when the run ends by an exception.
class ProgressScope {
 public:
  explicit ProgressScope(std::wstring text) {
    args_.text = std::move(text);
    args_.stopEnabled = 1;
    args_.hideSteps = true;
    TheUi().ProgressBegin(L"", true, {});
    TheUi().ProgressUpdate(args_);
    g_progress = &args_;
  }
  ~ProgressScope() {
    g_progress = nullptr;
    TheUi().ProgressClose();
  }
  ProgressScope(const ProgressScope&) = delete;
  ProgressScope& operator=(const ProgressScope&) = delete;

 private:
  ProgressArgs args_;
};

// While an application is archived the backup store is the archive directory
// and everything is zipped, small files too; the settings go back however the
// run ends.
class ArchiveSettingsScope {
 public:
  ArchiveSettingsScope()
      : backupPath_(g_settings.BackupPath),
        zip_(g_settings.ZIPBackup),
        doBackUp_(g_settings.DoBackUp) {
    g_settings.BackupPath = g_settings.ArchivPath;
    g_settings.ZIPBackup = 1;
    g_settings.DoBackUp = 1;
    SetZipEveryFile(true);
  }
  ~ArchiveSettingsScope() {
    SetZipEveryFile(false);
    g_settings.BackupPath = backupPath_;
    g_settings.ZIPBackup = zip_;
    g_settings.DoBackUp = doBackUp_;
  }
  ArchiveSettingsScope(const ArchiveSettingsScope&) = delete;
  ArchiveSettingsScope& operator=(const ArchiveSettingsScope&) = delete;

 private:
  std::wstring backupPath_;
  int zip_;
  int doBackUp_;
};

}  // namespace

void ExecuteResult() {
  Ui& ui = TheUi();
  // A flag left over from an earlier scan must not turn this run into nothing.
  g_run.CancelRequested = false;
  int total = 0;
  for (const ResultEntry& e : g_result)
    if (TakesPart(e)) ++total;

  bool fontRemoved = false;
  int done = 0;
  // By index: the deletion operations never touch the list, but a handler run
  // by DoEvents might append to it.
  for (size_t i = 0; i < g_result.size(); ++i) {
    if (!TakesPart(g_result[i])) continue;
    if (g_progress && total > 0) {
      g_progress->percent = static_cast<int>(static_cast<long long>(done) * 100 / total);
      ui.ProgressUpdate(*g_progress);
    }
    ui.DoEvents();
    if (g_run.CancelRequested) break;
    const ResultEntry entry = g_result[i];
    if (ExecuteEntry(entry)) fontRemoved = true;
    ++done;
    // Cancel in the deletion's own questions (backup directory) stops the rest.
    if (g_run.CancelRequested) break;
  }
  if (fontRemoved) BroadcastFontChange();
}

std::wstring ExecuteReportText(const std::wstring& verb, long long freed, long long backupChange,
                              bool stopped) {
  std::wstring text = L"Aktion \"" + verb + (stopped ? L"\" abgebrochen!\r\nDie übrigen markierten "
                                                      L"Einträge wurden nicht ausgeführt."
                                                    : L"\" abgeschlossen!");
  if (freed != 0 || backupChange != 0) text += L"\r\n\r\n" + FormatNumber(freed) + L" Bytes freigemacht";
  if (backupChange != 0)
    text += L",\r\n" + FormatNumber(-backupChange) + L" Bytes von Sicherungskopien belegt";
  return text;
}

ExecuteOutcome ConfirmAndExecuteResult(const std::function<void()>& closeWindow) {
  auto close = [&] {
    if (closeWindow) closeWindow();
  };
  bool any = false;
  for (const ResultEntry& e : g_result)
    if (TakesPart(e)) any = true;
  if (!any) {
    close();
    return ExecuteOutcome::kNothingMarked;
  }

  const int function = g_run.FunctionState;
  const std::wstring& title = g_run.CurrentFunctionTitle;
  const std::wstring verb = title.empty() ? std::wstring(L"Löschen") : Capitalize(title);
  // DoBackUp as the settings hold it; the confirmation may switch it for this
  // action only.
  const int doBackUpBefore = g_settings.DoBackUp;
  if (function != kFunctionMoveApp) {
    int backupChoice = function == kFunctionArchiveApp ? 99 : 0;
    if (!AskDelete(L"Möchten Sie die gewählten Dateien und Einträge wirklich " + title + L"?",
                   backupChoice, L"Sind Sie sicher?", verb + L"!"))
      return ExecuteOutcome::kCancelled;
    if (function != kFunctionArchiveApp) g_settings.DoBackUp = backupChoice;
  }
  close();
  GetBilanz(false);

  struct RestoreDoBackUpScope {
    int value;
    ~RestoreDoBackUpScope() { g_settings.DoBackUp = value; }
  } restoreDoBackUp{doBackUpBefore};

  const ActionRecord record = RecordOf(function);
  if (function == kFunctionMoveApp) {
    if (g_moveApplication) g_moveApplication();
  } else if (record.known) {
    const bool written = record.withTarget
                             ? WriteLog(L"AC", {record.name, g_run.TargetPath})
                             : WriteLog(L"AC", {record.name});
    if (!written) {
      // Without its action record an archive could not be found again and the
      // deletions could not be told apart from the next action's: nothing runs.
      TheUi().Message(L"Die Aktion \"" + verb +
                          L"\" kann nicht ins Protokoll geschrieben werden!\r\n"
                          L"Es wurde nichts ausgeführt.",
                      L"Fehler!", MsgIcon::Exclamation);
      return ExecuteOutcome::kNotRecorded;
    }
    if (function == kFunctionArchiveApp) {
      ArchiveSettingsScope archive;
      ProgressScope progress(L"Anwendung wird archiviert...");
      ExecuteResult();
    } else {
      ProgressScope progress(L"Aktion \"" + verb + L"\" läuft...");
      ExecuteResult();
    }
  }
  g_settings.DoBackUp = doBackUpBefore;

  // Stop pressed in the progress window (or Cancel in a deletion's own
  // question): what was done is recorded and can be undone, the rest was not
  // touched, and the report must not call that finished.
  const bool stopped = g_run.CancelRequested;
  const BilanzSums change = GetBilanz(true);
  TheUi().Message(ExecuteReportText(verb, change.occupied, change.backupOccupied, stopped),
                  stopped ? L"Abgebrochen!" : L"Fertig!",
                  stopped ? MsgIcon::Exclamation : MsgIcon::Information);
  return ExecuteOutcome::kExecuted;
}

void SetMoveApplicationHandler(std::function<void()> handler) {
  g_moveApplication = std::move(handler);
}

}  // namespace vx
