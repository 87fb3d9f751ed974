/*
 * Saves chosen system files into a ZIP under ProgramDir\SysSave and prepares their restore for the
 * next Windows start. The selection, a bit mask over the fixed standard files plus a list of user
 * paths, lives in the settings file. SysSaveFiles turns the selection into name and directory
 * pairs, and ParticipatingFiles keeps the selected ones that exist now. SaveSystem zips those
 * files after clearing the registry files' attributes. RestoreSystem checks the archive's entry
 * names, unpacks it into a temporary directory, and writes WinINIT.INI rename lines plus
 * OLDSYS.BAT, which move the files back at restart.
 */
#include "varnix/sysbackup/sysbackup.h"

#include <windows.h>

#include <optional>

#include "common/filebytes.h"
#include "common/profile.h"
#include "common/text.h"
#include "common/win1252.h"
#include "varnix/log/deleteops.h"
#include "varnix/log/pathguard.h"
#include "varnix/log/zipfiles.h"
#include "varnix/shell/fsquery.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/paths.h"
#include "varnix/shell/ui.h"

namespace vx {
namespace {

constexpr wchar_t kSection[] = L"SysSave";
constexpr wchar_t kDefaultTemp[] = L"C:\\SysSave";

// Module state read by SysSaveDosRoot. It is never left empty, because SetSysSaveDosRoot falls
// back to "C:".
std::wstring g_dosRoot = L"C:";

struct StandardFile {
  const wchar_t* name;
  bool inWindowsDir;  // otherwise the root of drive C
};
// A file's index in this table is its bit in stdFlags, from bit 0 for System.Dat to bit 8 for
// IO.SYS. User files follow at the higher indexes.
constexpr StandardFile kStandard[kStandardFileCount] = {
    {L"System.Dat", true},   {L"User.Dat", true},     {L"WIN.INI", true},
    {L"System.INI", true},   {L"Protocol.INI", true}, {L"Autoexec.BAT", false},
    {L"Config.SYS", false},  {L"MSDOS.SYS", false},   {L"IO.SYS", false},
};

std::wstring WinInitPath() { return g_sys.WindowsDir + L"\\WinINIT.INI"; }
// With the default root this is C:\OLDSYS.BAT.
std::wstring OldSysPath() { return SysSaveDosRoot() + L"\\OLDSYS.BAT"; }

// Empty when the attributes or either time conversion fail. The backup's date and age then stay
// unset.
std::optional<SYSTEMTIME> LocalWriteTime(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA fa;
  FILETIME local;
  SYSTEMTIME st;
  if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &fa) ||
      !::FileTimeToLocalFileTime(&fa.ftLastWriteTime, &local) || !::FileTimeToSystemTime(&local, &st))
    return std::nullopt;
  return st;
}

// Days since 1.1.1601 of a calendar date.
int64_t DayNumber(SYSTEMTIME st) {
  // Time of day is zeroed so two times on the same date give the same number. The count of 100 ns
  // ticks is divided by 10^7 × 86400 ticks per day. A date the conversion rejects gives 0.
  st.wHour = st.wMinute = st.wSecond = st.wMilliseconds = 0;
  st.wDayOfWeek = 0;
  FILETIME ft;
  if (!::SystemTimeToFileTime(&st, &ft)) return 0;
  const uint64_t t = (uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  return static_cast<int64_t>(t / (10000000ull * 86400));
}

std::wstring DateTimeText(const SYSTEMTIME& st) {
  wchar_t d[64] = L"", t[64] = L"";
  ::GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, d, 64, nullptr);
  ::GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, &st, nullptr, t, 64);
  // Short date and time in the user's locale, joined by a space. A failed format leaves that half
  // empty.
  return std::wstring(d) + L" " + t;
}

// The temporary directory of a restore: a plain absolute path that is no
// protected place (the rename list deletes it at the next start, OLDSYS.BAT
// runs DelTree on it) and that the 8-bit WinINIT.INI can name.
bool AcceptableTempDir(const std::wstring& temp) {
  // Two characters or fewer, such as "C:" once the trailing backslash is stripped, is a drive
  // root, not a subdirectory.
  if (temp.size() <= 2) return false;
  const GuardedPath g = CanonicalPath(temp);
  if (!g.Ok() || IsProtectedPlace(g.path)) return false;
  if (!EqualsNoCase(g.path, temp)) return false;  // "..", ".", "/" or a short name
  // WinINIT.INI and OLDSYS.BAT are written in Windows-1252, so a path with any character outside
  // it is refused.
  return EncodeCp1252(temp).has_value();
}

