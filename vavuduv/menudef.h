#pragma once
// The menu definition file Vavuduv.DEF in the program directory: Windows-1252
// text, one item a line, CR LF (a lone LF is accepted too).
//
//   ; comment               empty lines and lines starting with ";" are skipped
//   =ZeigeIcons             keyword: the rest of the line, trimmed, compared in
//   =WindowsEnde              upper case; unknown keywords are ignored.
//   =Desktop                  "=WindowsEnde" holds to the end of the file: every
//   =LeftMenu                 following non-keyword line is a shutdown command
//   !Caption,command        menu entry: caption before the first ",", command
//   -                         after it (both trimmed); "-" is a separator, a
//   Caption,(command          leading "!" the standard entry (the last one
//                             counts), a command starting with "(" is disabled
//
// Two readers share the line rules: the menu (what the tray menu shows) and the
// settings dialog's lists (which keep a shutdown line whole and the "!" in the
// caption). The writer is the dialog's; it writes only what both read back.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vv {

inline constexpr wchar_t kMenuFileName[] = L"Vavuduv.DEF";

struct MenuEntry {
  std::wstring caption;
  std::wstring command;
  bool separator = false;
  bool disabled = false;
};

struct MenuDefinition {
  std::vector<MenuEntry> entries;
  int standard = -1;  // index into entries, -1 = none
  bool icons = false;
  bool desktop = false;
  bool leftMenu = false;
  std::vector<std::wstring> shutdown;  // text before the first "," of each line
};

MenuDefinition ParseMenuDefinition(std::wstring_view text);

// The settings dialog's view of the file. A menu line is caption + tab + command
// with the "!" of the standard entry kept in the caption.
struct MenuSettings {
  std::vector<std::wstring> menuLines;
  std::vector<std::wstring> shutdownLines;
  bool icons = false;
  bool desktop = false;
  bool leftMenu = false;
};

MenuSettings ParseMenuSettings(std::wstring_view text);
// The file text in the dialog's order, CR LF after every line.
std::wstring FormatMenuSettings(const MenuSettings& s);

// Why a caption or a shutdown command would not read back as written (a comma in
// a caption, a leading ";" or "="); empty when it is fine.
std::wstring MenuCaptionProblem(std::wstring_view caption);
std::wstring ShutdownLineProblem(std::wstring_view line);

// Splits a text into lines at CR LF or LF; a last line without an ending counts.
std::vector<std::wstring_view> SplitLines(std::wstring_view text);

// Reads one of the program's 8-bit files as text (every byte decodes); empty
// optional when it does not exist or cannot be read.
std::optional<std::wstring> ReadTextFile(const std::wstring& path);
// Encodes to Windows-1252 and replaces the file. A character 1252 lacks is not
// written: the German reason is returned and the file stays as it was; so it is
// when the file cannot be written. Empty on success.
std::wstring WriteTextFile(const std::wstring& path, std::wstring_view text);

}  // namespace vv
