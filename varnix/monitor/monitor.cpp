/*
 * Helpers for install monitoring, which runs in steps and keeps its state in numbered .mrb files
 * in the Scans directory. The step comes from a file's ScanStep key. The fixed drives to scan go
 * into Zelvin.INI. A desktop shortcut starts step 2, and the working directories are deleted when
 * monitoring ends.
 */
#include "varnix/monitor/monitor.h"

#include <windows.h>
#include <shellapi.h>

#include <vector>

#include "common/profile.h"
#include "varnix/apps/shelllink.h"
#include "varnix/log/deleteops.h"
#include "varnix/shell/fsquery.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/paths.h"
#include "varnix/shell/ui.h"

namespace vx {
namespace {

constexpr wchar_t kApplication[] = L"Application";

std::wstring ScansDir() { return JoinPath(g_sys.ProgramDir, L"Scans"); }
std::wstring ZelvinIni() { return JoinPath(g_sys.ProgramDir, L"Zelvin.INI"); }

}  // namespace

// Cuts the text at ';' separators into title, date and result file.
ScanInfo SplitScanInfo(const std::wstring& text) {
  ScanInfo info;
  std::wstring rest;
  SplitAt(text, L";", info.title, rest);
  SplitAt(rest, L";", info.date, info.resultFile);
  return info;
}

// 0 for an empty name or a missing file, otherwise the ScanStep key, also 0 if it is absent.
int ScanStepOf(const std::wstring& mrbFile) {
  if (mrbFile.empty() || !FileExists(mrbFile)) return 0;
  return ReadIniInt(mrbFile, kApplication, L"ScanStep", 0);
}

// The name is the count of .mrb files, so with 1.mrb to 3.mrb it returns "3.mrb"; this holds only
// when the files are numbered from 1 without gaps.
std::wstring NewestMonitorFile() {
  std::vector<std::wstring> files;
  const int n = ListFilesByExtension(ScansDir(), files, kKeepCase, {L"mrb"});
  if (n <= 0 || files.empty()) return L"";
  return JoinPath(ScansDir(), std::to_wstring(files.size()) + L".mrb");
}

bool WaitingStep1(std::wstring& title, std::wstring& date) {
  const std::wstring file = NewestMonitorFile();
  if (ScanStepOf(file) != 1) return false;
  title = ReadIniString(file, kApplication, L"Title", L"", 100);
  date = ReadIniString(file, kApplication, L"Date", L"", 100);
  return true;
}

// The section is deleted first, so no drive from an earlier run is left; keys count 0, 1, 2 over
// fixed drives that are not excluded, whatever their letters.
void WriteSelectedDrives() {
  const std::wstring ini = ZelvinIni();
  DeleteIniSection(ini, L"SelectedDrives");
  int next = 0;
  for (wchar_t letter = L'A'; letter <= L'Z'; ++letter) {
    const std::wstring root = std::wstring(1, letter) + L":\\";
    if (::GetDriveTypeW(root.c_str()) != DRIVE_FIXED || !IsNotExcludedPath(root)) continue;
    WriteIniString(ini, L"SelectedDrives", std::to_wstring(next++), root);
  }
  FlushIni(ini);
}

std::wstring Step2ShortcutFile() {
  return g_sys.DesktopDir + L"\\Installations- Überwachung Schritt 2.LNK";
}

void SetStep2Shortcut(bool create) {
  const std::wstring link = Step2ShortcutFile();
  if (create) {
    const std::wstring target = g_sys.ProgramDir + L"\\Varnix.EXE";
    // The shortcut starts Varnix.EXE in the program directory with "/I#2".
    CreateLink(link, target, g_sys.ProgramDir, target, L"/I#2");
  } else if (FileExists(link)) {
    DelFile(link, L"-");
  }
}

// FormatMessageW allocates the buffer, which LocalFree releases. System texts end with CR/LF,
// which are cut off; an unknown code gives an empty string.
std::wstring SystemErrorText(unsigned long code) {
  wchar_t* buf = nullptr;
  const DWORD n = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
  std::wstring text = n && buf ? std::wstring(buf, n) : std::wstring();
  if (buf) ::LocalFree(buf);
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n')) text.pop_back();
  return text;
}


void DeleteMonitorDirs() {
  if (g_sys.ProgramDir.size() < 3) return;  // never "\Drive" of the current drive
  for (const wchar_t* name : {L"Drive", L"Copy", L"Save", L"Scans"}) {
    const std::wstring dir = JoinPath(g_sys.ProgramDir, name);
    if (!DirExists(dir)) continue;
    std::wstring from = dir;
    from.push_back(L'\0');  // the list ends with two NULs; c_str() adds the second
    SHFILEOPSTRUCTW op{};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    // No confirmation, progress or error dialog from the shell; errors are reported by the check
    // below.
    op.fFlags = FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
    const int rc = ::SHFileOperationW(&op);
    // A non-zero result is not reported when the operation was aborted.
    if (rc != 0 && !op.fAnyOperationsAborted)
      TheUi().Message(L"Fehler 0 aufgetreten!\r\n" + SystemErrorText(static_cast<DWORD>(rc)),
                      L"Fehler beim Verzeichnislöschen!", MsgIcon::Stop);
  }
}

}  // namespace vx