RestoreOutcome RefuseTemp(std::wstring& tempField) {
  TheUi().Message(L"Bitte geben Sie ein Unterverzeichnis für die Sicherung an!",
                  L"Ungültiges Verzeichnis", MsgIcon::Exclamation);
  // The caller's field is reset to the default directory.
  tempField = kDefaultTemp;
  return RestoreOutcome::BadTempDir;
}

}  // namespace

std::wstring SysSaveDosRoot() { return g_dosRoot; }
void SetSysSaveDosRoot(std::wstring root) {
  while (!root.empty() && root.back() == L'\\') root.pop_back();
  g_dosRoot = root.empty() ? L"C:" : root;
}

std::wstring SysSaveDir() { return g_sys.ProgramDir + L"\\SysSave\\"; }

std::vector<SysSaveFile> SysSaveFiles(const std::vector<std::wstring>& userFiles) {
  std::vector<SysSaveFile> files;
  for (const StandardFile& s : kStandard)
    files.push_back({s.name, s.inWindowsDir ? g_sys.WindowsDir : SysSaveDosRoot(), false});
  for (const std::wstring& u : userFiles) {
    // A user path is split at its last backslash, so "D:\Cfg\a.ini" gives name a.ini in D:\Cfg. A
    // bare name gets an empty directory.
    const size_t slash = u.find_last_of(L'\\');
    files.push_back({slash == std::wstring::npos ? u : u.substr(slash + 1),
                     slash == std::wstring::npos ? L"" : u.substr(0, slash), true});
  }
  return files;
}

bool TakesPart(const SysSaveFile& file, size_t index, int stdFlags) {
  // User files are always selected. A standard file needs its bit set, and index 31 or above is
  // never selected, which keeps the shift inside an int. For example, stdFlags 5 selects
  // System.Dat and WIN.INI. Either way, the file must exist now.
  const bool selected = file.user || (index < 31 && (stdFlags >> index) & 1);
  return selected && FileExists(file.Path());
}

std::vector<SysSaveFile> ParticipatingFiles(const SysSaveSelection& selection) {
  std::vector<SysSaveFile> out;
  const std::vector<SysSaveFile> all = SysSaveFiles(selection.userFiles);
  for (size_t i = 0; i < all.size(); ++i)
    if (TakesPart(all[i], i, selection.stdFlags)) out.push_back(all[i]);
  return out;
}

SysSaveSelection LoadSysSaveSelection() {
  SysSaveSelection s;
  // 4095 sets bits 0 to 11, so every standard file is selected when no setting exists.
  s.stdFlags = ReadIniInt(g_sys.SettingsFile, kSection, L"StdFlags", 4095);
  // Reads UserFiles1, UserFiles2 and so on until the first empty or missing key. Anything after a
  // gap is not read.
  for (int n = 1;; ++n) {
    std::wstring path = ReadIniString(g_sys.SettingsFile, kSection, L"UserFiles" + std::to_wstring(n),
                                      L"", 1000);
    if (path.empty()) break;
    s.userFiles.push_back(std::move(path));
  }
  return s;
}

void SaveSysSaveSelection(const SysSaveSelection& selection) {
  // The section is cleared first, so keys left from a longer earlier list do not survive.
  // Numbering restarts at 1.
  DeleteIniSection(g_sys.SettingsFile, kSection);
  WriteIniString(g_sys.SettingsFile, kSection, L"StdFlags", std::to_wstring(selection.stdFlags));
  for (size_t n = 0; n < selection.userFiles.size(); ++n)
    WriteIniString(g_sys.SettingsFile, kSection, L"UserFiles" + std::to_wstring(n + 1),
                   selection.userFiles[n]);
  FlushIni(g_sys.SettingsFile);
}

