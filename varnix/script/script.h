#pragma once
// Varnix scripts (".VXP"): Windows-1252 text, one command per line.
//
// File: at most the first kMaxScriptLines lines are read, each trimmed of
// leading and trailing blanks (tabs stay). Empty lines and lines beginning with
// ";", "'" or "#" are comments; "#name" is also a jump label. Any other line is
// a command word, then (after the first tab or blank) the argument text.
//
// Preparing a line before it runs:
//   1. one placeholder: the first "}" and the nearest "{" before it; the name
//      between them ("{datum}", a variable name, ...) is replaced with braces;
//      any later braces stay as written;
//   2. tabs become blanks, the text is trimmed, then "^M" becomes CR LF, "^T" a
//      tab and "^B" a blank (any case);
//   3. the text is split at commas outside double quotes into at most
//      kMaxScriptArguments arguments (a further comma warns "Zu viele Parameter"
//      and the rest stays in the last one); each is trimmed and loses one pair
//      of surrounding double quotes.
// Control flow: labels with forward jumps only ("Sprung"), branches that do not
// nest ("WennJa"/"WennNein"/"WennWahr" ... "Sonst" ... "WennEnde"), a 32-bit
// counter and named text variables. Every run starts from a fresh state.
//
// Everything is logic: messages and questions go through TheUi(); what needs a
// window of a higher layer goes through g_scriptHooks, which the program fills
// at start-up (a hook left unset reports that the function is missing).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

inline constexpr size_t kMaxScriptLines = 999;
inline constexpr size_t kMaxScriptArguments = 11;

// ---- command table ------------------------------------------------------------

// Numbers of the commands the engine treats specially; the table itself is in
// script.cpp (0 .. kScriptCommandCount - 1, number 14 unused).
inline constexpr int kScriptCommandCount = 64;
enum ScriptCommand : int {
  kCmdBeep = 0, kCmdBelegung, kCmdDateiinfo, kCmdDateitypen, kCmdDeinstalliereDatei,
  kCmdDeinstalliereVerzeichnis, kCmdEingabe, kCmdEinstellungLesen, kCmdEinstellungSchreiben,
  kCmdEnde, kCmdErgebnisLaden, kCmdErgebnisSpeichern, kCmdFrage, kCmdInfo, kCmdUnused14,
  kCmdKopiereDatei, kCmdKopiereVerzeichnis, kCmdLeseIniEintrag, kCmdLeseRegEintrag,
  kCmdLoescheDatei, kCmdLoescheErgebnisse, kCmdLoescheVerzeichnis, kCmdMarkiere, kCmdMeldung,
  kCmdName, kCmdRem, kCmdSchreibeIniEintrag, kCmdSchreibeRegEintrag, kCmdSicherheitsabfrage,
  kCmdSonst, kCmdStarte, kCmdSucheDateien, kCmdSucheDuplikate, kCmdSucheInRegistry,
  kCmdSucheInStartmenue, kCmdSystemAufraeumen, kCmdVerzeichnisse, kCmdVerzeichnisseNicht,
  kCmdVorlage, kCmdWaehleAnwendung, kCmdWaehleDatei, kCmdWaehleErgebnisse, kCmdWaehleVerzeichnis,
  kCmdWennEnde, kCmdWennJa, kCmdWennNein, kCmdWennWahr, kCmdZaehler, kCmdSicherung,
  kCmdProtokoll, kCmdLoescheIniEintrag, kCmdLoescheRegEintrag, kCmdLoescheIniAbschnitt,
  kCmdLoescheRegSchluessel, kCmdErstelleMenue, kCmdLoescheMenue, kCmdSprung, kCmdWaehleTypen,
  kCmdWaehleAusschluesse, kCmdSetze, kCmdDosBefehl, kCmdSystemSicherung, kCmdSendeTasten,
  kCmdWiederherstellen,
};

struct ScriptCommandEntry {
  std::wstring name;    // empty for the unused number 14
  std::wstring syntax;  // what the editor shows after the name; may be empty
};
// Name and syntax text of a command number; both empty outside the table.
ScriptCommandEntry ScriptCommandInfo(int number);
// The text lower-cased, cut before its first ":" and then before its first
// blank, compared with the table's names without regard to case. -1 when none.
int FindScriptCommand(std::wstring_view text);

