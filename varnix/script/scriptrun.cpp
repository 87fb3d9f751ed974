// Running a Varnix script: the run state, placeholders, control flow and every
// command of the table.
#include <windows.h>

#include <map>
#include <optional>

#include "common/text.h"
#include "common/win1252.h"
#include "varnix/apps/linksearch.h"
#include "varnix/apps/shelllink.h"
#include "varnix/cleanup/filescan.h"
#include "varnix/cleanup/regscan.h"
#include "varnix/cleanup/scansettings.h"
#include "varnix/log/actionlog.h"
#include "varnix/log/deleteops.h"
#include "varnix/log/logformat.h"
#include "varnix/log/undo.h"
#include "varnix/result/execute.h"
#include "varnix/result/resultfile.h"
#include "varnix/result/resultlist.h"
#include "varnix/result/resultshow.h"
#include "varnix/script/script.h"
#include "varnix/shell/fsquery.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/paths.h"
#include "varnix/shell/reghelpers.h"
#include "varnix/shell/ui.h"
#include "common/profile.h"

namespace vx {

// Each empty hook makes its command report the function as not available, or, for closeMainWindow,
// do nothing. Tests put back an empty ScriptHooks.
ScriptHooks g_scriptHooks;

namespace {

// Title of every box the runner shows itself.
constexpr wchar_t kProgramName[] = L"Varnix";

// Values that placeholders and conditions read during one run. replied tells "no Frage yet" apart
// from No, so {antwort} and WennJa need an actual Yes. Variables are keyed in lower case, so names
// ignore case.
struct ScriptState {
  std::map<std::wstring, std::wstring> variables;  // lower-case names
  bool replied = false;
  bool lastReplyYes = false;
  int counter = 0;
  std::wstring entered;
  std::wstring entryValue;
  std::wstring settingValue;
  std::wstring chosenApplication;
  std::wstring chosenFile;
  std::wstring chosenDirectory;
};

// g_scratch is the target of g_state outside a run, so the variable accessors always have a state.
// RunScope points g_state at its own state for the run and wipes g_scratch at the end. g_running
// blocks a second run while one is active.
ScriptState g_scratch;
ScriptState* g_state = &g_scratch;
bool g_running = false;

// Placeholder names "Setze" may not use (the three "...a" names and
// "spezialordner<n>" are free).
const wchar_t* const kReservedNames[] = {
    L"antwort",   L"anwendung", L"datei",      L"dateiname",       L"dateipfad", L"datum",
    L"eingabe",   L"eintrag",   L"einstellung", L"ergebnisse",     L"tag",       L"verzeichnis",
    L"wochentag", L"wochentagnummer", L"windows", L"system",       L"desktop",   L"startmenü",
    L"autostart", L"dokumente", L"programme",  L"schriften",       L"temp",      L"zeit",
    L"zähler"};

// Works on a copy, so the caller's path keeps its form.
std::wstring WithBackslash(std::wstring path) {
  AddBackslash(path);
  return path;
}

// Both calls count the terminating null, hence n - 1. A result of 0 means failure and gives empty
// text. With a null format the flags choose the locale's short date or its time without seconds;
// "dddd" gives the full weekday name.
std::wstring DateTimeText(bool date, const wchar_t* format, DWORD flags) {
  wchar_t buf[128];
  const int n = date ? ::GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, flags, nullptr, format, buf, 128, nullptr)
                     : ::GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, flags, nullptr, format, buf, 128);
  return n > 0 ? std::wstring(buf, n - 1) : std::wstring();
}