std::vector<SysBackup> ListSysBackups() {
  std::vector<SysBackup> out;
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  // Age is a difference of calendar day numbers. A backup written late yesterday is therefore 1
  // day old even minutes later.
  const int64_t today = DayNumber(now);
  EntryLister lister(SysSaveDir() + L"*.zip", kFilesOnly);
  FoundEntry e;
  while (lister.Next(e)) {
    if (!EndsWithNoCase(e.name, L".zip")) continue;  // "*.zip" also finds "x.zipper" by its 8.3 name
    SysBackup b;
    b.path = SysSaveDir() + e.name;
    // Drops the four-character extension.
    b.name = e.name.substr(0, e.name.size() - 4);
    if (const auto st = LocalWriteTime(b.path)) {
      b.dateTime = DateTimeText(*st);
      b.ageDays = static_cast<int>(today - DayNumber(*st));
    }
    out.push_back(std::move(b));
  }
  return out;
}

bool SaveSystem(const SysSaveSelection& selection, std::wstring_view preset) {
  Ui& ui = TheUi();
  std::wstring name;
  std::wstring archive;
  // Loops until a usable name is found. Empty input cancels, an invalid name asks again, and an
  // existing archive asks whether to overwrite. No on that question asks for another name.
  for (;;) {
    name = ui.InputBox(L"Bitte geben Sie eine Bezeichnung für die anzufertigende Systemsicherung ein",
                       L"Systemsicherung", preset.empty() ? std::wstring_view(L"Sicherung") : preset);
    if (name.empty()) return false;
    // The box reopens with the original preset, not with the rejected text.
    if (!IsValidName(name, true)) continue;
    archive = SysSaveDir() + name + L".ZIP";
    if (!FileExists(archive)) break;
    const MsgResult r = ui.Message(L"Eine Sicherung mit der Bezeichnung\r\n" + name +
                                       L"\r\nexistiert bereits!\r\nSoll sie überschrieben werden?",
                                   L"Sicherung vorhanden", MsgIcon::Exclamation,
                                   MsgButtons::YesNoCancel);
    if (r == MsgResult::Cancel) return false;
    if (r == MsgResult::Yes) {
      // Yes deletes the old archive first and leaves the loop.
      DelFile(archive, L"-");
      break;
    }
  }

  ui.SetBusy(true);
  // The registry files are normally hidden, system and read-only.
  const std::wstring dat[] = {g_sys.WindowsDir + L"\\System.Dat", g_sys.WindowsDir + L"\\User.Dat"};
  // The original attributes are kept to be put back afterwards. A missing file keeps
  // INVALID_FILE_ATTRIBUTES and is left alone both times.
  DWORD attrs[2];
  for (int i = 0; i < 2; ++i) {
    attrs[i] = ::GetFileAttributesW(dat[i].c_str());
    if (attrs[i] != INVALID_FILE_ATTRIBUTES) ::SetFileAttributesW(dat[i].c_str(), FILE_ATTRIBUTE_NORMAL);
  }
  std::wstring items;
  // Each path is quoted and followed by a space. The trailing space is trimmed below.
  for (const SysSaveFile& f : ParticipatingFiles(selection)) items += L"\"" + f.Path() + L"\" ";
  items = Trim(items);
  ::CreateDirectoryW(SysSaveDir().c_str(), nullptr);
  const ZipResult r = ZipAdd(archive, items, false, 5);
  // Attributes are put back before the result is checked, so even a failed zip restores them.
  for (int i = 0; i < 2; ++i)
    if (attrs[i] != INVALID_FILE_ATTRIBUTES) ::SetFileAttributesW(dat[i].c_str(), attrs[i]);
  ui.SetBusy(false);
  if (!r.Ok()) {
    // An archive that could not be made must not pass unnoticed: the user is
    // about to rely on it.
    ui.Message(r.message.empty() ? L"Die Sicherung konnte nicht angelegt werden." : r.message,
               L"Systemsicherung", MsgIcon::Stop);
    return false;
  }
  return true;
}

bool DeleteSysBackup(const SysBackup& backup) {
  if (TheUi().Message(L"Soll die Systemsicherung vom\r\n" + backup.dateTime +
                          L"\r\nwirklich gelöscht werden?",
                      L"Sicherung löschen", MsgIcon::Exclamation, MsgButtons::YesNo) != MsgResult::Yes)
    return false;
  const bool gone = DelFile(backup.path, L"-");
  std::wstring dir = SysSaveDir();
  // SysSaveDir ends in a backslash, which is removed to name the directory itself. The folder is
  // removed once its last backup is gone.
  dir.pop_back();
  if (DirExists(dir) && !DirHasEntries(dir)) DelDir(dir, true);
  return gone;
}

