/*
 * Reads and writes the tray menu's definition text. SplitLines cuts the text into lines, and
 * WalkLines sorts each line and hands keywords and item lines to two callbacks. Each parser builds
 * its own result from the same walk: ParseMenuDefinition builds the runtime menu model and
 * ParseMenuSettings builds the dialog's editable lists. FormatMenuSettings turns those lists back
 * into text, and the problem checks refuse input that would read back differently. File access
 * converts between Windows-1252 bytes and wide text, and writing goes through a temporary file.
 */
#include "vavuduv/menudef.h"

#include <windows.h>

#include "common/filebytes.h"
#include "common/text.h"
#include "common/unique.h"
#include "common/win1252.h"

namespace vv {
namespace {

enum class LineKind { Comment, Keyword, Item };

// Only the first character decides the kind, so an indented ";" or "=" line is an item, and a line
// of only blanks is an item with an empty caption.
LineKind KindOf(std::wstring_view line) {
  if (line.empty() || line.front() == L';') return LineKind::Comment;
  return line.front() == L'=' ? LineKind::Keyword : LineKind::Item;
}

// Drops the leading "=" before trimming, so "= desktop " yields "DESKTOP".
std::wstring Keyword(std::wstring_view line) { return vx::Upper(vx::Trim(line.substr(1))); }

// Caption and command of an item line, split at the first ",", both trimmed.
std::pair<std::wstring, std::wstring> SplitItem(std::wstring_view line) {
  // Only the first comma splits, so "A,b,c" gives caption "A" and command "b,c"; without a comma
  // the command is empty.
  const size_t comma = line.find(L',');
  if (comma == std::wstring_view::npos) return {vx::Trim(line), L""};
  return {vx::Trim(line.substr(0, comma)), vx::Trim(line.substr(comma + 1))};
}

// Runs `keyword` for keyword lines and `item` for the other lines, with the flag
// telling whether "=WindowsEnde" came before.
template <class OnKeyword, class OnItem>
void WalkLines(std::wstring_view text, OnKeyword keyword, OnItem item) {
  // Once set, the flag stays on for the rest of the text; later keywords still reach the keyword
  // callback but never clear it.
  bool shutdown = false;
  for (std::wstring_view line : SplitLines(text)) {
    switch (KindOf(line)) {
      case LineKind::Comment:
        break;
      case LineKind::Keyword: {
        const std::wstring k = Keyword(line);
        if (k == L"WINDOWSENDE") shutdown = true;
        keyword(k);
        break;
      }
      case LineKind::Item:
        item(line, shutdown);
        break;
    }
  }
}

// Works for both MenuDefinition and MenuSettings because it only touches their three shared flag
// fields; any other keyword, including the shutdown marker, is ignored here.
template <class Settings>
auto KeywordSetter(Settings& s) {
  return [&s](const std::wstring& k) {
    if (k == L"ZEIGEICONS") s.icons = true;
    else if (k == L"DESKTOP") s.desktop = true;
    else if (k == L"LEFTMENU") s.leftMenu = true;
  };
}

}  // namespace

// The loop stops once start passes the end, so a trailing newline adds no empty last line, while
// "a\n\nb" yields three lines with an empty middle one; one CR before each LF is stripped.
std::vector<std::wstring_view> SplitLines(std::wstring_view text) {
  std::vector<std::wstring_view> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(L'\n', start);
    if (end == std::wstring_view::npos) end = text.size();
    std::wstring_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == L'\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

MenuDefinition ParseMenuDefinition(std::wstring_view text) {
  MenuDefinition d;
  WalkLines(text, KeywordSetter(d), [&d](std::wstring_view line, bool shutdown) {
    auto [caption, command] = SplitItem(line);
    // A shutdown item keeps only its caption part; anything after its first comma is dropped.
    if (shutdown) {
      d.shutdown.push_back(caption);
      return;
    }
    MenuEntry e;
    if (!caption.empty() && caption.front() == L'!') {
      caption.erase(0, 1);
      // The index is taken before push_back, so it equals the position this entry gets; a later
      // "!" line overwrites it.
      d.standard = static_cast<int>(d.entries.size());
    }
    e.separator = caption == L"-";
    e.disabled = !command.empty() && command.front() == L'(';
    e.caption = std::move(caption);
    e.command = std::move(command);
    d.entries.push_back(std::move(e));
  });
  return d;
}

MenuSettings ParseMenuSettings(std::wstring_view text) {
  MenuSettings s;
  WalkLines(text, KeywordSetter(s), [&s](std::wstring_view line, bool shutdown) {
    if (shutdown) {
      // Shutdown lines are kept untrimmed and unsplit, while a menu line is split and rejoined
      // with a tab, e.g. " A , b " becomes "A\tb".
      s.shutdownLines.emplace_back(line);
      return;
    }
    auto [caption, command] = SplitItem(line);
    s.menuLines.push_back(caption + L"\t" + command);
  });
  return s;
}

std::wstring FormatMenuSettings(const MenuSettings& s) {
  std::wstring out;
  auto line = [&out](std::wstring_view l) {
    out += l;
    out += L"\r\n";
  };
  // Keywords are written in a fixed order whatever the input order was; the shutdown block follows
  // the menu lines because every item after its marker reads back as a shutdown line.
  if (s.icons) line(L"=ZeigeIcons");
  for (const auto& m : s.menuLines) {
    const size_t tab = m.find(L'\t');
    // A line without a tab still gets a comma, so it reads back as a caption with an empty
    // command; "A\tb" becomes "A,b".
    line(tab == std::wstring::npos ? m + L"," : m.substr(0, tab) + L"," + m.substr(tab + 1));
  }
  if (!s.shutdownLines.empty()) {
    line(L"=WindowsEnde");
    for (const auto& l : s.shutdownLines) line(l);
  }
  if (s.desktop) line(L"=Desktop");
  if (s.leftMenu) line(L"=LeftMenu");
  return out;
}

std::wstring MenuCaptionProblem(std::wstring_view caption) {
  // The comma test runs on the untrimmed caption, since SplitItem would cut at any comma.
  if (caption.find(L',') != std::wstring_view::npos)
    return L"Der Menüeintrag darf kein Komma enthalten.";
  const std::wstring t = vx::Trim(caption);
  // Tested after trimming, so a caption such as " ;x" is refused as well.
  if (!t.empty() && (t.front() == L';' || t.front() == L'='))
    return L"Der Menüeintrag darf nicht mit \";\" oder \"=\" beginnen.";
  return {};
}

std::wstring ShutdownLineProblem(std::wstring_view line) {
  const std::wstring t = vx::Trim(line);
  if (!t.empty() && (t.front() == L';' || t.front() == L'='))
    return L"Die Anweisung darf nicht mit \";\" oder \"=\" beginnen.";
  return {};
}

std::optional<std::wstring> ReadTextFile(const std::wstring& path) {
  std::optional<std::string> bytes = vx::ReadBytes(path);
  if (!bytes) return std::nullopt;
  return vx::DecodeCp1252(*bytes);
}

std::wstring WriteTextFile(const std::wstring& path, std::wstring_view text) {
  size_t bad = 0;
  std::optional<std::string> bytes = vx::EncodeCp1252(text, &bad);
  // The file name for messages is the part after the last backslash; with no backslash, npos + 1
  // wraps to 0 and the whole path is used.
  const std::wstring name = path.substr(path.find_last_of(L'\\') + 1);
  if (!bytes) {
    size_t line = 1;
    for (size_t i = 0; i < bad; ++i)
      if (text[i] == L'\n') ++line;
    return L"Das Zeichen \"" + std::wstring(1, text[bad]) + L"\" in Zeile " + std::to_wstring(line) +
           L" lässt sich in " + name +
           L" nicht speichern (nur Zeichen des Windows-Zeichensatzes sind möglich).";
  }
  // Written beside the file first, so that a failed write leaves the old file.
  const std::wstring temp = path + L".$$$";
  bool ok = false;
  {
    // CREATE_ALWAYS truncates any leftover temporary file, and share mode 0 keeps other openers
    // out; the handle closes at the end of the block, before the rename.
    vx::UniqueFile f(::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    // A short write counts as failure, just like a failed open or WriteFile.
    ok = f && ::WriteFile(f.Get(), bytes->data(), static_cast<DWORD>(bytes->size()), &written,
                          nullptr) &&
         written == bytes->size();
  }
  // The target is made writable and deleted first because MoveFileW does not replace an existing
  // file.
  if (ok) {
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    ::DeleteFileW(path.c_str());
    ok = ::MoveFileW(temp.c_str(), path.c_str()) != FALSE;
  }
  if (!ok) {
    ::DeleteFileW(temp.c_str());
    return name + L" konnte nicht geschrieben werden.";
  }
  return {};
}

}  // namespace vv