// Built-in names are checked before the variables, and an unknown name gives empty text. Setze
// refuses only the reserved names, so a variable named "desktopa" or "spezialordner12" is stored
// but never shown.
std::wstring PlaceholderValue(const std::wstring& nameIn) {
  const ScriptState& s = *g_state;
  const std::wstring name = Lower(nameIn);
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  // "1" only after a Frage in this run was answered Yes, otherwise "0".
  if (name == L"antwort") return s.replied && s.lastReplyYes ? L"1" : L"0";
  if (name == L"anwendung") return s.chosenApplication;
  if (name == L"datei") return s.chosenFile;
  // For "C:\Daten\Brief.TXT" this gives "Brief.TXT" and "C:\Daten\". An empty folder part stays
  // empty rather than becoming a lone backslash.
  if (name == L"dateiname" || name == L"dateipfad") {
    std::wstring dir, file;
    SplitPath(s.chosenFile, dir, file);
    return name == L"dateiname" ? file : (dir.empty() ? dir : WithBackslash(dir));
  }
  if (name == L"datum") return DateTimeText(true, nullptr, DATE_SHORTDATE);
  if (name == L"eingabe") return s.entered;
  if (name == L"eintrag") return s.entryValue;
  if (name == L"einstellung") return s.settingValue;
  if (name == L"ergebnisse") return std::to_wstring(g_result.size());
  if (name == L"tag") return std::to_wstring(now.wDay);
  if (name == L"verzeichnis") return s.chosenDirectory;
  if (name == L"wochentag") return DateTimeText(true, L"dddd", 0);
  // Sunday is 0 in SYSTEMTIME and becomes 7, so the numbers run from Monday 1 to Sunday 7.
  if (name == L"wochentagnummer") return std::to_wstring(now.wDayOfWeek == 0 ? 7 : now.wDayOfWeek);
  if (name == L"windows") return g_sys.WindowsDir + L"\\";
  if (name == L"system") return g_sys.SystemDir + L"\\";
  if (name == L"desktop") return g_sys.DesktopDir + L"\\";
  if (name == L"desktopa") return g_sys.CommonDesktopDir + L"\\";
  if (name == L"startmenü") return g_sys.StartMenuDir + L"\\";
  if (name == L"startmenüa") return g_sys.CommonStartMenuDir + L"\\";
  if (name == L"autostart") return g_sys.StartupDir;
  if (name == L"autostarta") return g_sys.CommonStartupDir;
  if (name == L"dokumente") return GetSpecialFolder(8) + L"\\";
  if (name == L"programme") return GetSpecialFolder(2) + L"\\";
  if (name == L"schriften") return g_sys.FontsDir + L"\\";
  // The temp folder is cut to 200 characters before the backslash is added.
  if (name == L"temp") return WithBackslash(g_sys.TempDir.substr(0, 200));
  if (name == L"zeit") return DateTimeText(false, nullptr, TIME_NOSECONDS);
  if (name == L"zähler") return std::to_wstring(s.counter);
  constexpr std::wstring_view kSpecial = L"spezialordner";
  // "spezialordner" followed by one to four digits, such as "spezialordner26", asks for folder
  // number 26. At most four digits keeps stoi in range. Any other suffix falls through to the
  // variables.
  if (name.size() > kSpecial.size() && name.compare(0, kSpecial.size(), kSpecial) == 0) {
    const std::wstring digits = name.substr(kSpecial.size());
    if (digits.size() <= 4 && digits.find_first_not_of(L"0123456789") == std::wstring::npos)
      return GetSpecialFolder(std::stoi(digits)) + L"\\";
  }
  auto it = s.variables.find(name);
  return it == s.variables.end() ? std::wstring() : it->second;
}

// Used only for SendeTasten. Any name beginning with "spezialordner" counts, even one
// PlaceholderValue would turn into empty text.
bool IsPlaceholderOrVariable(const std::wstring& nameIn) {
  const std::wstring name = Lower(nameIn);
  static const wchar_t* const kOthers[] = {L"desktopa", L"startmenüa", L"autostarta"};
  for (const wchar_t* n : kReservedNames)
    if (name == n) return true;
  for (const wchar_t* n : kOthers)
    if (name == n) return true;
  if (name.rfind(L"spezialordner", 0) == 0) return true;
  return g_state->variables.count(name) != 0;
}


// Creates the folders of path's directory part that are missing.
void MakeParentFolders(const std::wstring& path) {
  // The search starts at index 3, past a drive root such as "C:\". For "C:\a\b\x.lnk" it creates
  // "C:\a" and then "C:\a\b", never the file name part. Failures, such as a folder that already
  // exists, are ignored.
  for (size_t p = path.find(L'\\', 3); p != std::wstring::npos; p = path.find(L'\\', p + 1))
    ::CreateDirectoryW(path.substr(0, p).c_str(), nullptr);
}

// FormatMessageW allocates the buffer, which LocalFree releases. The text is trimmed of its
// trailing line break. An unknown code gives "Fehler <code>".
std::wstring SystemErrorText(DWORD code) {
  wchar_t* buf = nullptr;
  const DWORD n = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
  std::wstring text = n && buf ? TrimWhite(std::wstring(buf, n)) : L"Fehler " + std::to_wstring(code);
  if (buf) ::LocalFree(buf);
  return text;
}