// ---- preparing a line -----------------------------------------------------------

// Is the (trimmed) line a comment or empty?
bool IsScriptComment(std::wstring_view line);
// Command word and argument text (trimmed), split at the first tab or blank.
void SplitScriptLine(std::wstring_view line, std::wstring& word, std::wstring& arguments);
// Step 1: the position of the one placeholder of the text ("{" index and the
// index of its "}"); false when there is none.
bool FindPlaceholder(std::wstring_view text, size_t& open, size_t& close);
// Step 2.
std::wstring ApplySpecialSequences(std::wstring_view text);
// Step 3. tooMany is set when a further comma was found.
std::vector<std::wstring> SplitScriptArguments(std::wstring_view text, bool& tooMany);

// Lines of a script file's bytes (Windows-1252): at most kMaxScriptLines, each
// trimmed of blanks. Lines end at CR LF; a lone CR or LF ends one too.
std::vector<std::wstring> ReadScriptLines(std::string_view bytes);

// ---- conditions, counter --------------------------------------------------------

// "WennWahr": "<left><op><right>" with op one of = < > <> <= >= and "#" (either
// side matches the other as a wildcard pattern). Two decimal numbers compare by
// value ("10" > "9"), other texts ignoring case in the user's collating order;
// the first operator character outside double quotes counts. False without an
// operator.
bool EvaluateCondition(std::wstring_view text);
// Wildcard pattern: "?" one character, "*" any run, "#" one digit, "[abc]",
// "[a-z]" one of the set, "[!...]" one not in it. Case-sensitive: callers lower
// both sides first.
bool MatchesLikePattern(std::wstring_view text, std::wstring_view pattern);
// "Zähler": "=n", "+n", "-n" applied to counter; n is the leading decimal number
// of the rest (0 when none), rounded half to even. False on overflow of the
// 32-bit counter (the counter is then unchanged); other texts change nothing.
bool ApplyCounter(std::wstring_view argument, int& counter);

// ---- running ----------------------------------------------------------------------

// What a script needs from windows above this layer. The program fills them at
// start-up; tests put recorders in. An unset hook tells the user that the
// function is not available.
struct ScriptHooks {
  std::function<void()> showInfo;                                      // "Info"
  std::function<std::wstring(const std::wstring& caption)> selectApplication;  // "" = cancelled
  std::function<void(const std::wstring& argument)> showDirectoryUsage;  // "Belegung", modal
  std::function<void(const std::wstring& path)> showFileInfo;           // "Dateiinfo"
  std::function<void(int function, bool withoutAsking)> startAppFunction;  // removal of TargetPath
  std::function<void()> openUndoWindow;  // "Wiederherstellen" without a name; returns when closed
  // "SystemSicherung": makes the system backup with the script's text.
  std::function<void(const std::wstring& text)> systemBackup;
  std::function<void(const std::wstring& keys)> sendKeys;  // "SendeTasten"
  // "Ende" of a script not started from the editor: closes the main window,
  // which ends the program through the normal shutdown.
  std::function<void()> closeMainWindow;
};
extern ScriptHooks g_scriptHooks;

// Runs a script file (".VXP" appended unless the name ends in it). A missing file
// is reported ("Ungültiger Skriptname:"); one that cannot be read is not.
void RunScriptFile(const std::wstring& path, bool fromEditor);
// Runs lines (first line is line 1). fromEditor decides what "Ende" does: end
// the script only, or (false) end the program as well. A run started while one
// is running is refused (returns at once).
void RunScript(const std::vector<std::wstring>& lines, bool fromEditor);
bool ScriptIsRunning();

// The variables of the current run (names ignore case). Outside a run they act
// on a scratch state that the next run replaces.
void SetScriptVariable(std::wstring_view name, std::wstring_view value);
std::wstring GetScriptVariable(std::wstring_view name);

// Does the script delete something (files, directories, results, INI and
// registry entries, menus) without switching backup copies on first
// ("Sicherung" with a non-zero value or "Sicherheitsabfrage")? The editor shows
// a note for such a script before running it.
bool ScriptDeletesWithoutBackup(const std::vector<std::wstring>& lines);

}  // namespace vx