std::wstring CheckRestoreEntries(const std::vector<ZipEntry>& entries,
                                 const std::vector<SysSaveFile>& known) {
  const std::wstring intro = L"Die Sicherung kann nicht wiederhergestellt werden:\r\n";
  if (entries.empty()) return intro + L"Sie enthält keine Dateien.";
  std::vector<std::wstring> seen;
  for (const ZipEntry& e : entries) {
    const std::wstring& n = e.name;
    // A plain entry is a file whose name has no slash, backslash or colon and is not "." or "..".
    // Unpacking it can only place it directly in the temp directory.
    const bool plain = !e.isDirectory && !n.empty() && n.find_first_of(L"/\\:") == std::wstring::npos &&
                       n != L"." && n != L"..";
    bool isKnown = false;
    // Names are compared without case against every known file, standard or user, whether or not
    // that file is selected now.
    for (const SysSaveFile& f : known) isKnown = isKnown || EqualsNoCase(f.name, n);
    if (!plain || !isKnown)
      return intro + L"Der Eintrag \"" + n + L"\" ist keine der gesicherten Dateien.";
    // Duplicates are found without case, so WIN.INI and win.ini in the same archive are refused.
    for (const std::wstring& s : seen)
      if (EqualsNoCase(s, n)) return intro + L"Der Eintrag \"" + n + L"\" ist doppelt vorhanden.";
    seen.push_back(n);
  }
  // An empty result means the archive passed.
  return {};
}

RestoreScripts BuildRestoreScripts(const std::vector<SysSaveFile>& files, const std::wstring& temp) {
  RestoreScripts s;
  s.oldSys = L"Rem  ** System aus Varnix-Sicherung wiederherstellen **\r\n";
  s.winInit = L"[Rename]\r\n";
  for (const SysSaveFile& f : files) {
    const std::wstring dir = f.dir + L"\\";
    s.winInit += dir + f.name + L" = " + temp + f.name + L"\r\n";
    s.oldSys += L"XCopy " + temp + f.name + L" " + dir + f.name + L" /R\r\n";
  }
  // These NUL= lines delete OLDSYS.BAT and the temp directory after the renames. For a manual
  // restore, the batch file instead removes the temp tree, WinINIT.INI and itself.
  s.winInit += L"NUL= " + OldSysPath() + L"\r\n";
  s.winInit += L"NUL= " + temp + L"\r\n";
  s.oldSys += L"DelTree " + temp + L"\r\n";
  s.oldSys += L"Del " + g_sys.WindowsDir + L"\\WinINIT.INI\r\n";
  s.oldSys += L"Del " + OldSysPath() + L"\r\n";
  return s;
}

