/*
 * Builds the print-out of the log window's tree. ItemsToPrint picks the tree items and attaches
 * each record's detail lines. From there, either PrintFileLines and WritePrintFile produce a
 * Windows-1252 text file, or LayoutPrintout places every text run on numbered pages. PrintTitle
 * supplies the heading that both paths start with. File errors reach the user through
 * ReportFileError, which appends the system's message text for the error code.
 */
#include "varnix/log/logprint.h"

#include <windows.h>

#include <algorithm>

#include "common/text.h"
#include "common/unique.h"
#include "common/win1252.h"
#include "varnix/shell/ui.h"

namespace vx {

namespace {

// Splits only at CR LF pairs. Text without one gives a single element, and a trailing CR LF gives
// a final empty line.
std::vector<std::wstring> SplitLines(const std::wstring& text) {
  std::vector<std::wstring> out;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(L"\r\n", start);
    out.push_back(text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
    if (end == std::wstring::npos) break;
    start = end + 2;
  }
  return out;
}

// The system allocates the message buffer, which must be released with LocalFree. An unknown code
// or an empty message falls back to "Fehler <code>".
std::wstring ErrorText(DWORD code) {
  wchar_t* buf = nullptr;
  const DWORD n = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
  std::wstring text = n && buf ? TrimWhite(std::wstring(buf, n)) : std::wstring();
  if (buf) ::LocalFree(buf);
  return text.empty() ? L"Fehler " + std::to_wstring(code) : text;
}

void ReportFileError(const wchar_t* what, DWORD code) {
  TheUi().Message(std::wstring(what) + L"\r\n" + ErrorText(code), L"Fehler", MsgIcon::Stop);
}

// Level 0 sits at the margin and level 1 is one indent in. Every deeper level stops at two indents
// (100 with an indent of 50).
int IndentOf(int level) { return level <= 0 ? 0 : level == 1 ? kPrintIndent : 2 * kPrintIndent; }

}  // namespace

std::vector<PrintedItem> ItemsToPrint(const LogTree& tree, const std::vector<std::wstring>& lines,
                                      int functionState, bool selectionOnly, size_t selected) {
  size_t first = 0, end = tree.size();
  // A selection outside the tree is ignored and everything prints. Otherwise the range runs from
  // the selected item through every following item above level 0 and ends before the next
  // top-level item. Selecting a level-2 item therefore also takes later items of its parents up to
  // that point.
  if (selectionOnly && selected < tree.size()) {
    first = selected;
    end = first + 1;
    while (end < tree.size() && tree[end].level > 0) ++end;
  }
  std::vector<PrintedItem> items;
  for (size_t i = first; i < end; ++i) {
    const LogTreeItem& t = tree[i];
    PrintedItem p;
    p.level = t.level;
    p.record = !t.group;
    p.text = t.text;
    // Groups carry no detail. A record whose line index lies outside lines, or points at an empty
    // line, gets none either.
    if (p.record && t.line < lines.size() && !lines[t.line].empty())
      p.detail = SplitLines(ItemText(lines[t.line], functionState).detail);
    items.push_back(std::move(p));
  }
  return items;
}

std::wstring PrintTitle() {
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  // The buffer starts empty so the title still forms if the date cannot be formatted.
  wchar_t buf[120] = L"";
  ::GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_LONGDATE, &now, nullptr, buf, 120, nullptr);
  return std::wstring(L"Varnix-Protokoll, ") + buf;
}

std::vector<std::wstring> PrintFileLines(std::wstring_view title,
                                         const std::vector<PrintedItem>& items) {
  std::vector<std::wstring> out{std::wstring(title)};
  for (const PrintedItem& item : items) {
    // An empty line goes before every top-level item, including the first, which separates it from
    // the title.
    if (item.level == 0) out.emplace_back();
    out.push_back(item.text);
    out.insert(out.end(), item.detail.begin(), item.detail.end());
  }
  return out;
}

bool WritePrintFile(const std::wstring& path, const std::vector<std::wstring>& lines) {
  std::wstring text;
  for (const std::wstring& line : lines) text += line + L"\r\n";
  // Checked before the file is touched: a text that 1252 cannot hold is not
  // written with replacement characters, and an existing file stays as it is.
  const auto bytes = EncodeCp1252(text);
  if (!bytes) {
    ReportFileError(L"Fehler beim Schreiben der Datei:", ERROR_NO_UNICODE_TRANSLATION);
    return false;
  }
  UniqueFile file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) {
    ReportFileError(L"Fehler beim Öffnen der Datei:", ::GetLastError());
    return false;
  }
  DWORD written = 0;
  const bool ok = ::WriteFile(file.Get(), bytes->data(), static_cast<DWORD>(bytes->size()),
                              &written, nullptr) &&
                  written == bytes->size();
  // The error is taken before the handle is closed. A short write that reports success leaves no
  // error code, so ERROR_WRITE_FAULT is reported instead.
  const DWORD error = ok ? 0 : (::GetLastError() ? ::GetLastError() : ERROR_WRITE_FAULT);
  // The handle is closed before the delete below. The file was opened without sharing.
  file.Reset();
  if (!ok) {
    // Half a print-out must not look like a whole one.
    ::DeleteFileW(path.c_str());
    ReportFileError(L"Fehler beim Schreiben der Datei:", error);
  }
  return ok;
}

std::vector<PrintRun> LayoutPrintout(std::wstring_view title, const std::vector<PrintedItem>& items,
                                     const PageGeometry& page) {
  std::vector<PrintRun> runs;
  // Each line counts at least one unit, so y always grows and a page break still comes even with a
  // zero line height.
  const int line = std::max(1, page.lineHeight);
  // A line may still start exactly at limit. With the defaults, limit is 2770 - 4 * 45 = 2590.
  const int limit = page.height - 4 * line;
  int pageNo = 0, y = 0;
  bool pageTop = true;  // nothing printed below the header yet

  auto startPage = [&] {
    ++pageNo;
    y = page.topMargin;
    runs.push_back({pageNo, page.leftMargin, y, std::wstring(title), true, false, false});
    runs.push_back({pageNo, page.width - page.rightMargin, y,
                    L"Seite " + std::to_wstring(pageNo) + L" ", true, false, true});
    y += 2 * line;  // the header and an empty line
    pageTop = true;
  };
  auto print = [&](const std::wstring& text, int x, bool underline) {
    // The page break is checked for each line, so an item's detail lines can continue on the next
    // page.
    if (y > limit) startPage();
    runs.push_back({pageNo, x, y, text, false, underline, false});
    y += line;
    pageTop = false;
  };

  startPage();
  for (const PrintedItem& item : items) {
    const int x = page.leftMargin + IndentOf(item.level);
    // The empty line before a top-level item is skipped at a page top. If that gap pushes y past
    // limit, the new page starts and the gap is dropped.
    if (item.level == 0 && !pageTop) y += line;
    print(item.text, x, item.level == 0);
    for (const std::wstring& d : item.detail) print(d, x + kPrintIndent, false);
  }
  return runs;
}

}  // namespace vx
