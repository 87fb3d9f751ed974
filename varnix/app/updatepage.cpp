/*
 * Brings the file dates on the local news page up to date, then shows the start page.
 * OpenUpdatePage first checks that both pages exist. It reads Aktuell.htm as raw bytes and passes
 * it to RewriteUpdatePage with a lookup that asks FileDateTimeText about each listed name in the
 * program directory. The page is written back only when it changed, and Varnix.htm is then handed
 * to the UI.
 */
#include "varnix/app/updatepage.h"

#include <windows.h>

#include "common/filebytes.h"
#include "common/win1252.h"
#include "varnix/shell/fsquery.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/paths.h"
#include "varnix/shell/ui.h"

namespace vx {
namespace {

// Kept lower case, as FindNoCase lowers only the page bytes, never the needle.
constexpr std::string_view kMarker = "datei \"";

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

size_t FindNoCase(std::string_view text, std::string_view lowerNeedle, size_t from) {
  if (lowerNeedle.size() > text.size()) return std::string_view::npos;
  for (size_t i = from; i + lowerNeedle.size() <= text.size(); ++i) {
    size_t k = 0;
    while (k < lowerNeedle.size() && AsciiLower(text[i + k]) == lowerNeedle[k]) ++k;
    if (k == lowerNeedle.size()) return i;
  }
  return std::string_view::npos;
}

}  // namespace

std::string RewriteUpdatePage(std::string_view page, const FileDateLookup& lookup) {
  std::string out(page);
  size_t pos = 0;
  while ((pos = FindNoCase(out, kMarker, pos)) != std::string::npos) {
    const size_t nameStart = pos + kMarker.size();
    const size_t nameEnd = out.find_first_of("\"\r\n", nameStart);
    // Moving past the marker first keeps a skipped reference from being found again.
    pos = nameStart;
    if (nameEnd == std::string::npos || out[nameEnd] != '"') continue;  // no closing quote on the line
    const std::wstring name = DecodeCp1252(std::string_view(out).substr(nameStart, nameEnd - nameStart));
    const size_t colon = out.find(':', nameEnd + 1);
    // Without a later colon, no further reference can be rewritten either.
    if (colon == std::string::npos) break;
    const size_t lt = out.find('<', colon + 1);
    if (lt == std::string::npos) break;
    const std::optional<std::wstring> when = lookup(name);
    const std::optional<std::string> text = EncodeCp1252(L" " + (when ? *when : L"** Fehlt **"));
    if (!text) continue;
    // For "Datei \"A\": alt<" the colon is at 9 and the "<" at 14, so the four bytes " alt" give
    // way to the blank and the date.
    out.replace(colon + 1, lt - colon - 1, *text);
    // Searching resumes after the inserted text, which is not looked at again.
    pos = colon + 1 + text->size();
  }
  return out;
}

std::optional<std::wstring> FileDateTimeText(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA fa;
  if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &fa) ||
      (fa.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return std::nullopt;
  FILETIME local;
  SYSTEMTIME st;
  if (!::FileTimeToLocalFileTime(&fa.ftLastWriteTime, &local) || !::FileTimeToSystemTime(&local, &st))
    return std::nullopt;
  // Starting empty leaves a part empty if its format call fails.
  wchar_t d[64] = L"", t[64] = L"";
  ::GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, d, 64, nullptr);
  ::GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, &st, nullptr, t, 64);
  return std::wstring(d) + L" " + t;
}

void OpenUpdatePage() {
  const std::wstring start = JoinPath(g_sys.ProgramDir, L"Varnix.htm");
  const std::wstring news = JoinPath(g_sys.ProgramDir, L"Aktuell.htm");
  if (!FileExists(start) || !FileExists(news)) {
    TheUi().Message(L"Die HTML-Seiten sind nicht vorhanden!\r\nBitte installieren Sie das Programm neu!",
                    L"HTML-Datei fehlt!", MsgIcon::Stop);
    return;
  }
  // An unreadable news page is left alone; the start page is still opened.
  if (const std::optional<std::string> page = ReadBytes(news)) {
    const std::string updated = RewriteUpdatePage(*page, [](const std::wstring& name) {
      return FileDateTimeText(JoinPath(g_sys.ProgramDir, name));
    });
    // A page that cannot be written (read-only medium) is shown as it stands.
    if (updated != *page) OverwriteBytes(news, updated);
  }
  if (!TheUi().OpenDocument(start)) {
    TheUi().Message(L"Die HTML-Seite konnte nicht angezeigt werden!\r\n"
                    L"Bitte installieren Sie zuerst einen Internet-Browser!",
                    L"Kein Browser!", MsgIcon::Stop);
  }
}

}  // namespace vx