RestoreOutcome RestoreSystem(const SysBackup& backup, std::wstring& tempField,
                             const SysSaveSelection& selection) {
  Ui& ui = TheUi();
  // A pending WinINIT.INI ends this call before anything else. OK deletes it, and Cancel is the
  // default button and keeps it.
  if (FileExists(WinInitPath())) {
    if (ui.Message(L"Es steht noch eine andere Systemanpassung an!\r\n"
                   L"Soll diese gelöscht werden (nicht empfohlen)?",
                   L"WinINIT.INI existiert!", MsgIcon::Exclamation, MsgButtons::OkCancel,
                   true) == MsgResult::Ok) {
      DelFile(WinInitPath(), L"-");
      return RestoreOutcome::PendingDeleted;
    }
    return RestoreOutcome::PendingKept;
  }

  std::wstring temp = tempField;
  while (!temp.empty() && temp.back() == L'\\') temp.pop_back();
  if (!AcceptableTempDir(temp)) return RefuseTemp(tempField);

  const MsgResult save = ui.Message(L"Das System wird nach der Systemsicherung vom\r\n" +
                                        backup.dateTime +
                                        L"\r\nwiederhergestellt.\r\n"
                                        L"Soll der aktuelle Stand zuvor gesichert werden?",
                                    L"System wiederherstellen", MsgIcon::Exclamation,
                                    MsgButtons::YesNoCancel);
  if (save == MsgResult::Cancel) return RestoreOutcome::Cancelled;
  // The result of this save is not checked; the restore continues either way.
  if (save == MsgResult::Yes) SaveSystem(selection, L"");

  // A temp directory that already has entries needs an explicit Yes, and No is the default.
  if (DirHasEntries(temp) &&
      ui.Message(L"Das angegebene temporäre Verzeichnis\r\n" + temp +
                     L"\r\nexistiert! Soll es dennoch verwendet werden (nicht empfohlen)?",
                 L"Verzeichnis existiert!", MsgIcon::Information, MsgButtons::YesNo,
                 true) != MsgResult::Yes)
    return RestoreOutcome::TempInUse;

  // The archive is checked whole before anything is unpacked or written.
  std::vector<ZipEntry> entries;
  ZipResult listed = ZipList(backup.path, entries);
  // A listing failure reports the zip library's message. Otherwise, entries are checked against
  // every known file.
  std::wstring refusal = listed.Ok() ? CheckRestoreEntries(entries, SysSaveFiles(selection.userFiles))
                                     : listed.message;
  // Only files that take part now and come out of the archive go into the lists:
  // a rename line whose source is missing would leave the target deleted. Each
  // unpacked file has one target: a user file added later under the name of
  // another (the archive holds bare names) is left out.
  std::vector<SysSaveFile> files;
  for (const SysSaveFile& f : ParticipatingFiles(selection)) {
    bool inArchive = false, taken = false;
    // Trace: a user file named WIN.INI, selected along with the standard WIN.INI, has the same
    // bare name, so only the standard one, which comes first, is taken.
    for (const ZipEntry& e : entries) inArchive = inArchive || EqualsNoCase(e.name, f.name);
    for (const SysSaveFile& t : files) taken = taken || EqualsNoCase(t.name, f.name);
    if (inArchive && !taken) files.push_back(f);
  }
  const RestoreScripts scripts = BuildRestoreScripts(files, temp + L"\\");
  const auto winInit = EncodeCp1252(scripts.winInit);
  const auto oldSys = EncodeCp1252(scripts.oldSys);
  // The first reason found is kept: the archive check, then encoding, then the absence of any
  // usable file.
  if (refusal.empty() && (!winInit || !oldSys))
    refusal = L"Die Sicherung kann nicht wiederhergestellt werden:\r\n"
              L"Ein Dateiname lässt sich in WinINIT.INI nicht schreiben.";
  if (refusal.empty() && files.empty())
    refusal = L"Die Sicherung kann nicht wiederhergestellt werden:\r\n"
              L"Sie enthält keine der ausgewählten Dateien.";
  if (!refusal.empty()) {
    ui.Message(refusal, L"System wiederherstellen", MsgIcon::Stop);
    return RestoreOutcome::Failed;
  }

  ui.SetBusy(true);
  // Unpacks every entry into temp; the entry names were checked above.
  const ZipResult unpacked = UnzipTo(backup.path, temp, L"*.*", true);
  bool written = unpacked.Ok();
  if (written) {
    // The && stops at a failed OLDSYS.BAT, so WinINIT.INI is written only after OLDSYS.BAT
    // succeeds.
    written = WriteNewBytes(OldSysPath(), *oldSys) && WriteNewBytes(WinInitPath(), *winInit);
    // Half a restore is worse than none: without its WinINIT.INI the batch file
    // alone is harmless, but a WinINIT.INI is never left behind unfinished.
    if (!written && FileExists(WinInitPath())) DelFile(WinInitPath(), L"-");
  }
  ui.SetBusy(false);
  if (!written) {
    // An unpack failure shows the zip message, and a write failure shows the generic text.
    ui.Message(unpacked.Ok() ? L"Die Wiederherstellung konnte nicht vorbereitet werden." : unpacked.message,
               L"System wiederherstellen", MsgIcon::Stop);
    return RestoreOutcome::Failed;
  }
  const MsgResult restart = ui.Message(
      L"Die Einstellung des alten Systems ist nun in " + temp + L"\\ vorbereitet.\r\n"
      L"Für eine vollständige Wiederherstellung muß das System neu gestartet werden.\r\n"
      L"Beenden Sie alle anderen Programme und klicken auf OK oder führen den Neustart später durch.\r\n"
      L"Sie können dann auch die Wiederherstellung im MS-DOS Modus durch Aufruf der Datei "
      L"C:\\OLDSYS.BAT manuell durchführen.",
      L"Windows-Neustart", MsgIcon::Exclamation, MsgButtons::OkCancel);
  // OK asks the caller to restart now. Cancel leaves the prepared restore for the next start.
  return restart == MsgResult::Ok ? RestoreOutcome::Restart : RestoreOutcome::Prepared;
}

}  // namespace vx
