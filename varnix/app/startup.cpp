/*
 * Fills the process-wide values in g_sys at start, loads the exclusion list and turns the command
 * line into a StartupOutcome for the window layer. InitProcessValues must run first, because the
 * other two read ProgramDir from g_sys. HandleCommandLine runs script and result switches at once
 * and records targets and requests in g_run and the outcome. Opening windows is left to the
 * caller.
 */
#include "varnix/app/startup.h"

#include <windows.h>

#include "common/text.h"
#include "varnix/monitor/monitor.h"
#include "varnix/result/resultfile.h"
#include "varnix/result/resultshow.h"
#include "varnix/script/script.h"
#include "varnix/shell/cmdline.h"
#include "varnix/shell/excludes.h"
#include "varnix/shell/fsquery.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/paths.h"
#include "varnix/shell/reghelpers.h"
#include "varnix/shell/ui.h"

namespace vx {
namespace {

// Shell folder ids (CSIDL numbers) passed to GetSpecialFolder.
constexpr int kCsidlStartMenu = 11, kCsidlCommonStartMenu = 22, kCsidlDesktopDir = 16,
              kCsidlCommonDesktopDir = 25, kCsidlStartup = 7, kCsidlCommonStartup = 24,
              kCsidlFonts = 20, kCsidlSendTo = 9;

// The API returns the length copied, or the size it would need when the 1024-character buffer is
// too small; in that case the path is left empty. Example: n = 10 keeps ten characters, while n =
// 1500 gives an empty string.
std::wstring SystemPath(UINT (WINAPI* get)(LPWSTR, UINT)) {
  wchar_t buf[1024];
  UINT n = get(buf, 1024);
  std::wstring s(buf, n < 1024 ? n : 0);
  RemoveBackslash(s);
  return s;
}

}  // namespace

void InitProcessValues(const std::wstring& programDir) {
  ProcessValues& s = g_sys;
  s.ProgramDir = programDir;
  RemoveBackslash(s.ProgramDir);
  ::SetCurrentDirectoryW(JoinPath(s.ProgramDir, L"").c_str());
  s.SettingsFile = JoinPath(s.ProgramDir, L"Varnix.INI");
  s.LogFile = JoinPath(s.ProgramDir, L"Varnix.LOG");
  s.HelpFile = JoinPath(s.ProgramDir, L"Varnix.HLP");

  // The QuickView open command with environment variables expanded; Notepad is used when that
  // value is missing or empty.
  s.ViewerCommand = ExpandEnvironment(ReadRegDefault(HKEY_CLASSES_ROOT, L"QuickView\\shell\\open\\command"));
  if (s.ViewerCommand.empty()) s.ViewerCommand = L"Notepad";

  s.StartMenuDir = GetSpecialFolder(kCsidlStartMenu);
  s.CommonStartMenuDir = GetSpecialFolder(kCsidlCommonStartMenu);
  s.DesktopDir = GetSpecialFolder(kCsidlDesktopDir);
  s.CommonDesktopDir = GetSpecialFolder(kCsidlCommonDesktopDir);
  // StartupDir always gets a trailing backslash, so AutostartLinkPath can append the shortcut
  // name. CommonStartupDir gets one only when the folder was found, so an empty result stays
  // empty.
  s.StartupDir = GetSpecialFolder(kCsidlStartup) + L"\\";
  s.CommonStartupDir = GetSpecialFolder(kCsidlCommonStartup);
  if (!s.CommonStartupDir.empty()) s.CommonStartupDir += L"\\";
  s.FontsDir = GetSpecialFolder(kCsidlFonts);
  s.SendToDir = GetSpecialFolder(kCsidlSendTo);
  s.WindowsDir = SystemPath(&::GetWindowsDirectoryW);
  s.SystemDir = SystemPath(&::GetSystemDirectoryW);
  wchar_t tmp[MAX_PATH + 1];
  DWORD n = ::GetTempPathW(MAX_PATH + 1, tmp);
  // As with SystemPath, a return above MAX_PATH is the size needed rather than a length, and it
  // leaves TempDir empty before the backslash is added.
  s.TempDir.assign(tmp, n <= MAX_PATH ? n : 0);
  AddBackslash(s.TempDir);
  s.CurrentVersionKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\";

  // Must come before the IsWindowsNT choices below, which pick the NT or Windows key names and the
  // profiles directory.
  DeterminePlatform();
  s.FontsKey = s.IsWindowsNT ? L"Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts"
                             : s.CurrentVersionKey + L"Fonts";
  s.NtCurrentVersionKey = s.IsWindowsNT ? L"Software\\Microsoft\\Windows NT\\CurrentVersion\\" : L"";
  s.ProfilesDir = s.IsWindowsNT ? s.WindowsDir + L"\\Profiles" : s.WindowsDir;
}

bool LoadExclusionList() {
  // Called again here so g_sys.OsName, which is passed to ReadExclusionList, is set.
  DeterminePlatform();
  const std::wstring file = JoinPath(g_sys.ProgramDir, L"EXCLUDES.LST");
  if (!ReadExclusionList(file, g_sys.OsName, g_sys.ExcludedSystemFiles)) {
    TheUi().Message(L"Datei\r\n" + file + L"\r\nnicht gefunden!", L"Installationsfehler!",
                    MsgIcon::Stop);
    return false;
  }
  return true;
}

StartupOutcome HandleCommandLine(const std::wstring& cmdLine) {
  StartupOutcome out;
  const CmdLine cl = ParseCmdLine(cmdLine);
  bool haveTarget = false;

  for (const std::wstring& sw : cl.switches) {
    // An empty switch becomes '?', which falls to the default branch and shows the switch list.
    const wchar_t letter = sw.empty() ? L'?' : sw[0];
    std::wstring arg = sw.empty() ? L"" : sw.substr(1);
    // The Explorer verbs pass the folder as "%1" in quotes (a path with blanks
    // would not survive otherwise): one pair of surrounding quotes is no part of
    // the path.
    if ((letter == L'B' || letter == L'D') && arg.size() >= 2 && arg.front() == L'"' &&
        arg.back() == L'"')
      arg = arg.substr(1, arg.size() - 2);
    switch (letter) {
      case L'B':
        // The window stands in for the main window, which never shows:
        // closing it ends the program.
        out.usageArgument = arg;
        out.openUsage = true;
        out.hideMain = true;
        out.endProgram = true;
        return out;
      case L'D':
        // Only recorded here: whether the path exists is checked after every switch, and a later D
        // overwrites it.
        g_run.TargetPath = arg;
        haveTarget = true;
        break;
      case L'S':
        RunScriptFile(arg, false);
        out.endProgram = true;
        return out;
      case L'C':
        RunScript({arg}, true);
        out.endProgram = true;
        return out;
      case L'K':
        out.openEditor = true;
        // Example: "test" becomes "test.VXP"; the tests show that a name already ending in .VXP
        // keeps it.
        out.editorFile = WithExtension(arg, L".VXP");
        break;
      case L'E': {
        const std::wstring file = WithExtension(arg, L".VXR");
        // A missing file shows a message, while a file that fails to load shows nothing here. The
        // program ends in both cases.
        if (!FileExists(file)) {
          TheUi().Message(L"Ungültige Ergebnisdatei:\r\n" + file, L"Fehler!", MsgIcon::Exclamation);
        } else if (LoadResult(file)) {
          g_run.CurrentFunctionTitle = L"löschen";
          g_run.FunctionState = 0;
          // The window is modal: the main window was never shown, so closing it
          // ends the program.
          ShowResultWindow(FileNamePart(file));
        }
        out.endProgram = true;
        return out;
      }
      case L'I': {
        // "AUTO" (the companion's menu) picks the step: step 2 when a step-1
        // result waits in "Scans".
        if (EqualsNoCase(arg, L"AUTO")) arg = NewestMonitorFile().empty() ? L"" : kStep2Label;
        if (arg != kStep2Label) {
          arg = TheUi().InputBox(L"Schritt 1: Bestandsaufnahme\r\nBitte geben Sie eine Bezeichnung für "
                                 L"die geplante Installation ein:",
                                 L"Varnix-Installationsüberwachung", arg);
          if (arg.empty()) {
            out.endProgram = true;
            return out;
          }
        } else {
          if (TheUi().Message(L"Soll der 2. Schritt der Installationsüberwachung (Systemvergleich) nun "
                              L"gestartet werden?",
                              L"Varnix", MsgIcon::Question, MsgButtons::YesNo) != MsgResult::Yes) {
            out.endProgram = true;
            return out;
          }
          SetStep2Shortcut(false);
        }
        out.monitor = true;
        out.monitorLabel = arg;
        break;
      }
      case L'W':
        out.openUndo = true;
        break;
      default:
        TheUi().Message(SwitchListText(), L"Ungültiger Parameter", MsgIcon::Information);
        out.endProgram = true;
        return out;
    }
  }

  // A remainder runs only when, trimmed and given .VXP, it names an existing file. Otherwise it is
  // ignored and the main window opens.
  if (!cl.remainder.empty()) {
    const std::wstring script = WithExtension(Trim(cl.remainder), L".VXP");
    if (FileExists(script)) {
      RunScriptFile(script, false);
      out.endProgram = true;
      return out;
    }
  }

  if (haveTarget) {
    if (DirExists(g_run.TargetPath)) {
      g_run.TargetIsDirectory = true;
      out.uninstall = true;
    } else if (FileExists(g_run.TargetPath)) {
      g_run.TargetIsDirectory = false;
      out.uninstall = true;
    } else {
      // The program does not end here: the main window still opens.
      TheUi().Message(L"Ungültiger Datei-/Verzeichnisname:\r\n" + g_run.TargetPath,
                      L"Ungültiger Aufruf-Parameter!", MsgIcon::Stop);
    }
  }
  return out;
}

}  // namespace vx
