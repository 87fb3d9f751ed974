/*
 * Turns the text of a menu entry into a command kind and argument, and builds the strings the
 * commands need. ParseCommand classifies the text. ExitQuestion and ScreenSaverTarget interpret
 * the argument of the shutdown and screen-saver commands. CommandHelp gives the settings dialog
 * its explanation for a command. ScriptCommandLine, through QuoteIfBlank, starts Varnix on a
 * script.
 */
#include "vavuduv/commands.h"

#include "common/text.h"

namespace vv {

Command ParseCommand(std::wstring_view command) {
  Command c;
  // Text without a leading "#" stays a File with an empty argument.
  if (command.empty() || command.front() != L'#') return c;
  const size_t blank = command.find(L' ');
  // With no blank, substr(0, npos) takes the whole text as the word. "#StarteSkript   X " gives
  // word "#STARTESKRIPT" and argument "X".
  const std::wstring word = vx::Upper(command.substr(0, blank));
  if (blank != std::wstring_view::npos) c.argument = vx::Trim(command.substr(blank + 1));
  static const struct {
    const wchar_t* word;
    CommandKind kind;
  } kWords[] = {
      {L"#ABOUT", CommandKind::About},
      {L"#ENDE", CommandKind::Ende},
      {L"#SETUP", CommandKind::Setup},
      {L"#STARTESKRIPT", CommandKind::StarteSkript},
      {L"#WINDOWSENDE", CommandKind::WindowsEnde},
      {L"#WINDOWSNEUSTART", CommandKind::WindowsNeustart},
      {L"#BILDSCHIRMSCHONER", CommandKind::Bildschirmschoner},
      {L"#BILDSCHIRMSCHONERANAUS", CommandKind::BildschirmschonerAnAus},
      {L"#TERMINE", CommandKind::Termine},
      {L"#TERMINNEU", CommandKind::TerminNeu},
      {L"#BEEP", CommandKind::Beep},
      {L"#EDIT", CommandKind::Edit},
  };
  // The table words all differ, so at most one can match. Any other "#" word, such as
  // "#GIBTSNICHT", stays Unknown.
  c.kind = CommandKind::Unknown;
  for (const auto& w : kWords)
    if (word == w.word) c.kind = w.kind;
  return c;
}

std::optional<std::wstring> ExitQuestion(std::wstring_view argument) {
  if (argument.empty()) return std::nullopt;
  if (argument == L"?") return std::wstring(L"Windows beenden?");
  return std::wstring(argument);
}

bool ScreenSaverTarget(std::wstring_view argument, bool current) {
  if (argument.empty()) return !current;
  // LeadingInteger of "1" is 1 (on) and of "0" is 0 (off).
  return vx::LeadingInteger(argument) != 0;
}

std::wstring CommandHelp(std::wstring_view text) {
  static const struct {
    const wchar_t* command;
    const wchar_t* help;
  } kHelp[] = {
      {L"#about", L"Zeigt die Programminfo an"},
      {L"#ende", L"Beendet das Programm und entfernt das Icon"},
      {L"#setup", L"Blendet diesen Einstellungsdialog ein"},
      {L"#starteskript", L"Startet das angegebene Varnix-Skript"},
      {L"#windowsende",
       L"Beendet Windows, wahlweise mit angegebener Sicherheitsabfrage (\"?\"=Standardfrage)"},
      {L"#windowsneustart",
       L"Startet Windows neu, wahlweise mit angegebener Sicherheitsabfrage (\"?\"=Standardfrage)"},
      {L"#bildschirmschoner", L"Startet den Bildschirmschoner"},
      {L"#bildschirmschoneranaus",
       L"Aktiviert (1) bzw. deaktiviert (0) den Bildschirmschoner direkt bzw. schaltet um"},
  };
  // Only the nine listed commands have their own text, matched exactly in lower case. "#Termine",
  // files and anything with an argument get the generic line.
  const std::wstring lower = vx::Lower(text);
  const wchar_t* help = L"Führt den angegebenen Befehl aus";
  for (const auto& h : kHelp)
    if (lower == h.command) help = h.help;
  return L"Befehl \"" + std::wstring(text) + L"\"\r\n" + help;
}

std::wstring QuoteIfBlank(const std::wstring& path) {
  return path.find(L' ') == std::wstring::npos ? path : L"\"" + path + L"\"";
}

// The script name follows "/S" with no blank. For example, "C:\VARNIX" and "X" give
// "C:\VARNIX\Varnix.Exe /SX", and a directory with a blank is quoted as a whole.
std::wstring ScriptCommandLine(const std::wstring& programDir, std::wstring_view script) {
  return QuoteIfBlank(programDir + L"\\Varnix.Exe") + L" /S" + std::wstring(script);
}

}  // namespace vv