// Registry key argument "<root>\<subkey>": the root by its full name or an
// abbreviation (any case), one trailing "\" of the subkey dropped.
bool ParseRegistryPath(const std::wstring& text, HKEY& root, std::wstring& subkey) {
  // "HKCU\" is accepted with an empty subkey. Text without a backslash or with an unknown root
  // fails before any key is touched.
  const size_t slash = text.find(L'\\');
  if (slash == std::wstring::npos) return false;
  root = RegRootHandle(text.substr(0, slash));
  if (!root) return false;
  subkey = text.substr(slash + 1);
  if (!subkey.empty() && subkey.back() == L'\\') subkey.pop_back();
  return true;
}

// Window style numbers of "Starte" and "DOS-Befehl" as the started program's
// show command: 0 hidden, 1 normal, 2 minimised, 3 maximised, 4 normal without
// focus, 6 minimised without focus (the platform's SW_SHOWMINNOACTIVE, 7).
WORD ShowCommandOf(int style) {
  // Any other number, 1, 5 and negative values included, starts the program normal.
  switch (style) {
    case 0: return 0;
    case 2: return 2;
    case 3: return 3;
    case 4: return 4;
    case 6: return 7;
    default: return 1;
  }
}

// Starts a command line without waiting; 0 or the platform's error code.
DWORD StartProgram(const std::wstring& commandLine, int style) {
  // CreateProcessW may write into its command line, so it gets a private copy. Both handles are
  // closed at once, since the run never waits on the process.
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = ShowCommandOf(style);
  PROCESS_INFORMATION pi{};
  std::wstring buffer = commandLine;
  if (!::CreateProcessW(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
    return ::GetLastError();
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
  return 0;
}

// The command interpreter of "DOS-Befehl": "Command.Com" where the system has
// one; a system without it (NT-family systems that ship only the 32-bit
// interpreter) runs the command with the interpreter COMSPEC names.
std::wstring CommandInterpreter() {
  if (!SearchOnPath(L"Command.Com").empty()) return L"Command.Com";
  wchar_t buf[MAX_PATH];
  // A result of MAX_PATH or more means the buffer was too small, and 0 means the variable is
  // missing; both fall back to "Command.Com".
  const DWORD n = ::GetEnvironmentVariableW(L"COMSPEC", buf, MAX_PATH);
  if (n > 0 && n < MAX_PATH) return std::wstring(buf, n);
  return L"Command.Com";
}

// Undoes the log session named name: the undo view's item text ("<name>
// (<number>)") as written, or else the latest session whose name without its
// number is name, so that a script can name the session as its "Name" line
// gave it. False when there is none.
bool UndoNamedSession(const std::wstring& name) {
  // An exact item text is tried first. Otherwise each "SN" log record whose first field is "<name>
  // (<n>)" with that name, in any case, replaces the previous match, so the last one in the log is
  // undone.
  if (UndoSession(name)) return true;
  if (!LogExists()) return false;
  const LogText log = ReadLog();
  std::wstring latest;
  for (const std::wstring& line : log.lines) {
    const LogRecord rec = ParseLogLine(line);
    if (rec.code != L"SN" || rec.fields.empty()) continue;
    const std::wstring& text = rec.fields[0];
    const size_t open = text.rfind(L" (");
    if (open != std::wstring::npos && text.back() == L')' && EqualsNoCase(text.substr(0, open), name))
      latest = text;
  }
  return !latest.empty() && UndoSession(latest);
}


// What a command asks the run to do next.
enum class Next { Continue, End, Fail, SkipBranch, Jump };

struct Outcome {
  Next next = Next::Continue;
  std::wstring error;  // Fail
};

Outcome Fail(std::wstring text) { return {Next::Fail, std::move(text)}; }
Outcome End() { return {Next::End, {}}; }
Outcome Continue() { return {}; }

// The runner walks the lines once, top to bottom. SkipBranch and Jump only ever move the index
// forward, so every run ends.
class Runner {
 public:
  Runner(const std::vector<std::wstring>& lines, bool fromEditor) : lines_(lines), fromEditor_(fromEditor) {}

  void Run() {
    // Each line is trimmed and split, its first placeholder replaced, then special sequences
    // applied and arguments split. An unknown command is reported only after that, so the too-many
    // warning can come first. The box shows the line as written.
    for (size_t i = 0; i < lines_.size(); ++i) {
      const std::wstring line = Trim(lines_[i]);
      if (IsScriptComment(line)) continue;
      std::wstring word, text;
      SplitScriptLine(line, word, text);
      const int command = word.empty() ? -1 : FindScriptCommand(word);
      size_t open = 0, close = 0;
      // Only this first brace pair is replaced, and the result is not searched again: "{a} {b}"
      // with a = 1 gives "1 {b}".
      if (FindPlaceholder(text, open, close)) {
        const std::wstring name = text.substr(open + 1, close - open - 1);
        // The key notation of "SendeTasten" writes named keys in braces
        // ("{F1}"): there a name that is neither a placeholder nor a variable
        // stays as written instead of becoming empty.
        if (command != kCmdSendeTasten || IsPlaceholderOrVariable(name))
          text = text.substr(0, open) + PlaceholderValue(name) + text.substr(close + 1);
      }
      // Sequences and commas are handled after replacement, so a "^M" or a comma inside a
      // variable's value also breaks the line or splits arguments.
      text = ApplySpecialSequences(text);
      bool tooMany = false;
      std::vector<std::wstring> args = SplitScriptArguments(text, tooMany);
      if (tooMany) ShowError(i, L"Zu viele Parameter", line);
      // The padding lets Execute read every argument slot without a size check. Missing arguments
      // are empty.
      args.resize(kMaxScriptArguments);
      if (command < 0) {
        TheUi().Message(L"Ungültiger Skriptbefehl:\r\n" + line, kProgramName, MsgIcon::Stop);
        return;
      }
      const Outcome out = Execute(command, args, i);
      if (out.next == Next::Fail) {
        ShowError(i, out.error, line);
        return;
      }
      if (out.next == Next::End) return;
      // The index lands on the Sonst or WennEnde line, or on the label line for a jump, and the
      // loop's ++i then continues below it, so that line itself does not run. BranchEnd's
      // lines_.size() ends the loop.
      if (out.next == Next::SkipBranch) i = BranchEnd(i);
      if (out.next == Next::Jump) i = jumpTo_;
      // A cancel raised while a command ran ends the run after that command. RunScope clears the
      // flag at the start of the run.
      if (g_run.CancelRequested) {
        TheUi().Message(L"Skript wurde abgebrochen!", kProgramName, MsgIcon::Stop);
        return;
      }
    }
  }

  bool endProgram() const { return endProgram_; }

 private:
  // The line number is one-based, and line is the trimmed script line before replacement.
  void ShowError(size_t i, const std::wstring& text, const std::wstring& line) {
    TheUi().Message(L"Fehler bei Skriptausführung in Zeile " + std::to_wstring(i + 1) + L":\r\n" + text +
                        L"\r\nZeile:\r\n" + line,
                    kProgramName, MsgIcon::Stop);
  }

  // Index of the next "Sonst" or "WennEnde" line after i (the whole line as the
  // command text), or the last line when none follows.
  size_t BranchEnd(size_t i) const {
    // Nesting is not counted; the first Sonst or WennEnde wins. FindScriptCommand reads only the
    // first word of the whole line.
    for (size_t k = i + 1; k < lines_.size(); ++k) {
      const int c = FindScriptCommand(Trim(lines_[k]));
      if (c == kCmdSonst || c == kCmdWennEnde) return k;
    }
    return lines_.size();
  }

  Outcome Execute(int command, const std::vector<std::wstring>& a, size_t i);

  // This is a reference to the caller's lines. RunScript keeps the runner inside the scope where
  // those lines live.
  const std::vector<std::wstring>& lines_;
  bool fromEditor_;
  bool endProgram_ = false;
  size_t jumpTo_ = 0;
};

// Every case returns what the run does next. A command number without a case continues.
Outcome Runner::Execute(int command, const std::vector<std::wstring>& a, size_t i) {
  ScriptState& s = *g_state;
  switch (command) {
    // ---- dialogs and messages ----
    case kCmdBeep:
      TheUi().Beep();
      return Continue();
    // a[1] is the title and defaults to the program name. Cancel ends the run without an error
    // box.
    case kCmdMeldung:
      if (TheUi().Message(a[0], a[1].empty() ? kProgramName : a[1], MsgIcon::Information,
                          MsgButtons::OkCancel) == MsgResult::Cancel)
        return End();
      return Continue();
    case kCmdFrage: {
      const MsgResult r = TheUi().Message(a[0].empty() ? L"Frage:" : a[0], kProgramName, MsgIcon::Question,
                                          MsgButtons::YesNoCancel);
      // Closing or cancelling ends the run. Otherwise the reply stays recorded for the rest of the
      // run.
      if (r != MsgResult::Yes && r != MsgResult::No) return End();
      s.replied = true;
      s.lastReplyYes = r == MsgResult::Yes;
      return Continue();
    }
    case kCmdEingabe:
      s.entered = TheUi().InputBox(a[0].empty() ? L"Eingabe:" : a[0], L"Eingabe:", a[1]);
      // An empty entry ends the run just as a cancel does.
      return s.entered.empty() ? End() : Continue();
    case kCmdEnde:
      if (!a[0].empty()) TheUi().Message(a[0], kProgramName, MsgIcon::Information);
      // Only outside the editor does Ende close the program. RunScript does that after the
      // settings are restored.
      endProgram_ = !fromEditor_;
      return End();
    case kCmdWaehleDatei: {
      FileDialogSpec spec;
      spec.title = a[0];
      spec.initialFile = a[1];
      spec.filter = {{L"Alle Dateien", L"*.*"}};
      s.chosenFile = TheUi().OpenFileDialog(spec);
      return s.chosenFile.empty() ? End() : Continue();
    }
    case kCmdWaehleVerzeichnis:
      s.chosenDirectory = TheUi().BrowseForFolder(a[0]);
      return s.chosenDirectory.empty() ? End() : Continue();
    case kCmdSicherheitsabfrage: {
      // AskDelete may change the backup choice through the reference. Only an accepted dialog
      // stores it for the run, and a refusal ends the run.
      int backup = g_settings.DoBackUp;
      if (!AskDelete(L"Möchten Sie die gewählten Dateien und Einträge wirklich löschen?", backup, a[0],
                     L"&Löschen!"))
        return End();
      g_settings.DoBackUp = backup;
      return Continue();
    }
    case kCmdInfo:
      if (g_scriptHooks.showInfo) g_scriptHooks.showInfo();
      else NotAvailableYet(L"Programminformation");
      return Continue();
    case kCmdWaehleAnwendung:
      if (!g_scriptHooks.selectApplication) {
        NotAvailableYet(L"Anwendungsauswahl");
        return End();
      }
      s.chosenApplication = g_scriptHooks.selectApplication(a[0]);
      return s.chosenApplication.empty() ? End() : Continue();

    // ---- control flow and variables ----
    case kCmdRem:
    case kCmdProtokoll:
    case kCmdWennEnde:
      return Continue();
    case kCmdSprung: {
      // Only lines below the Sprung are searched. The label line "#name" is compared trimmed and
      // without regard to case, so a label above or a missing label fails.
      const std::wstring label = L"#" + a[0];
      for (size_t k = i + 1; k < lines_.size(); ++k)
        if (EqualsNoCase(Trim(lines_[k]), label)) {
          jumpTo_ = k;
          return {Next::Jump, {}};
        }
      return Fail(L"Ungültige Sprungmarke!");
    }
    case kCmdWennJa:
      return s.replied && s.lastReplyYes ? Continue() : Outcome{Next::SkipBranch, {}};
    case kCmdWennNein:
      // WennNein also holds when no Frage has been answered in this run.
      return !(s.replied && s.lastReplyYes) ? Continue() : Outcome{Next::SkipBranch, {}};
    case kCmdWennWahr:
      return EvaluateCondition(a[0]) ? Continue() : Outcome{Next::SkipBranch, {}};
    case kCmdSonst:
      // Reaching Sonst means the true branch has just run, so the else part up to the next Sonst
      // or WennEnde is skipped.
      return {Next::SkipBranch, {}};
    case kCmdZaehler:
      // On overflow ApplyCounter leaves the counter unchanged, and the run ends with the error.
      if (!ApplyCounter(a[0], s.counter)) return Fail(L"Überlauf");
      return Continue();
    case kCmdSetze: {
      // Reserved names are refused. Any other name is stored in lower case, replacing an earlier
      // value; the value may be empty.
      const std::wstring name = Lower(a[0]);
      for (const wchar_t* reserved : kReservedNames)
        if (name == reserved) return Fail(L"Ungültige Variablenzuordnung");
      s.variables[name] = a[1];
      return Continue();
    }
    case kCmdName:
      g_logSession.SessionName = a[0];
      return Continue();
    case kCmdSicherung:
      // Any number is stored. RunScope puts the user's value back at the end of the run.
      g_settings.DoBackUp = static_cast<int>(LeadingInteger(a[0]));
      return Continue();
    case kCmdEinstellungLesen:
      // The value is read from the section "Skript" of the settings file, with a[1] as the default
      // and at most 1024 characters.
      s.settingValue = ReadIniString(g_sys.SettingsFile, L"Skript", a[0], a[1], 1024);
      return Continue();
    case kCmdEinstellungSchreiben:
      if (!WriteIniString(g_sys.SettingsFile, L"Skript", a[0], a[1])) return Fail(SystemErrorText(::GetLastError()));
      return Continue();

    // ---- files and directories ----
    case kCmdKopiereDatei:
      ShellOp(2, a[0], a[1], LeadingInteger(a[2]) != 0 ? 0 : 16, false);
      return Continue();
    case kCmdKopiereVerzeichnis: {
      // Both folders get a trailing backslash. A non-zero result ends the run, with the number as
      // the error text.
      const int r = ShellOp(2, WithBackslash(a[0]), WithBackslash(a[1]), LeadingInteger(a[2]) != 0 ? 0 : 512,
                            false);
      if (r != 0) return Fail(std::to_wstring(r));
      return Continue();
    }
    case kCmdLoescheDatei:
      DelFile(a[0], a[1], false);
      return Continue();
    case kCmdLoescheVerzeichnis:
      DelDir(a[0], false, false);
      return Continue();

    // ---- INI files and the registry ----
    case kCmdLeseIniEintrag:
      // The value is read with at most 200 characters and becomes {eintrag}.
      s.entryValue = ReadIniString(a[0], a[1], a[2], a[3], 200);
      return Continue();
    case kCmdSchreibeIniEintrag:
      if (!WriteIniString(a[0], a[1], a[2], a[3])) return Fail(SystemErrorText(::GetLastError()));
      return Continue();
    case kCmdLoescheIniEintrag:
      // The current value is read into {eintrag} first and handed to DelIniEntry along with the
      // entry to delete.
      s.entryValue = ReadIniString(a[0], a[1], a[2], L"", 200);
      DelIniEntry(a[1], a[2], s.entryValue, false, a[0]);
      return Continue();
    case kCmdLoescheIniAbschnitt:
      DelIniSection(a[0], a[1]);
      return Continue();
    case kCmdLeseRegEintrag:
    case kCmdSchreibeRegEintrag:
    case kCmdLoescheRegEintrag:
    case kCmdLoescheRegSchluessel: {
      HKEY root = nullptr;
      std::wstring subkey;
      // A bad key argument fails the four registry commands before any key is opened.
      if (!ParseRegistryPath(a[0], root, subkey)) return Fail(L"Ungültiger Registryschlüssel");
      if (command == kCmdLeseRegEintrag) {
        s.entryValue = ReadRegValue(root, subkey, a[1], L"");
      } else if (command == kCmdSchreibeRegEintrag) {
        if (!WriteRegValue(root, subkey, a[1], a[2], REG_SZ))
          return Fail(L"Der Registry-Eintrag konnte nicht geschrieben werden");
      } else if (command == kCmdLoescheRegEintrag) {
        // The current value goes into {eintrag} and to DelRegValue before the value is deleted.
        s.entryValue = ReadRegValue(root, subkey, a[1], L"");
        DelRegValue(root, subkey, a[1], s.entryValue, false);
      } else {
        DelRegKey(root, subkey);
      }
      return Continue();
    }

    // ---- programs ----
    case kCmdStarte:
    case kCmdDosBefehl: {
      const bool dos = command == kCmdDosBefehl;
      // Without a style, DOS-Befehl runs hidden (0) and Starte normal (1). DOS-Befehl passes a[0]
      // to the interpreter directly after " /C".
      const int style = a[1].empty() ? (dos ? 0 : 1) : static_cast<int>(LeadingInteger(a[1]));
      const DWORD err = StartProgram(dos ? CommandInterpreter() + L" /C" + a[0] : a[0], style);
      if (err != 0) return Fail(SystemErrorText(err));
      return Continue();
    }
    case kCmdSendeTasten:
      if (g_scriptHooks.sendKeys) g_scriptHooks.sendKeys(a[0]);
      else NotAvailableYet(L"Tastatureingaben senden");
      return Continue();

    // ---- the program's functions ----
    case kCmdDeinstalliereDatei:
    case kCmdDeinstalliereVerzeichnis:
      g_run.TargetPath = a[0];
      // An existing folder is checked before a file. A name that is neither shows a box and clears
      // the target, but the run goes on.
      if (DirExists(a[0])) {
        g_run.TargetIsDirectory = true;
      } else if (FileExists(a[0])) {
        g_run.TargetIsDirectory = false;
      } else {
        TheUi().Message(L"Ungültiger Datei-/Verzeichnisname:\r\n" + a[0], L"Ungültiger Skripteintrag!",
                        MsgIcon::Stop);
        g_run.TargetPath.clear();
        return Continue();
      }
      if (g_scriptHooks.startAppFunction) g_scriptHooks.startAppFunction(0, true);
      else NotAvailableYet(L"Anwendung entfernen");
      return Continue();
    case kCmdErstelleMenue:
    case kCmdLoescheMenue: {
      std::wstring link = a[0];
      // A name without ".lnk", in any case, gets ".Lnk".
      if (!EndsWithNoCase(link, L".lnk")) link += L".Lnk";
      if (command == kCmdLoescheMenue) {
        DelFile(ExpandLinkPath(link), a[1], false);
        return Continue();
      }
      // A new program group is made as the shortcut needs it.
      MakeParentFolders(ExpandLinkPath(link));
      if (!CreateLink(link, a[1], a[2], a[3], a[4])) {
        return Fail(L"Die Verknüpfung " + ExpandLinkPath(link) + L" konnte nicht erstellt werden");
      }
      return Continue();
    }
    case kCmdBelegung:
      if (g_scriptHooks.showDirectoryUsage) g_scriptHooks.showDirectoryUsage(a[0]);
      else NotAvailableYet(L"Verzeichnisbelegung");
      return Continue();
    case kCmdDateiinfo:
      if (g_scriptHooks.showFileInfo) g_scriptHooks.showFileInfo(a[0]);
      else NotAvailableYet(L"Dateiinformation");
      return Continue();
    case kCmdDateitypen:
      g_scriptScan.FileTypes = a[0];
      return Continue();
    case kCmdVerzeichnisse:
      g_scriptScan.Directories = a[0];
      return Continue();
    case kCmdVerzeichnisseNicht:
      g_scriptScan.ExcludedDirectories = a[0];
      return Continue();
    case kCmdVorlage:
      g_scriptScan.Template = a[0];
      return Continue();
    case kCmdSucheDateien:
      RunCleanupFunction(kCleanupUnnecessaryFiles);
      return Continue();
    case kCmdSucheDuplikate:
      RunCleanupFunction(kCleanupDuplicates);
      return Continue();
    case kCmdSystemAufraeumen:
      RunCleanupFunction(kCleanupWindows);
      return Continue();
    case kCmdSucheInRegistry:
      SearchRegistryFor(a[0], 16);
      return Continue();
    case kCmdSucheInStartmenue:
      SearchLinksTo(a[0], DirExists(a[0]));
      return Continue();
    case kCmdWaehleTypen:
    case kCmdWaehleAusschluesse:
      g_run.FunctionState = command == kCmdWaehleTypen ? 3 : 0;
      if (!a[0].empty()) g_run.CurrentFunctionTitle = a[0];
      SelectScanSettings(true);
      return Continue();
    case kCmdMarkiere: {
      // Colour words are found as substrings in any case and may be combined in one call: "grün
      // rot" sets both bits. "alle" adds a further call with -1.
      const std::wstring words = Lower(a[0]);
      MarkEntries(0);
      int colours = 0;
      if (words.find(L"grün") != std::wstring::npos) colours |= kMarkGreen;
      if (words.find(L"gelb") != std::wstring::npos) colours |= kMarkYellow;
      if (words.find(L"rot") != std::wstring::npos) colours |= kMarkRed;
      if (colours) MarkEntries(colours);
      if (words.find(L"alle") != std::wstring::npos) MarkEntries(-1);
      return Continue();
    }
    case kCmdLoescheErgebnisse:
      // The deletion runs only when there are results.
      if (!g_result.empty()) ExecuteResult();
      return Continue();
    case kCmdErgebnisSpeichern:
      SaveResult(a[0]);
      return Continue();
    case kCmdErgebnisLaden:
      LoadResult(a[0]);
      return Continue();
    case kCmdWaehleErgebnisse:
      ShowResultWindow(a[0].empty() ? g_run.CurrentFunctionTitle : a[0]);
      // The result window takes over, so the run ends here.
      return End();
    case kCmdSystemSicherung:
      if (g_scriptHooks.systemBackup) g_scriptHooks.systemBackup(a[0]);
      else NotAvailableYet(L"Systemsicherung");
      return Continue();
    case kCmdWiederherstellen:
      // Without a name the undo window opens. A session that is not found shows a box, but the run
      // continues.
      if (a[0].empty()) {
        g_run.FunctionState = kFunctionUndo;
        if (g_scriptHooks.openUndoWindow) g_scriptHooks.openUndoWindow();
        else NotAvailableYet(L"Wiederherstellung");
      } else if (!UndoNamedSession(a[0])) {
        TheUi().Message(L"Sitzung \"" + a[0] + L"\" nicht gefunden!", L"Wiederherstellung nicht möglich!       ",
                        MsgIcon::Stop);
      }
      return Continue();
  }
  return Continue();
}

// Everything a run changes process-wide, put back at every end of the run.
class RunScope {
 public:
  RunScope() : doBackUp_(g_settings.DoBackUp), noSettingsDialog_(g_settings.NoSettingsDialog) {
    g_run.TargetPath.clear();
    g_run.CancelRequested = false;
    g_run.FunctionState = 0;
    ClearResult();
    g_settings.DoBackUp = 0;
    g_settings.NoSettingsDialog = 0;
    g_scriptScan = ScriptScanSettings{};
    g_scriptScan.ScriptRunning = true;
    g_state = &state_;
    g_running = true;
  }
  ~RunScope() { Restore(); }
  void Restore() {
    if (!g_running) return;
    g_settings.DoBackUp = doBackUp_;
    g_settings.NoSettingsDialog = noSettingsDialog_;
    g_scriptScan.ScriptRunning = false;
    g_scratch = ScriptState{};
    g_state = &g_scratch;
    g_running = false;
  }

 private:
  ScriptState state_;
  int doBackUp_;
  int noSettingsDialog_;
};

}  // namespace

// A call made while a run is active returns without running. Only std::exception is caught, and it
// is shown as one generic box.
void RunScript(const std::vector<std::wstring>& lines, bool fromEditor) {
  if (g_running) return;
  bool endProgram = false;
  {
    RunScope scope;
    Runner runner(lines, fromEditor);
    try {
      runner.Run();
    } catch (const std::exception&) {
      TheUi().Message(L"Fehler bei Skriptausführung: unerwarteter Fehler", kProgramName, MsgIcon::Stop);
    }
    endProgram = runner.endProgram();
    scope.Restore();  // the user's settings are back before the program shuts down
  }
  // The window is closed only after the scope has ended, so the restored settings are in place
  // when the program shuts down.
  if (endProgram) {
    if (g_scriptHooks.closeMainWindow) g_scriptHooks.closeMainWindow();
  }
}

void RunScriptFile(const std::wstring& pathIn, bool fromEditor) {
  std::wstring path = pathIn;
  // The extension check ignores case, so "x.vxp" is used as given.
  if (!EndsWithNoCase(path, L".vxp")) path += L".VXP";
  if (!FileExists(path)) {
    TheUi().Message(L"Ungültiger Skriptname:\r\n" + path, kProgramName, MsgIcon::Stop);
    return;
  }
  HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // If the file exists but cannot be opened, the call returns without a box.
  if (h == INVALID_HANDLE_VALUE) return;
  std::string bytes;
  char buf[65536];
  DWORD got = 0;
  // The first kMaxScriptLines lines are all that is read; a line can be long, so
  // the whole file is read (a script is small text) and cut by lines.
  while (::ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0) bytes.append(buf, got);
  ::CloseHandle(h);
  RunScript(ReadScriptLines(bytes), fromEditor);
}

bool ScriptIsRunning() { return g_running; }

// During a run these touch that run's variables. Outside a run they touch g_scratch, which the end
// of the next run wipes.
void SetScriptVariable(std::wstring_view name, std::wstring_view value) {
  g_state->variables[Lower(name)] = std::wstring(value);
}

std::wstring GetScriptVariable(std::wstring_view name) {
  auto it = g_state->variables.find(Lower(name));
  return it == g_state->variables.end() ? std::wstring() : it->second;
}

// Lines are read in order without following jumps or conditions. The last Sicherung or
// Sicherheitsabfrage decides whether a backup is on. The first of the five delete commands reached
// while it is off gives true; the INI and registry value deletions are not counted.
bool ScriptDeletesWithoutBackup(const std::vector<std::wstring>& lines) {
  bool backup = false;
  for (const std::wstring& line : lines) {
    if (IsScriptComment(line)) continue;
    std::wstring word, args;
    SplitScriptLine(line, word, args);
    switch (FindScriptCommand(word)) {
      case kCmdSicherung:
        backup = LeadingInteger(args) != 0;
        break;
      case kCmdSicherheitsabfrage:
        backup = true;  // the user sees the backup check box before anything goes
        break;
      case kCmdLoescheDatei:
      case kCmdLoescheVerzeichnis:
      case kCmdLoescheErgebnisse:
      case kCmdLoescheRegSchluessel:
      case kCmdLoescheMenue:
        if (!backup) return true;
        break;
      default:
        break;
    }
  }
  return false;
}

}  // namespace vx
