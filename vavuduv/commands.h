#pragma once
// Menu commands. A command not starting with "#" is a file opened through the
// shell (the whole text is the file). A "#" command is the word up to the first
// blank, compared in upper case, and an optional argument after it (trimmed).
#include <optional>
#include <string>
#include <string_view>

namespace vv {

enum class CommandKind {
  File,  // not a "#" command
  About, Ende, Setup, StarteSkript, WindowsEnde, WindowsNeustart, Bildschirmschoner,
  BildschirmschonerAnAus, Termine, TerminNeu, Beep, Edit,
  Unknown,  // any other "#" word: does nothing
};

struct Command {
  CommandKind kind = CommandKind::File;
  std::wstring argument;
};

Command ParseCommand(std::wstring_view command);

// #WINDOWSENDE / #WINDOWSNEUSTART: the question to ask first, none without an
// argument ("?" asks the standard question "Windows beenden?").
std::optional<std::wstring> ExitQuestion(std::wstring_view argument);
// #BILDSCHIRMSCHONERANAUS: without an argument the current state is inverted,
// otherwise the argument's leading number decides (non-zero = on).
bool ScreenSaverTarget(std::wstring_view argument, bool current);

// The help text the settings dialog shows for the text in its command box.
std::wstring CommandHelp(std::wstring_view text);

// Command line of Varnix for a script run: "<dir>\Varnix.Exe" /S<script>.
std::wstring ScriptCommandLine(const std::wstring& programDir, std::wstring_view script);
std::wstring QuoteIfBlank(const std::wstring& path);

}  // namespace vv
