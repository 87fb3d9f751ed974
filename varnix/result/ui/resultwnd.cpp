/*
 * Implements the result window: a kinds list on the left picks which entry kind the middle entry
 * list shows, a column on the right shows file info and a font sample, and a text-only toolbar and
 * a status bar sit below. Entries live in g_result; the window keeps only rows_, the g_result
 * indexes of the listed rows, and answers the list's display requests from them through a one-row
 * cell cache. Filters set each entry's Shown flag, after which FillTypes rebuilds kinds and rows.
 * Mark changes are made in g_result and shown through RefreshIcons. The yellow-mark helpers at the
 * end serve MarkListDialog.
 */
#include "varnix/result/ui/resultwnd.h"

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <map>

#include "common/text.h"
#include "common/ui/controls.h"
#include "varnix/result/execute.h"
#include "varnix/result/resultfile.h"
#include "varnix/result/resultshow.h"
#include "varnix/result/ui/resource.h"
#include "varnix/result/ui/toolbarkeys.h"
#include "varnix/shell/fsquery.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/help.h"
#include "varnix/shell/paths.h"
#include "varnix/shell/reghelpers.h"
#include "varnix/shell/ui.h"
#include "varnix/shell/ui/winhelpers.h"

namespace vx {

namespace {

// When set through SetResultContinueHandler, it takes the place of the confirmation and execution
// after "&Weiter >>"; while empty, OnContinue calls ConfirmAndExecuteResult.
ResultContinueHandler g_continue;

// Window size remembered at the first closing in this program run (pixels).
SIZE g_rememberedSize{0, 0};
// The font sample's text, once the user changed it in this run.
std::wstring g_sampleText;

std::wstring Num(std::int64_t n, int width = 0) { return FormatNumber(n, width); }

// "key=value" split at the first "=", both trimmed; without "=" all goes right.
void SplitEntry(const std::wstring& content, std::wstring& key, std::wstring& value) {
  // Only the first "=" splits: "  Pfad = C:\x " gives key "Pfad" and value "C:\x", "a=b=c" gives
  // "a" and "b=c", and "abc" gives an empty key and "abc".
  const size_t eq = content.find(L'=');
  if (eq == std::wstring::npos) {
    key.clear();
    value = Trim(content);
  } else {
    key = Trim(content.substr(0, eq));
    value = Trim(content.substr(eq + 1));
  }
}

// Shortcut and submenu entries are resolved through ExpandLinkPath; every other kind uses the
// stored full path as it is. Disk checks, info, icons and viewing all go through this path.
std::wstring ExpandedFullPath(const ResultEntry& e) {
  return e.Kind == kKindShortcut || e.Kind == kKindSubmenu ? ExpandLinkPath(EntryFullPath(e))
                                                           : EntryFullPath(e);
}

// A path counts as present when it is either a file or a directory.
bool Missing(const ResultEntry& e) {
  const std::wstring p = ExpandedFullPath(e);
  return !FileExists(p) && !DirExists(p);
}

// Appends " FEHLT!" when the target is gone: directories test only their Path as a directory, the
// listed file kinds test the expanded full path, and every other kind is never checked. Each call
// looks at the disk, which is why AnswerDisplayInfo caches a row's cells and SizeColumns measures
// without it.
std::wstring Description(const ResultEntry& e) {
  switch (e.Kind) {
    case kKindDirectory:
      return DirExists(e.Path) ? e.Descr : e.Descr + L" FEHLT!";
    case kKindFile:
    case kKindLibrary:
    case kKindShortcut:
    case kKindIniFile:
    case kKindFont:
      return Missing(e) ? e.Descr + L" FEHLT!" : e.Descr;
    default:
      return e.Descr;
  }
}

// Running totals of count, byte size and occupied size for the status bar panels and the overview.
struct Sums {
  int count = 0;
  std::int64_t size = 0, occupied = 0;
  void Add(const ResultEntry& e) {
    ++count;
    size += e.Size;
    occupied += e.Occupied;
  }
};

std::wstring SizeText(const Sums& s) {
  return Num(s.size) + L" Bytes, belegt " + Num(s.occupied);
}

// False when the attributes cannot be read; ft is then left as it was, so the caller must keep the
// result.
bool LastWriteTime(const std::wstring& path, FILETIME& ft) {
  WIN32_FILE_ATTRIBUTE_DATA fa;
  if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &fa)) return false;
  ft = fa.ftLastWriteTime;
  return true;
}

// "Länge: <size>, Datum: d.m.yyyy  h:nn"; empty when the file cannot be read.
std::wstring LengthAndDate(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA fa;
  if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &fa)) return {};
  FILETIME local;
  SYSTEMTIME st{};
  ::FileTimeToLocalFileTime(&fa.ftLastWriteTime, &local);
  ::FileTimeToSystemTime(&local, &st);
  // The 64-bit size is rebuilt from its halves: high 1 and low 5 give 4294967301.
  const std::int64_t size =
      (static_cast<std::int64_t>(fa.nFileSizeHigh) << 32) | fa.nFileSizeLow;
  wchar_t date[64];
  // Only the minutes are zero-padded: day 5, month 3, hour 9 and minute 7 print as "5.3.", the
  // year, then "  9:07".
  swprintf(date, 64, L"%u.%u.%u  %u:%02u", st.wDay, st.wMonth, st.wYear, st.wHour, st.wMinute);
  return L"Länge: " + Num(size) + L", Datum: " + date;
}

// Icons of the entry list: a coloured disc, with a tick when marked.
HIMAGELIST MakeEntryIcons() {
  // Green, yellow and red in this order; each colour gets an unmarked and a marked image, so the
  // six images sit at colour * 2 + marked, the index IconOf and the kGelb constants use.
  const COLORREF colours[3] = {RGB(0, 176, 0), RGB(240, 200, 0), RGB(220, 0, 0)};
  HIMAGELIST list = ::ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 6, 0);
  HDC screen = ::GetDC(nullptr);
  for (int c = 0; c < 3; ++c) {
    // The image list keeps its own copy of each bitmap, so every bitmap and DC made here is
    // deleted after adding.
    for (int marked = 0; marked < 2; ++marked) {
      HDC dc = ::CreateCompatibleDC(screen);
      // Made compatible with the screen, not with the memory DC, whose initial bitmap is
      // monochrome.
      HBITMAP bmp = ::CreateCompatibleBitmap(screen, 16, 16);
      HGDIOBJ oldBmp = ::SelectObject(dc, bmp);
      RECT all{0, 0, 16, 16};
      // Magenta is the mask colour given to ImageList_AddMasked, so everything outside the disc
      // becomes transparent.
      HBRUSH magenta = ::CreateSolidBrush(RGB(255, 0, 255));
      ::FillRect(dc, &all, magenta);
      ::DeleteObject(magenta);
      HBRUSH fill = ::CreateSolidBrush(colours[c]);
      HPEN edge = ::CreatePen(PS_SOLID, 1, RGB(64, 64, 64));
      HGDIOBJ ob = ::SelectObject(dc, fill), op = ::SelectObject(dc, edge);
      ::Ellipse(dc, 1, 1, 15, 15);
      if (marked) {
        // The tick is black on the yellow disc and white on green and red.
        HPEN tick = ::CreatePen(PS_SOLID, 2, c == 1 ? RGB(0, 0, 0) : RGB(255, 255, 255));
        ::SelectObject(dc, tick);
        ::MoveToEx(dc, 4, 8, nullptr);
        ::LineTo(dc, 7, 11);
        ::LineTo(dc, 12, 4);
        ::SelectObject(dc, edge);
        ::DeleteObject(tick);
      }
      ::SelectObject(dc, ob);
      ::SelectObject(dc, op);
      ::DeleteObject(fill);
      ::DeleteObject(edge);
      ::SelectObject(dc, oldBmp);
      ::DeleteDC(dc);
      ::ImageList_AddMasked(list, bmp, RGB(255, 0, 255));
      ::DeleteObject(bmp);
    }
  }
  ::ReleaseDC(nullptr, screen);
  return list;
}

// Icons of the kinds list: 0 "Closed" folder, 1 "Open" folder.
HIMAGELIST MakeTypeIcons() {
  // Built like the entry icons, with the same magenta mask; image 0 is the closed folder, image 1
  // the open one.
  HIMAGELIST list = ::ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 2, 0);
  HDC screen = ::GetDC(nullptr);
  for (int open = 0; open < 2; ++open) {
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bmp = ::CreateCompatibleBitmap(screen, 16, 16);
    HGDIOBJ oldBmp = ::SelectObject(dc, bmp);
    RECT all{0, 0, 16, 16};
    HBRUSH magenta = ::CreateSolidBrush(RGB(255, 0, 255));
    ::FillRect(dc, &all, magenta);
    ::DeleteObject(magenta);
    HBRUSH body = ::CreateSolidBrush(RGB(230, 190, 60));
    HBRUSH flap = ::CreateSolidBrush(RGB(255, 230, 130));
    HPEN edge = ::CreatePen(PS_SOLID, 1, RGB(120, 90, 0));
    HGDIOBJ ob = ::SelectObject(dc, body), op = ::SelectObject(dc, edge);
    ::Rectangle(dc, 1, 3, 7, 6);
    ::Rectangle(dc, 1, 5, 15, 14);
    // Both images share the tab and body rectangles; only the open one gets the lighter flap drawn
    // over the body.
    if (open) {
      ::SelectObject(dc, flap);
      POINT pts[4] = {{3, 8}, {15, 8}, {13, 14}, {1, 14}};
      ::Polygon(dc, pts, 4);
    }
    ::SelectObject(dc, ob);
    ::SelectObject(dc, op);
    ::DeleteObject(body);
    ::DeleteObject(flap);
    ::DeleteObject(edge);
    ::SelectObject(dc, oldBmp);
    ::DeleteDC(dc);
    ::ImageList_AddMasked(list, bmp, RGB(255, 0, 255));
    ::DeleteObject(bmp);
  }
  ::ReleaseDC(nullptr, screen);
  return list;
}

// The caption of the frame "Dateiinfo:": the path shortened to 35 characters;
// where that is wider than the frame, its first folder, "...." and the file
// name, or else the drive, "...." and the file name; a name too long even then
// keeps its beginning and ends in "...".
std::wstring FrameCaption(HWND frame, const std::wstring& path) {
  RECT r{};
  ::GetClientRect(frame, &r);
  // A frame 150 pixels wide leaves 130 pixels for the text.
  const int room = r.right - 20;  // the caption's indent and the frame's edges
  HDC dc = ::GetDC(frame);
  // The frame's own font is selected so the measured widths match the drawn caption.
  HGDIOBJ old =
      ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(frame, WM_GETFONT, 0, 0)));
  auto fits = [&](const std::wstring& text) {
    SIZE size{};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx <= room;
  };
  std::wstring caption = ShortenPath(path, 35);
  if (!fits(caption)) caption = ShortenPath(path, 0);
  const size_t name = path.find_last_of(L'\\');
  const bool onDrive = path.size() > 3 && path[1] == L':';
  // Example: "C:\Programme\Tool\readme.txt" becomes "C:\....\readme.txt"; name > 3 skips paths
  // whose last backslash is the root's, where nothing lies between drive and name.
  if (!fits(caption) && onDrive && name != std::wstring::npos && name > 3)
    caption = path.substr(0, 3) + L"...." + path.substr(name);
  if (!fits(caption)) {
    while (caption.size() > 1 && !fits(caption + L"...")) caption.pop_back();
    caption += L"...";
  }
  ::SelectObject(dc, old);
  ::ReleaseDC(frame, dc);
  return caption;
}

// Colours above 2 use the red images. Example: colour 1 marked gives 1 * 2 + 1 = 3, colour 5
// unmarked gives 4.
int IconOf(const ResultEntry& e) { return std::min<int>(e.Colour, 2) * 2 + (e.Marked ? 1 : 0); }


// One toolbar button: its command id, its caption with access key, and the tooltip text given out
// for TTN_GETDISPINFOW.
struct ToolButton {
  int id;
  const wchar_t* caption;
  const wchar_t* tip;
};
// The window on its entry list, for ResultRowEntry.
constexpr wchar_t kRowsProp[] = L"VxResultRows";

// Their access keys differ from each other and from "&Weiter >>" and "&Abbrechen".
constexpr ToolButton kTools[] = {
    {IDC_RES_INFO, L"&Info", L"Infos zum aktuellen Eintrag"},
    {IDC_RES_VIEW, L"An&sicht", L"Datei einsehen"},
    {IDC_RES_MARKMENU, L"&Markieren...", L"Selektives Markieren der Einträge"},
    {IDC_RES_MARKNONE, L"&Demarkieren", L"Alle Einträge demarkieren"},
    {IDC_RES_OPTIONS, L"&Einstellungen", L"Ansichts-Optionen"},
    {IDC_RES_COPYMENU, L"&Kopieren...", L"Listeninhalt in Zwischenablage oder Ergebnis speichern"},
    {IDC_RES_DIRINFO, L"&Verzeichnisinfo", L"Belegung des Verzeichnisses anzeigen"},
};

}  // namespace

// ---- columns and cells ---------------------------------------------------------------

std::vector<ResultColumn> ResultColumns(int kind) {
  // Each column has a title, a width in twips (FillEntries converts it to pixels) and a
  // right-alignment flag. Each kind's columns match CellsBeforeDescription's cells one to one; the
  // description column is appended for every kind, so an unknown kind gets only that one.
  std::vector<ResultColumn> c;
  switch (kind) {
    case kKindDirectory:
      c = {{L"Verzeichnis", 3000, false}, {L"Dateien", 700, false}, {L"Verzeichnisse", 900, true},
           {L"Größe", 900, true}, {L"belegt", 900, true}};
      break;
    case kKindFile:
      c = {{L"Datei", 1500, false}, {L"Größe", 700, true}, {L"belegt", 700, true},
           {L"Verzeichnis", 5000, false}, {L"S", 20, false}};
      break;
    case kKindLibrary:
      c = {{L"Datei", 1500, false}, {L"Version", 700, true}, {L"Größe", 700, true},
           {L"belegt", 700, true}, {L"Verzeichnis", 5000, false}, {L"S", 20, false}};
      break;
    case kKindShortcut:
      c = {{L"Eintrag", 2000, false}, {L"Ort", 3000, false}, {L"Verweis auf", 5000, false}};
      break;
    case kKindSubmenu:
      c = {{L"Untermenü", 1500, false}, {L"Position", 2000, false}};
      break;
    case kKindIniFile:
      c = {{L"Datei", 1500, false}, {L"Größe", 750, true}, {L"belegt", 750, true},
           {L"Verzeichnis", 4000, false}, {L"Eintrag", 4000, false}};
      break;
    case kKindIniSection:
      c = {{L"Datei", 2000, false}, {L"Abschnitt", 2000, false}, {L"Eintrag", 2000, false},
           {L"Inhalt", 5000, false}, {L"Verzeichnis", 4000, false}};
      break;
    case kKindIniEntry:
      c = {{L"Datei", 1000, false}, {L"Abschnitt", 1500, false}, {L"Eintrag", 1500, false},
           {L"Inhalt", 4000, false}, {L"Verzeichnis", 5000, false}};
      break;
    case kKindRegValue:
      c = {{L"Schlüssel", 1000, false}, {L"Eintrag", 1000, false}, {L"Abschnitt", 1000, false}};
      break;
    case kKindRegKey:
      c = {{L"Schlüssel", 1000, false}, {L"Inhalt", 1000, false}, {L"Abschnitt", 1000, false}};
      break;
    case kKindFont:
      c = {{L"Datei", 1500, false}, {L"Schrift", 1500, true}, {L"Familie", 1000, true},
           {L"Inst.", 20, false}, {L"Größe", 700, true}, {L"belegt", 700, true},
           {L"Verzeichnis", 5000, false}};
      break;
    default:
      break;
  }
  c.push_back({L"Beschreibung", 3000, false});
  return c;
}

namespace {

// The cells before the description, which alone looks at the disk.
std::vector<std::wstring> CellsBeforeDescription(const ResultEntry& e) {
  // Files and libraries show "x" for the system flag in their last column; fonts show "Ja" in
  // their own column instead.
  const std::wstring sys = e.SysFlag ? L"x" : L"";
  std::wstring key, value;
  std::vector<std::wstring> c;
  switch (e.Kind) {
    case kKindDirectory:
      c = {e.Path, Num(e.Files, 9), Num(e.Dirs, 7), Num(e.Size, 13), Num(e.Occupied, 13)};
      break;
    case kKindFile:
      c = {e.Name, Num(e.Size, 13), Num(e.Occupied, 13), e.Path, sys};
      break;
    case kKindLibrary:
      c = {e.Name, e.Extra, Num(e.Size, 13), Num(e.Occupied, 13), e.Path, sys};
      break;
    case kKindShortcut:
      c = {e.Name, e.Path, e.Content};
      break;
    case kKindSubmenu:
      c = {e.Name, e.Path};
      break;
    case kKindIniFile:
      c = {e.Name, Num(e.Size, 13), Num(e.Occupied, 13), e.Path, e.Content};
      break;
    case kKindIniSection:
    case kKindIniEntry:
      // INI sections and entries split Content into the key and value columns: "Pfad=C:\x" gives
      // "Pfad" and "C:\x".
      SplitEntry(e.Content, key, value);
      c = {e.Name, e.Extra, key, value, e.Path};
      break;
    case kKindRegValue:
      // A registry value with an empty name is the key's default value, listed as "(Standard)".
      c = {e.Extra.empty() ? L"(Standard)" : e.Extra, e.Content, e.Path};
      break;
    case kKindRegKey:
      c = {e.Name, e.Content, e.Path};
      break;
    case kKindFont:
      c = {e.Name, e.Extra, e.Content, e.SysFlag ? L"Ja" : L"", Num(e.Size, 13),
           Num(e.Occupied, 13), e.Path};
      break;
    default:
      break;
  }
  return c;
}

}  // namespace

// The kind's cells followed by the description, so for every kind the count equals
// ResultColumns(kind).size().
std::vector<std::wstring> ResultCells(const ResultEntry& e) {
  std::vector<std::wstring> c = CellsBeforeDescription(e);
  c.push_back(Description(e));
  return c;
}

namespace {

// One cell for sorting: only the description column looks at the disk.
std::wstring SortCell(const ResultEntry& e, size_t column) {
  // Builds only the cells that need no disk and calls Description just for the column right after
  // them; a column past that gives an empty key. Sorting by any other column never touches the
  // disk.
  std::vector<std::wstring> c = CellsBeforeDescription(e);
  if (column < c.size()) return std::move(c[column]);
  return column == c.size() ? Description(e) : std::wstring();
}

// Up to this many rows the control measures every cell for the column widths.
constexpr size_t kMeasuredRows = 1000;
// How many of the longest texts per column SizeColumns keeps and measures on a long list.
constexpr size_t kWidestCandidates = 8;

}  // namespace

// ---- status bar and overview ---------------------------------------------------------

std::wstring EntriesPanelText() {
  // Only entries with Shown set count, so filtered-out entries leave the totals.
  Sums all;
  for (const ResultEntry& e : g_result)
    if (e.Shown) all.Add(e);
  return Num(all.count) + L" Einträge, " + SizeText(all) + L" ";
}

// Hidden entries are ignored even when marked: the hint and "&Weiter >>" both look only at what
// the filters leave visible.
bool AnyShownMarked() {
  for (const ResultEntry& e : g_result)
    if (e.Marked && e.Shown) return true;
  return false;
}

// Shown below the lists while nothing is marked: a newcomer sees every find
// unmarked and would otherwise press "&Weiter >>" to no effect.
constexpr wchar_t kNothingMarkedHint[] =
    L"Nichts markiert: Markieren Sie die zu bearbeitenden Einträge mit einem Klick auf ihr "
    L"Symbol, mit der Leertaste oder über \"Markieren...\" und wählen Sie dann \"Weiter >>\".";

std::wstring MarkedPanelText() {
  Sums marked;
  for (const ResultEntry& e : g_result)
    if (e.Shown && e.Marked) marked.Add(e);
  // With nothing marked the sizes are left out, giving just "0 markiert".
  if (marked.count == 0) return L"0 markiert";
  return Num(marked.count) + L" markiert: " + SizeText(marked) + L" ";
}

// Counts the visible entries overall and per colour, colours above 2 counting as red. rowsInList
// is the entry list's row count, so it covers only the listed kind while the totals cover all
// kinds. Trailing empty lines are dropped and the lines joined with CR LF for a message box.
std::wstring OverviewText(int rowsInList) {
  Sums all, marked, byColour[3], markedByColour[3];
  for (const ResultEntry& e : g_result) {
    if (!e.Shown) continue;
    const int c = std::min<int>(e.Colour, 2);
    all.Add(e);
    byColour[c].Add(e);
    if (e.Marked) {
      marked.Add(e);
      markedByColour[c].Add(e);
    }
  }
  std::vector<std::wstring> lines;
  lines.push_back(L"Einträge in aktueller Liste: " + Num(rowsInList));
  lines.push_back(L"Gesamt: " + Num(all.count) + L" Einträge");
  if (all.occupied != 0) lines.push_back(L"  " + SizeText(all));
  lines.push_back(marked.count ? L"   " + Num(marked.count) + L" markiert: " + SizeText(marked)
                               : L"   nichts markiert");
  lines.push_back(L"");
  const wchar_t* labels[3] = {L"Grün: ", L"Gelb: ", L"Rot: "};
  for (int c = 0; c < 3; ++c) {
    lines.push_back(labels[c] + Num(byColour[c].count) + L" Einträge");
    if (byColour[c].count == 0) continue;
    if (byColour[c].occupied != 0) lines.push_back(L"   " + SizeText(byColour[c]));
    // A colour whose marked entries occupy space shows their count and sizes plus a blank line;
    // marked entries without occupied space show only their count.
    if (markedByColour[c].occupied != 0) {
      lines.push_back(L"   " + Num(markedByColour[c].count) + L" markiert: " +
                      SizeText(markedByColour[c]));
      lines.push_back(L"");
    } else if (markedByColour[c].count != 0) {
      lines.push_back(L"   " + Num(markedByColour[c].count) + L" markiert");
    } else {
      lines.push_back(L"   nichts markiert");
    }
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  std::wstring text;
  for (size_t i = 0; i < lines.size(); ++i) text += (i ? L"\r\n" : L"") + lines[i];
  return text;
}

// ---- filters -------------------------------------------------------------------------

void ApplyDuplicateFilter(int bits) {
  // Only the three lowest bits count: 1 same size, 2 same last-write time, 4 same Extra. With none
  // set, every entry is shown again.
  bits &= 7;
  if (bits == 0) {
    for (ResultEntry& e : g_result) e.Shown = 1;
    return;
  }
  // Namesakes are compared within their group only: the date is read once per entry.
  std::map<std::wstring, std::vector<size_t>> groups;
  // Entries are grouped by lower-case name; an entry stays shown only when another member of its
  // group agrees on every selected property. With bit 1, two a.dll of 100 bytes and one of 200
  // bytes show the two and hide the third; an entry alone in its group is hidden.
  for (size_t i = 0; i < g_result.size(); ++i) groups[Lower(g_result[i].Name)].push_back(i);
  std::vector<FILETIME> times(g_result.size());
  std::vector<bool> haveTime(g_result.size(), false);
  // Times are read once per entry, not once per pair, and only when the date bit is set; an
  // unreadable time never matches.
  if (bits & 2)
    for (size_t i = 0; i < g_result.size(); ++i)
      haveTime[i] = LastWriteTime(ExpandedFullPath(g_result[i]), times[i]);
  for (const auto& [name, members] : groups) {
    for (size_t i : members) {
      bool keep = false;
      for (size_t j : members) {
        if (j == i) continue;
        const ResultEntry &a = g_result[i], &b = g_result[j];
        if ((bits & 1) && a.Size != b.Size) continue;
        if ((bits & 2) && (!haveTime[i] || !haveTime[j] ||
                           ::CompareFileTime(&times[i], &times[j]) != 0))
          continue;
        if ((bits & 4) && a.Extra != b.Extra) continue;
        keep = true;
        break;
      }
      g_result[i].Shown = keep ? 1 : 0;
    }
  }
}

// Every entry starts shown, so clearing both bits shows all again. Bit 1 hides entries whose
// Content, else Path, starts with a drive letter, colon and backslash and which IsFixedDrivePath
// rejects; paths of other forms stay. Bit 2 hides entries whose Content, else Name, ends in ".tmp"
// in any case.
void ApplyCleanupFilter(int bits) {
  for (ResultEntry& e : g_result) {
    e.Shown = 1;
    if (bits & 1) {
      const std::wstring& t = e.Content.empty() ? e.Path : e.Content;
      if (t.size() >= 3 && iswalpha(t[0]) && t[1] == L':' && t[2] == L'\\' &&
          !IsFixedDrivePath(t))
        e.Shown = 0;
    }
    if (bits & 2) {
      const std::wstring& t = e.Content.empty() ? e.Name : e.Content;
      if (EndsWithNoCase(t, L".tmp")) e.Shown = 0;
    }
  }
}

// ---- opening ---------------------------------------------------------------------------

void SetResultContinueHandler(ResultContinueHandler handler) { g_continue = std::move(handler); }

// The opener for ShowResultWindow: runs the window modally over the main window and returns when
// it has closed.
void OpenResultWindow(const std::wstring& title) {
  ResultWindow w(title);
  w.Run(MainWindow());
}

void ResultWindow::Run(HWND owner) {
  // An owner that is not a window is replaced by none.
  DoModal(owner && ::IsWindow(owner) ? owner : nullptr, IDD_RESULT);
}

// Order matters here: the image lists are attached before any row is drawn, the property lets
// ResultRowEntry find this window, the bars exist before Layout measures them, the remembered size
// is set before centring, and FillTypes selects a kind and fills the entries last. Returning FALSE
// keeps the focus set here on the kinds list.
BOOL ResultWindow::OnInit() {
  if (!title_.empty()) SetText(L"Suchergebnisse zu: " + title_);
  ::SetWindowContextHelpId(hwnd_, kFunctionHelpBase + g_run.FunctionState);
  entryIcons_ = MakeEntryIcons();
  typeIcons_ = MakeTypeIcons();

  ListView types(Item(IDC_RES_TYPES));
  ::SendMessageW(types.Handle(), LVM_SETIMAGELIST, LVSIL_SMALL,
                 reinterpret_cast<LPARAM>(typeIcons_));
  types.InsertColumn(0, L"Vorschlags-Typen", 100);
  SetFullRowSelect(types.Handle());

  ListView entries(Item(IDC_RES_ENTRIES));
  ::SetPropW(entries.Handle(), kRowsProp, this);
  ::SendMessageW(entries.Handle(), LVM_SETIMAGELIST, LVSIL_SMALL,
                 reinterpret_cast<LPARAM>(entryIcons_));
  SetFullRowSelect(entries.Handle());

  CreateBars();
  // Only a size stored by Close earlier in this run is applied; the first window keeps the
  // template's size.
  if (g_rememberedSize.cx > 0)
    ::SetWindowPos(hwnd_, nullptr, 0, 0, g_rememberedSize.cx, g_rememberedSize.cy,
                   SWP_NOMOVE | SWP_NOZORDER);
  CenterForm(hwnd_, true);
  Layout();

  // Mark changes reported through this handler redraw the icons and the status bar; Close and
  // WM_DESTROY clear it again.
  SetMarksChangedHandler([this] { RefreshIcons(); });
  FillTypes();
  UpdateStatusBar();
  ::SetFocus(types.Handle());
  return FALSE;
}

// Creates the children the template lacks. The toolbar has text-only buttons (bitmap size 0,
// I_IMAGENONE) and CCS_NORESIZE with CCS_NOPARENTALIGN, so Layout alone places and sizes it;
// TBSTYLE_WRAPABLE lets it break into rows.
void ResultWindow::CreateBars() {
  HINSTANCE inst = ::GetModuleHandleW(nullptr);
  toolbar_ = ::CreateWindowExW(0, TOOLBARCLASSNAMEW, L"",
                               WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_LIST |
                                   TBSTYLE_TOOLTIPS | TBSTYLE_WRAPABLE | CCS_NOPARENTALIGN |
                                   CCS_NORESIZE | CCS_NODIVIDER,
                               0, 0, 100, 26, hwnd_,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_RES_TOOLBAR)),
                               inst, nullptr);
  ::SendMessageW(toolbar_, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  ::SendMessageW(toolbar_, TB_SETBITMAPSIZE, 0, MAKELPARAM(0, 0));
  ::SendMessageW(toolbar_, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_MIXEDBUTTONS);
  std::vector<TBBUTTON> buttons;
  for (const ToolButton& t : kTools) {
    TBBUTTON b{};
    b.iBitmap = I_IMAGENONE;
    b.idCommand = t.id;
    b.fsState = TBSTATE_ENABLED;
    b.fsStyle = BTNS_BUTTON | BTNS_AUTOSIZE | BTNS_SHOWTEXT;
    // iString takes a pointer to the caption; the captions in kTools are static and outlive the
    // toolbar.
    b.iString = reinterpret_cast<INT_PTR>(t.caption);
    buttons.push_back(b);
  }
  ::SendMessageW(toolbar_, TB_ADDBUTTONSW, buttons.size(),
                 reinterpret_cast<LPARAM>(buttons.data()));
  ::SendMessageW(toolbar_, TB_AUTOSIZE, 0, 0);
  // In the Tab order after the entry list (the template's controls come first).
  ::SetWindowPos(toolbar_, Item(IDC_RES_ENTRIES), 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  MakeToolbarKeyboardUsable(toolbar_);

  // Created without WS_VISIBLE; UpdateStatusBar shows it while nothing visible is marked. It takes
  // the dialog's font.
  hint_ = ::CreateWindowExW(0, L"STATIC", kNothingMarkedHint, WS_CHILD | SS_LEFT | SS_NOPREFIX, 0,
                           0, 0, 0, hwnd_,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_RES_HINT)), inst,
                           nullptr);
  ::SendMessageW(hint_, WM_SETFONT, ::SendMessageW(hwnd_, WM_GETFONT, 0, 0), FALSE);
  status_ = ::CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP |
                                                            SBARS_TOOLTIPS,
                              0, 0, 0, 0, hwnd_,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_RES_STATUS)),
                              inst, nullptr);
}

// Places every control from the client size: the status bar at the bottom, above it the toolbar
// and, when shown, the hint; the two lists fill the rest at the left and middle; a column 150
// pixels wide at the right holds the info frame over IDOK and IDCANCEL.
void ResultWindow::Layout() {
  RECT rc;
  ::GetClientRect(hwnd_, &rc);
  const int w = rc.right, h = rc.bottom;
  ::SendMessageW(status_, WM_SIZE, 0, 0);
  RECT sr{};
  ::GetWindowRect(status_, &sr);
  const int statusH = sr.bottom - sr.top;
  // The panels split the width 1 : 2 : rest: a client 500 pixels wide gives right edges 100, 300
  // and -1, the last reaching the end.
  const int parts[3] = {w / 5, w / 5 + (w * 2) / 5, -1};
  ::SendMessageW(status_, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(parts));

  const int gap = 6, rightW = 150, typesW = 150;
  const int toolW = w - rightW - 2 * gap;
  // The toolbar's height depends on how many rows its buttons wrap into at toolW.
  const int toolH = ToolbarHeightAt(toolW);
  // The style bit, not IsWindowVisible: the window itself may not show yet.
  const bool hintShown = (::GetWindowLongW(hint_, GWL_STYLE) & WS_VISIBLE) != 0;
  // Two text lines at the dialog base unit height plus 4 pixels; zero while hidden, so the lists
  // take the space.
  const int hintH = hintShown ? 2 * HIWORD(::GetDialogBaseUnits()) + 4 : 0;
  // Example: height 400, status bar 20, toolbar 26, no hint: bottom is 400 - 20 - 26 - 6 = 348 and
  // the lists get 342 pixels from top 6.
  const int bottom = h - statusH - toolH - gap - hintH;
  const int top = gap;
  ::MoveWindow(toolbar_, gap, h - statusH - toolH - 2, toolW, toolH, TRUE);
  ::MoveWindow(hint_, gap, bottom + 2, w - rightW - 3 * gap, hintH, TRUE);

  // In a tiny window the lists keep at least 20 pixels of height and the entry list 40 pixels of
  // width.
  const int listH = std::max(20, bottom - top);
  ::MoveWindow(Item(IDC_RES_TYPES), gap, top, typesW, listH, TRUE);
  const int entriesX = gap + typesW + gap;
  const int entriesW = std::max(40, w - entriesX - rightW - 2 * gap);
  ::MoveWindow(Item(IDC_RES_ENTRIES), entriesX, top, entriesW, listH, TRUE);
  // The single kinds column is narrowed by 4 pixels and a vertical scroll bar's width so it fits
  // beside that bar.
  ListView(Item(IDC_RES_TYPES)).SetColumnWidth(0, typesW - 4 - ::GetSystemMetrics(SM_CXVSCROLL));

  const int rx = w - rightW - gap;
  const int buttonH = 26;
  ::MoveWindow(Item(IDCANCEL), rx, h - statusH - buttonH - gap, rightW, buttonH, TRUE);
  ::MoveWindow(Item(IDOK), rx, h - statusH - 2 * buttonH - 2 * gap, rightW, buttonH, TRUE);
  // The frame reaches from the top to just above the two buttons, at least 60 pixels high.
  const int frameH = std::max(60, h - statusH - 2 * buttonH - 4 * gap - top);
  ::MoveWindow(Item(IDC_RES_INFOFRAME), rx, top, rightW, frameH, TRUE);
  ::MoveWindow(Item(IDC_RES_INFOICON), rx + 10, top + 18, 32, 32, TRUE);
  // The font sample takes a third of the frame, at most 60 pixels, at its bottom; the label fills
  // the room between the icon and the sample.
  const int sampleH = std::min(60, frameH / 3);
  ::MoveWindow(Item(IDC_RES_INFOLABEL), rx + 10, top + 54, rightW - 20,
               std::max(10, frameH - 64 - sampleH), TRUE);
  ::MoveWindow(Item(IDC_RES_SAMPLE), rx + 10, top + frameH - sampleH - 6, rightW - 20, sampleH,
               TRUE);
  ::InvalidateRect(hwnd_, nullptr, TRUE);
}

// The toolbar wraps its buttons into further rows where one row does not fit
// left of the buttons "&Weiter >>" and "&Abbrechen" (a small window, or
// "&Einstellungen" shown): the height its rows need at that width.
int ResultWindow::ToolbarHeightAt(int width) {
  // Sets the toolbar to that width, lets TB_AUTOSIZE wrap its buttons, and takes the lowest bottom
  // edge of the visible ones, skipping hidden ones such as the options button. The result is that
  // edge plus 4, at least 24; a width of 0 becomes 1.
  RECT r{};
  ::GetWindowRect(toolbar_, &r);
  ::SetWindowPos(toolbar_, nullptr, 0, 0, std::max(width, 1), r.bottom - r.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  ::SendMessageW(toolbar_, TB_AUTOSIZE, 0, 0);
  int bottom = 0;
  const int count = static_cast<int>(::SendMessageW(toolbar_, TB_BUTTONCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    TBBUTTON b{};
    ::SendMessageW(toolbar_, TB_GETBUTTON, i, reinterpret_cast<LPARAM>(&b));
    if (b.fsState & TBSTATE_HIDDEN) continue;
    RECT item{};
    if (::SendMessageW(toolbar_, TB_GETITEMRECT, i, reinterpret_cast<LPARAM>(&item)))
      bottom = std::max<int>(bottom, item.bottom);
  }
  return std::max(bottom + 4, 24);
}

// ---- kinds and entries -----------------------------------------------------------------

void ResultWindow::FillTypes() {
  ListView types(Item(IDC_RES_TYPES));
  // Lists each kind HasKind reports, with the kind as item data, then reselects the kind listed
  // before when it is still there, else the first row.
  int keep = listedKind_;
  types.Clear();
  for (int kind = 0; kind < kKindCount; ++kind) {
    if (!HasKind(kind)) continue;
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_IMAGE;
    item.iItem = types.Count();
    std::wstring name = KindName(kind);
    item.pszText = name.data();
    item.lParam = kind;
    item.iImage = 0;
    ::SendMessageW(types.Handle(), LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
  if (types.Count() == 0) {
    // With no kinds left the entry list is emptied and listedKind_ becomes -1.
    listedKind_ = -1;
    SetRows({});
    return;
  }
  int row = 0;
  for (int i = 0; i < types.Count(); ++i)
    if (types.Data(i) == keep) row = i;
  // Forced, so the rows are rebuilt even for the same kind, as needed after a filter changed the
  // Shown flags.
  SelectKind(static_cast<int>(types.Data(row)), true);
}

void ResultWindow::SelectKind(int kind, bool force) {
  // Without force, the kind already listed is left alone; this also stops the LVN_ITEMCHANGED sent
  // by SetSelected below from refilling again, since listedKind_ is already set.
  if (kind == listedKind_ && !force) return;
  listedKind_ = kind;
  ListView types(Item(IDC_RES_TYPES));
  for (int i = 0; i < types.Count(); ++i) {
    const bool open = types.Data(i) == kind;
    LVITEMW item{};
    item.mask = LVIF_IMAGE;
    item.iItem = i;
    // The listed kind shows the open folder (image 1), all others the closed one (image 0).
    item.iImage = open ? 1 : 0;
    ::SendMessageW(types.Handle(), LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    if (open && !types.IsSelected(i)) {
      types.SetSelected(i, true);
      ListView_SetItemState(types.Handle(), i, LVIS_FOCUSED, LVIS_FOCUSED);
    }
  }
  SetToolState();
  FillEntries();
}

void ResultWindow::SetToolState() {
  // The info frame and "An&sicht" go with kinds 1, 2, 3, 5, 6, 7 and 10; "&Info" with any kind but
  // 8 and 9; "&Verzeichnisinfo" with those except 4. With no kind (-1) only the options rule can
  // enable anything.
  const int k = listedKind_;
  const bool frame = k == 1 || k == 2 || k == 3 || k == 5 || k == 6 || k == 7 || k == 10;
  const bool info = k >= 0 && k != 8 && k != 9;
  const bool dirInfo = info && k != 4;
  const bool options = g_run.FunctionState == kFunctionDuplicates ||
                       g_run.FunctionState == kFunctionWindowsCleanup || k == kKindFont;
  const int frameIds[] = {IDC_RES_INFOFRAME, IDC_RES_INFOICON, IDC_RES_INFOLABEL};
  for (int id : frameIds) ::ShowWindow(Item(id), frame ? SW_SHOW : SW_HIDE);
  ::ShowWindow(Item(IDC_RES_SAMPLE), k == kKindFont ? SW_SHOW : SW_HIDE);
  ::SendMessageW(toolbar_, TB_ENABLEBUTTON, IDC_RES_VIEW, frame);
  ::SendMessageW(toolbar_, TB_ENABLEBUTTON, IDC_RES_INFO, info);
  ::SendMessageW(toolbar_, TB_ENABLEBUTTON, IDC_RES_DIRINFO, dirInfo);
  const bool optionsShown = !::SendMessageW(toolbar_, TB_ISBUTTONHIDDEN, IDC_RES_OPTIONS, 0);
  // Hiding or showing a button can change the toolbar's rows, so Layout runs only on such a
  // change.
  if (options != optionsShown) {
    ::SendMessageW(toolbar_, TB_HIDEBUTTON, IDC_RES_OPTIONS, !options);
    Layout();  // the toolbar may need another row, or one fewer
  }
}

// Rebuilds the entry list for listedKind_ with redrawing off. The rows are cleared first so no
// display request meets old indexes under new columns; then the columns are replaced, the sort
// state is reset and the shown entries of that kind collected. Afterwards the first row is
// selected and focused and the info updated.
void ResultWindow::FillEntries() {
  ListView list(Item(IDC_RES_ENTRIES));
  TheUi().SetBusy(true);
  {
    RedrawOff quiet(list.Handle());
    SetRows({});
    while (list.ColumnCount() > 0) ::SendMessageW(list.Handle(), LVM_DELETECOLUMN, 0, 0);
    sortColumn_ = -1;
    sortDescending_ = false;
    if (listedKind_ >= 0) {
      const std::vector<ResultColumn> cols = ResultColumns(listedKind_);
      for (size_t c = 0; c < cols.size(); ++c) {
        LVCOLUMNW col{};
        col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
        // The first column always stays left-aligned, as list views keep their first column.
        col.fmt = cols[c].right && c > 0 ? LVCFMT_RIGHT : LVCFMT_LEFT;
        col.cx = TwipsToPxX(cols[c].twips);
        col.pszText = const_cast<wchar_t*>(cols[c].title);
        ::SendMessageW(list.Handle(), LVM_INSERTCOLUMNW, c, reinterpret_cast<LPARAM>(&col));
      }
      std::vector<size_t> rows;
      for (size_t i = 0; i < g_result.size(); ++i)
        if (g_result[i].Shown && g_result[i].Kind == listedKind_) rows.push_back(i);
      SetRows(std::move(rows));
      SizeColumns();
    }
  }
  TheUi().SetBusy(false);
  if (list.Count() > 0) {
    list.SetSelected(0, true);
    ListView_SetItemState(list.Handle(), 0, LVIS_FOCUSED, LVIS_FOCUSED);
  }
  ShowEntryInfo();
}

// The list keeps no data of its own: LVM_SETITEMCOUNT sets the row count and each cell is then
// asked for through LVN_GETDISPINFOW, answered from rows_. The cell cache is dropped because the
// row numbers now mean other entries.
void ResultWindow::SetRows(std::vector<size_t> rows) {
  rows_ = std::move(rows);
  cachedRow_ = -1;
  ::SendMessageW(Item(IDC_RES_ENTRIES), LVM_SETITEMCOUNT, rows_.size(), 0);
}

// Lets code outside the window map an entry list row to its g_result index through the property
// OnInit sets; -1 when no window is attached or the row is out of range.
int ResultRowEntry(HWND entryList, int row) {
  const auto* window = static_cast<const ResultWindow*>(::GetPropW(entryList, kRowsProp));
  return window ? window->EntryOfRow(row) : -1;
}

int ResultWindow::EntryOfRow(int row) const {
  // -1 for a row outside rows_ or an index g_result no longer holds, so callers may index g_result
  // once the result is not negative.
  if (row < 0 || static_cast<size_t>(row) >= rows_.size()) return -1;
  const size_t i = rows_[static_cast<size_t>(row)];
  return i < g_result.size() ? static_cast<int>(i) : -1;
}

void ResultWindow::AnswerDisplayInfo(NMLVDISPINFOW* info) {
  LVITEMW& item = info->item;
  const int i = EntryOfRow(item.iItem);
  // An unknown row gets an empty text and nothing else.
  if (i < 0) {
    if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0) item.pszText[0] = 0;
    return;
  }
  const ResultEntry& e = g_result[static_cast<size_t>(i)];
  if (item.mask & LVIF_IMAGE) item.iImage = IconOf(e);
  if (item.mask & LVIF_PARAM) item.lParam = i;
  if (item.mask & LVIF_INDENT) item.iIndent = 0;
  if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0) {
    // The control asks for a row's columns one after another; caching the row's cells checks the
    // disk for the description once per row instead of once per column. Every change of rows or
    // entries resets cachedRow_.
    if (cachedRow_ != item.iItem) {
      cachedCells_ = ResultCells(e);
      cachedRow_ = item.iItem;
    }
    const auto col = static_cast<size_t>(item.iSubItem);
    const std::wstring_view text =
        col < cachedCells_.size() ? std::wstring_view(cachedCells_[col]) : std::wstring_view();
    // The text is cut to leave room for the terminator: with cchTextMax 10 a cell of 15 characters
    // gives its first 9.
    const size_t n = std::min(text.size(), static_cast<size_t>(item.cchTextMax) - 1);
    std::copy_n(text.data(), n, item.pszText);
    item.pszText[n] = 0;
  }
}

// A click on a column sorts by it (numbers by value, texts by the locale's
// order); a second click on the same column reverses the order. The selected
// entry stays selected.
void ResultWindow::SortRows(int column) {
  ListView list(Item(IDC_RES_ENTRIES));
  if (column < 0 || column >= list.ColumnCount()) return;
  // A click on the sorted column flips the direction; any other column sorts ascending.
  // FillEntries resets sortColumn_ to -1, so the first click after refilling is ascending.
  sortDescending_ = column == sortColumn_ && !sortDescending_;
  sortColumn_ = column;
  // The selection is kept by g_result index, not by row, and found again after the rows move.
  const int selected = SelectedEntry();
  std::vector<std::pair<std::wstring, size_t>> keyed;
  keyed.reserve(rows_.size());
  // Each key is computed once per row, so the disk is touched at most once per entry and only for
  // the description column.
  for (size_t i : rows_) keyed.emplace_back(SortCell(g_result[i], static_cast<size_t>(column)), i);
  const std::wstring sep = ThousandsSeparator();
  const bool descending = sortDescending_;
  // stable_sort keeps rows with equal keys in their previous order, so ties stay ordered by the
  // column sorted before; the thousands separator lets CompareListCells read formatted numbers.
  std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
    const int r = CompareListCells(a.first, b.first, sep);
    return descending ? r > 0 : r < 0;
  });
  for (size_t r = 0; r < keyed.size(); ++r) rows_[r] = keyed[r].second;
  cachedRow_ = -1;
  for (size_t r = 0; r < rows_.size(); ++r) {
    if (static_cast<int>(rows_[r]) != selected) continue;
    list.SetSelected(static_cast<int>(r), true);
    ListView_SetItemState(list.Handle(), static_cast<int>(r), LVIS_FOCUSED, LVIS_FOCUSED);
    ::SendMessageW(list.Handle(), LVM_ENSUREVISIBLE, r, FALSE);
    break;
  }
  RedrawRows();
}

// The control sizes a column by asking for every cell of it; on a long list that
// would check every entry's file on the disk. There the longest texts of each
// column are measured instead, a description at its longest (" FEHLT!"), with
// the margins the control adds: the small icon in the first column and the
// label's trailing padding.
void ResultWindow::SizeColumns() {
  ListView list(Item(IDC_RES_ENTRIES));
  const int columns = list.ColumnCount();
  // Up to kMeasuredRows rows the control measures every cell itself.
  if (rows_.size() <= kMeasuredRows) {
    for (int c = 0; c < columns; ++c) AutoSizeColumn(list.Handle(), c);
    return;
  }
  std::vector<std::vector<std::wstring>> widest(static_cast<size_t>(columns));
  // Per column the kWidestCandidates longest texts by character count are kept: once eight are
  // held, a longer text replaces the shortest. Only these are then measured in pixels.
  for (size_t i : rows_) {
    std::vector<std::wstring> cells = CellsBeforeDescription(g_result[i]);
    cells.push_back(g_result[i].Descr + L" FEHLT!");
    for (size_t c = 0; c < cells.size() && c < widest.size(); ++c) {
      auto& best = widest[c];
      if (best.size() < kWidestCandidates) {
        best.push_back(std::move(cells[c]));
        continue;
      }
      auto shortest = std::min_element(best.begin(), best.end(), [](const auto& a, const auto& b) {
        return a.size() < b.size();
      });
      if (cells[c].size() > shortest->size()) *shortest = std::move(cells[c]);
    }
  }
  constexpr int kTrailingPadding = 12;
  for (int c = 0; c < columns; ++c) {
    int width = 0;
    for (const std::wstring& text : widest[static_cast<size_t>(c)])
      width = std::max(width, list.StringWidth(text));
    // Example: a widest text of 180 pixels in the first column with 16-pixel small icons gives 180
    // + 12 + 16 = 208.
    width += kTrailingPadding + (c == 0 ? ::GetSystemMetrics(SM_CXSMICON) : 0);
    SizeColumnForCells(list.Handle(), c, width);
  }
}

void ResultWindow::RedrawRows(int row) {
  // A negative row repaints the whole list, otherwise only that row; either way the cell cache is
  // dropped so changed marks and states are read again.
  cachedRow_ = -1;
  HWND list = Item(IDC_RES_ENTRIES);
  if (row < 0)
    ::InvalidateRect(list, nullptr, FALSE);
  else
    ::SendMessageW(list, LVM_REDRAWITEMS, row, row);
}

void ResultWindow::RefreshIcons() {
  RedrawRows();
  UpdateStatusBar();
}

void ResultWindow::UpdateStatusBar() {
  // Panels: the running function's title, the visible entries' totals and the marked ones.
  const std::wstring texts[3] = {g_run.CurrentFunctionTitle, EntriesPanelText(),
                                 MarkedPanelText()};
  for (int i = 0; i < 3; ++i)
    ::SendMessageW(status_, SB_SETTEXTW, i, reinterpret_cast<LPARAM>(texts[i].c_str()));
  // The hint shows while results exist and no visible entry is marked; Layout runs only when its
  // visibility changes, judged by the style bit as in Layout, and SW_SHOWNA shows it without
  // activating it.
  const bool hint = !g_result.empty() && !AnyShownMarked();
  if (hint != ((::GetWindowLongW(hint_, GWL_STYLE) & WS_VISIBLE) != 0)) {
    ::ShowWindow(hint_, hint ? SW_SHOWNA : SW_HIDE);
    Layout();
  }
}

int ResultWindow::SelectedEntry() const {
  // The first selected row's entry, -1 when no row is selected.
  return EntryOfRow(ListView(Item(IDC_RES_ENTRIES)).NextSelected());
}

void ResultWindow::ToggleMark(int row) {
  const int i = EntryOfRow(row);
  if (i < 0) return;
  ResultEntry& e = g_result[static_cast<size_t>(i)];
  // While an application is moved, a marked directory entry cannot be unmarked; marking one stays
  // possible.
  if (g_run.FunctionState == kFunctionMoveApp && e.Kind == kKindDirectory && e.Marked) {
    TheUi().Message(L"Das Verzeichnis muß verschoben werden, um die Funktion auszuführen!",
                    L"Deaktivierung nicht möglich!", MsgIcon::Exclamation);
    return;
  }
  e.Marked = e.Marked ? 0 : 1;
  RedrawRows(row);
  UpdateStatusBar();
}

void ResultWindow::ShowEntryInfo() {
  // While the dialog itself is not visible yet, the frame's visibility says nothing and the info
  // is filled anyway; once it shows, a hidden frame means there is nothing to fill.
  if (!::IsWindowVisible(Item(IDC_RES_INFOFRAME)) && ::IsWindowVisible(hwnd_)) return;
  const int i = SelectedEntry();
  const int k = listedKind_;
  // The same kinds as in SetToolState decide whether the frame is used; the two lists must be
  // changed together.
  const bool frame = k == 1 || k == 2 || k == 3 || k == 5 || k == 6 || k == 7 || k == 10;
  if (!frame || i < 0) return;
  const ResultEntry& e = g_result[static_cast<size_t>(i)];
  const std::wstring path = ExpandedFullPath(e);
  SetItemText(IDC_RES_INFOFRAME, FrameCaption(Item(IDC_RES_INFOFRAME), path));
  // For a missing file an empty path is passed instead of the missing one.
  DrawFileIcon(FileExists(path) ? path : L"", Item(IDC_RES_INFOICON));
  std::wstring label = LengthAndDate(path);
  // Shortcuts start the label with an empty line and, like fonts, show no description.
  if (e.Kind == kKindShortcut) {
    label = L"\r\n" + label;
  } else if (e.Kind == kKindLibrary && !e.Extra.empty()) {
    label += L"\r\nVersion: " + e.Extra;
  } else if ((e.Kind == kKindIniSection || e.Kind == kKindIniEntry) && !e.Extra.empty()) {
    label += L"\r\nAbschnitt: " + e.Extra;
  }
  if (e.Kind != kKindShortcut && e.Kind != kKindFont && !e.Descr.empty())
    label += L"\r\n" + e.Descr;
  SetItemText(IDC_RES_INFOLABEL, label);

  if (e.Kind == kKindFont) {
    // The text entered in this run wins over the saved setting; e.Extra is passed as the full
    // name, so an empty Extra lets DrawFontSample read it from the file.
    sample_.DrawFontSample(path, e.Extra, Item(IDC_RES_SAMPLE),
                           g_sampleText.empty() ? g_settings.Schriftmuster : g_sampleText);
  }
}

// ---- commands --------------------------------------------------------------------------

void ResultWindow::OnInfo() {
  // Directories show their folder's usage, submenus and registry entries nothing, and every other
  // kind file info only when the expanded path is an existing file.
  const int i = SelectedEntry();
  if (i < 0) return;
  const ResultEntry& e = g_result[static_cast<size_t>(i)];
  switch (e.Kind) {
    case kKindDirectory:
      OnDirInfo();
      return;
    case kKindSubmenu:
    case kKindRegValue:
    case kKindRegKey:
      return;
    default: {
      const std::wstring path = ExpandedFullPath(e);
      if (FileExists(path)) ShowFileInfo(path);
    }
  }
}

void ResultWindow::OnDirInfo() {
  const int i = SelectedEntry();
  if (i < 0) return;
  const ResultEntry& e = g_result[static_cast<size_t>(i)];
  // A directory entry is its own directory; any other entry names a file in
  // its Path.
  ShowDirectoryUsage(e.Kind == kKindDirectory ? e.Path : ExpandedFullPath(e), hwnd_);
}

void ResultWindow::OnView() {
  const int i = SelectedEntry();
  if (i < 0) return;
  const ResultEntry& e = g_result[static_cast<size_t>(i)];
  const std::wstring path = ExpandedFullPath(e);
  if (!FileExists(path)) return;
  std::wstring key, value;
  // INI kinds open in the program's text viewer with section and key where known, fonts open with
  // their shell handler, and every other kind starts the configured viewer, Notepad when none is
  // set, with the path appended.
  switch (e.Kind) {
    case kKindIniFile:
      TheUi().ShowTextFile(path, L"", L"");
      return;
    case kKindIniSection:
      TheUi().ShowTextFile(path, L"", L"[" + e.Extra + L"]");
      return;
    case kKindIniEntry:
      // Only names ending in ".ini" are split: the key, or the value when the key is empty, is
      // passed with the section in brackets; other files get the whole Content and no section.
      if (EndsWithNoCase(e.Name, L".ini")) {
        SplitEntry(e.Content, key, value);
        TheUi().ShowTextFile(path, key.empty() ? value : key, L"[" + e.Extra + L"]");
      } else {
        TheUi().ShowTextFile(path, e.Content, L"");
      }
      return;
    case kKindFont:
      ::ShellExecuteW(hwnd_, L"open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
      return;
    default: {
      std::wstring cmd = g_sys.ViewerCommand.empty() ? L"Notepad" : g_sys.ViewerCommand;
      cmd += L" " + path;
      STARTUPINFOW si{};
      si.cb = sizeof si;
      PROCESS_INFORMATION pi{};
      // CreateProcessW may write into its command line, hence the writable cmd.data(); both
      // handles are closed at once because the viewer is not waited for.
      if (::CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                           &pi)) {
        ::CloseHandle(pi.hThread);
        ::CloseHandle(pi.hProcess);
      }
    }
  }
}

// Builds one of three popups: marks, copying, or options. The options menu holds the running
// function's filters, checked by their bits, and for fonts a toggle whose text follows the
// selected font's state; an empty list or an empty menu opens nothing.
void ResultWindow::ShowMenu(int which, bool atCursor) {
  HMENU menu = ::CreatePopupMenu();
  auto add = [&](int id, const wchar_t* text, bool checked = false, bool enabled = true) {
    ::AppendMenuW(menu, MF_STRING | (checked ? MF_CHECKED : 0) | (enabled ? 0 : MF_GRAYED), id,
                  text);
  };
  if (which == IDC_RES_MARKMENU) {
    // Captions with id 0, grayed, so they cannot be chosen.
    add(0, L"Sichtbare Einträge:", false, false);
    add(IDM_RES_KIND_MARK, L"Alle &markieren");
    add(IDM_RES_KIND_UNMARK, L"Alle &demarkieren");
    add(IDM_RES_KIND_GREEN, L"Nur &Grüne markieren");
    add(IDM_RES_KIND_GREENYELLOW, L"Nur Grüne und G&elbe markieren");
    ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    add(0, L"Alle Einträge:", false, false);
    add(IDM_RES_ALL_MARK, L"&Alle markieren");
    add(IDM_RES_ALL_UNMARK, L"A&lle demarkieren");
    add(IDM_RES_ALL_GREEN, L"Nur G&rüne markieren");
    add(IDM_RES_ALL_GREENYELLOW, L"Nur Grüne und Gel&be markieren");
  } else if (which == IDC_RES_COPYMENU) {
    add(IDM_RES_CLIPBOARD, L"Einträge in &Zwischenablage");
    add(IDM_RES_SAVE, L"&Ergebnis speichern...");
    ::SetMenuDefaultItem(menu, IDM_RES_CLIPBOARD, FALSE);
  } else {
    if (ListView(Item(IDC_RES_ENTRIES)).Count() == 0) {
      ::DestroyMenu(menu);
      return;
    }
    if (g_run.FunctionState == kFunctionDuplicates) {
      add(IDM_RES_FILTER_SIZE, L"&Gleiche Größe", filterBits_ & 1);
      add(IDM_RES_FILTER_DATE, L"Gleiches &Datum", filterBits_ & 2);
      if (HasKind(kKindLibrary)) add(IDM_RES_FILTER_VERSION, L"Gleiche &Version", filterBits_ & 4);
    } else if (g_run.FunctionState == kFunctionWindowsCleanup) {
      add(IDM_RES_FILTER_REMOVABLE, L"&Wechseldatenträger ausblenden", filterBits_ & 1);
      add(IDM_RES_FILTER_TMP, L"&TMP-Einträge ausblenden", filterBits_ & 2);
    }
    const int i = SelectedEntry();
    if (listedKind_ == kKindFont && i >= 0) {
      if (::GetMenuItemCount(menu) > 0) ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
      add(IDM_RES_FONT_TOGGLE, g_result[static_cast<size_t>(i)].SysFlag ? L"&Schrift deaktivieren"
                                                                         : L"&Schrift aktivieren");
    }
    if (::GetMenuItemCount(menu) == 0) {
      ::DestroyMenu(menu);
      return;
    }
  }
  POINT pt;
  ::GetCursorPos(&pt);
  // From a toolbar button the menu opens above it, TPM_BOTTOMALIGN putting its bottom at the
  // button's top-left corner; a right click in the list opens it at the cursor.
  if (!atCursor) {
    RECT r{};
    const auto index = ::SendMessageW(toolbar_, TB_COMMANDTOINDEX, which, 0);
    ::SendMessageW(toolbar_, TB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&r));
    pt = {r.left, r.top};
    ::ClientToScreen(toolbar_, &pt);
  }
  const int cmd = ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_BOTTOMALIGN | TPM_LEFTALIGN, pt.x,
                                   pt.y, 0, hwnd_, nullptr);
  ::DestroyMenu(menu);
  // TPM_RETURNCMD returns the chosen id, which is then sent as WM_COMMAND so OnCommand handles
  // menu and toolbar commands alike; 0 means nothing was chosen.
  if (cmd > 0) ::SendMessageW(hwnd_, WM_COMMAND, cmd, 0);
}

void ResultWindow::OnMark(int id) {
  const bool allKinds = id >= IDM_RES_ALL_MARK;
  const int kind = allKinds ? -1 : listedKind_;
  // Kind-only choices need a listed kind.
  if (!allKinds && kind < 0) return;
  // The "Alle Einträge" ids lie 4 above their twins for the listed kind, so IDM_RES_ALL_GREEN
  // (3206) maps to IDM_RES_KIND_GREEN (3202), with kind -1 in place of the listed kind.
  switch (allKinds ? id - (IDM_RES_ALL_MARK - IDM_RES_KIND_MARK) : id) {
    case IDM_RES_KIND_MARK:
      MarkEntries(-1, kind);
      break;
    case IDM_RES_KIND_UNMARK:
      MarkEntries(0, kind);
      break;
    case IDM_RES_KIND_GREEN:
      // The colour choices first unmark with 0, then mark by the colour mask, so earlier marks of
      // other colours do not remain.
      MarkEntries(0, kind);
      MarkEntries(kMarkGreen, kind);
      break;
    case IDM_RES_KIND_GREENYELLOW:
      MarkEntries(0, kind);
      MarkEntries(kMarkGreen | kMarkYellow, kind);
      break;
  }
  RefreshIcons();
}

void ResultWindow::OnFilter(int bit) {
  // Toggles the bit and applies the running function's filter to all of g_result; any function
  // other than the duplicate search gets the cleanup filter. FillTypes then rebuilds kinds and
  // rows from the new Shown flags.
  filterBits_ ^= bit;
  if (g_run.FunctionState == kFunctionDuplicates)
    ApplyDuplicateFilter(filterBits_);
  else
    ApplyCleanupFilter(filterBits_);
  FillTypes();
  UpdateStatusBar();
}

// Fonts are registered as "<full name> (True Type)" = file name (fonts folder) or
// path; unregistering writes no log record (nothing is deleted).
void ResultWindow::OnFontToggle() {
  const int i = SelectedEntry();
  if (i < 0) return;
  ResultEntry& e = g_result[static_cast<size_t>(i)];
  if (e.Kind != kKindFont) return;
  const std::wstring full = EntryFullPath(e);
  std::wstring folder = e.Path;
  RemoveBackslash(folder);
  std::wstring fontsDir = g_sys.FontsDir;
  RemoveBackslash(fontsDir);
  // A font in the fonts folder is registered by file name, any other by full path: folder
  // "C:\Windows\Fonts\" and name "a.ttf" give "a.ttf". Trailing backslashes are removed from both
  // folders so they compare equal.
  const std::wstring resource = EqualsNoCase(folder, fontsDir) ? e.Name : full;
  const std::wstring valueName = e.Extra + L" (True Type)";
  // SysFlag gives the current state: an active font is removed and its registry value deleted, an
  // inactive one added and registered. The registry and the entry change only after the font call
  // succeeded.
  const bool deactivate = e.SysFlag != 0;
  bool ok;
  if (deactivate) {
    ok = ::RemoveFontResourceW(resource.c_str()) != 0;
    if (ok) {
      HKEY key = nullptr;
      if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, g_sys.FontsKey.c_str(), 0, KEY_SET_VALUE, &key) ==
          ERROR_SUCCESS) {
        ::RegDeleteValueW(key, valueName.c_str());
        ::RegCloseKey(key);
      }
      e.SysFlag = 0;
      // Deactivating turns a yellow entry green and activating turns a green one yellow; other
      // colours stay.
      if (e.Colour == kYellow) e.Colour = kGreen;
    }
  } else {
    ok = ::AddFontResourceW(resource.c_str()) != 0;
    if (ok) {
      WriteRegValue(HKEY_LOCAL_MACHINE, g_sys.FontsKey, valueName, resource, REG_SZ);
      e.SysFlag = 1;
      if (e.Colour == kGreen) e.Colour = kYellow;
    }
  }
  if (!ok) {
    TheUi().Message(L"Die Schrift\r\n" + e.Extra + L"\r\nkonnte nicht " +
                        (deactivate ? L"de" : L"") +
                        L"aktiviert werden!\r\nStarten Sie bitte Windows neu und versuchen es "
                        L"erneut.",
                    L"Fehlgeschlagen", MsgIcon::Stop);
    return;
  }
  ::SendMessageTimeoutW(HWND_BROADCAST, WM_FONTCHANGE, 0, 0, SMTO_ABORTIFHUNG, 1000, nullptr);
  RefreshIcons();  // the row's status cell and icon are read again
}

void ResultWindow::CopyToClipboard() {
  ListView list(Item(IDC_RES_ENTRIES));
  std::wstring text;
  // The rows as listed, in their current sort order, one line each ending in CR LF.
  for (int row = 0; row < list.Count(); ++row) text += ListViewRowText(list.Handle(), row) + L"\r\n";
  if (!::OpenClipboard(hwnd_)) return;
  ::EmptyClipboard();
  // The byte count includes the terminator: 3 characters take 8 bytes.
  const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  if (HGLOBAL mem = ::GlobalAlloc(GMEM_MOVEABLE, bytes)) {
    if (void* p = ::GlobalLock(mem)) {
      memcpy(p, text.c_str(), bytes);
      ::GlobalUnlock(mem);
      // Once SetClipboardData succeeds the clipboard owns the memory; only on failure is it freed
      // here.
      if (!::SetClipboardData(CF_UNICODETEXT, mem)) ::GlobalFree(mem);
    } else {
      ::GlobalFree(mem);
    }
  }
  ::CloseClipboard();
}

void ResultWindow::SaveAs() {
  FileDialogSpec spec;
  spec.title = L"Ergebnis sichern als...";
  spec.defaultExt = L"VXR";
  spec.initialDir = g_sys.ProgramDir;
  spec.filter = {{L"Ergebnisdateien (*.VXR)", L"*.vxr"}, {L"Alle Dateien", L"*.*"}};
  const std::wstring name = TheUi().SaveFileDialog(spec);
  // An empty name means no file was chosen, and nothing is saved.
  if (!name.empty()) SaveResult(name);
}

void ResultWindow::OnContinue() {
  if (!AnyShownMarked()) {
    TheUi().Message(L"Es ist kein Eintrag markiert, es gibt also nichts auszuführen." L"\r\n"
                    L"Bitte markieren Sie zuerst die gewünschten Einträge oder beenden Sie mit "
                    L"\"Abbrechen\".",
                    L"Nichts markiert", MsgIcon::Information);
    return;
  }
  // The handler decides whether the window closes with IDOK by calling this lambda; a replacement
  // set through SetResultContinueHandler takes the place of ConfirmAndExecuteResult.
  auto close = [this] { Close(IDOK); };
  if (g_continue)
    g_continue(close);
  else
    ConfirmAndExecuteResult(close);
}

void ResultWindow::OnSampleClick() {
  const std::wstring current = g_sampleText.empty() ? g_settings.Schriftmuster : g_sampleText;
  const std::wstring text =
      TheUi().InputBox(L"Bitte geben Sie den Mustertext ein", L"Mustertext ändern", current);
  // An empty answer keeps the old text; a new one lasts for this run only and is not written to
  // the settings.
  if (text.empty()) return;
  g_sampleText = text;
  SetItemText(IDC_RES_SAMPLE, text);
}

// Closing hides the window at once (the execution that may follow runs while it
// is gone) and ends the modal loop; the owner is enabled again by the loop.
void ResultWindow::Close(INT_PTR result) {
  // Only the first close in a run stores the size, so later windows open at that size even if this
  // one was resized again.
  if (g_rememberedSize.cx == 0) {
    RECT r = Rect();
    g_rememberedSize = {r.right - r.left, r.bottom - r.top};
  }
  // The marks handler is cleared before the window goes, so later mark changes no longer reach it.
  SetMarksChangedHandler({});
  ::ShowWindow(hwnd_, SW_HIDE);
  End(result);
}

BOOL ResultWindow::OnCommand(int id, int code, HWND) {
  switch (id) {
    case IDOK:
      OnContinue();
      return TRUE;
    case IDCANCEL:
      Close(IDCANCEL);
      return TRUE;
    case IDC_RES_INFO:
      OnInfo();
      return TRUE;
    case IDC_RES_VIEW:
      OnView();
      return TRUE;
    case IDC_RES_DIRINFO:
      OnDirInfo();
      return TRUE;
    case IDC_RES_MARKMENU:
    case IDC_RES_COPYMENU:
    case IDC_RES_OPTIONS:
      ShowMenu(id);
      return TRUE;
    case IDC_RES_MARKNONE:
      MarkEntries(0, -1);
      RefreshIcons();
      return TRUE;
    case IDM_RES_CLIPBOARD:
      CopyToClipboard();
      return TRUE;
    case IDM_RES_SAVE:
      SaveAs();
      return TRUE;
    case IDM_RES_FONT_TOGGLE:
      OnFontToggle();
      return TRUE;
    case IDC_RES_SAMPLE:
      // A click on the sample field lets the user change the sample text.
      if (code == STN_CLICKED) OnSampleClick();
      return TRUE;
    default:
      if (id >= IDM_RES_KIND_MARK && id <= IDM_RES_ALL_GREENYELLOW) {
        OnMark(id);
        return TRUE;
      }
      if (id >= IDM_RES_FILTER_SIZE && id <= IDM_RES_FILTER_TMP) {
        // Size, date and version give bits 1, 2 and 4 counted from IDM_RES_FILTER_SIZE; removable
        // and TMP give 1 and 2 counted from IDM_RES_FILTER_REMOVABLE. Example: 3302 gives 1 << 2 =
        // 4.
        const int bit = id <= IDM_RES_FILTER_VERSION ? 1 << (id - IDM_RES_FILTER_SIZE)
                                                     : 1 << (id - IDM_RES_FILTER_REMOVABLE);
        OnFilter(bit);
        return TRUE;
      }
      return FALSE;
  }
}

BOOL ResultWindow::OnNotify(NMHDR* hdr) {
  switch (hdr->idFrom) {
    case IDC_RES_TYPES:
      if (hdr->code == LVN_ITEMCHANGED) {
        auto* nm = reinterpret_cast<NMLISTVIEW*>(hdr);
        // Only a newly gained selection switches the kind; losing or keeping it changes nothing.
        if ((nm->uChanged & LVIF_STATE) && (nm->uNewState & LVIS_SELECTED) &&
            !(nm->uOldState & LVIS_SELECTED))
          SelectKind(static_cast<int>(ListView(hdr->hwndFrom).Data(nm->iItem)));
      }
      return TRUE;
    case IDC_RES_ENTRIES:
      switch (hdr->code) {
        case NM_CLICK: {
          auto* nm = reinterpret_cast<NMITEMACTIVATE*>(hdr);
          // A click within 300 twips of the list's left edge hits the icon and toggles the mark;
          // every click updates the info.
          if (nm->iItem >= 0 && nm->ptAction.x < TwipsToPxX(300)) ToggleMark(nm->iItem);
          ShowEntryInfo();
          return TRUE;
        }
        case NM_DBLCLK:
          OnInfo();
          return TRUE;
        case NM_RCLICK:
          // A right click opens the options menu at the cursor.
          ShowMenu(IDC_RES_OPTIONS, true);
          return TRUE;
        case LVN_GETDISPINFOW:
          AnswerDisplayInfo(reinterpret_cast<NMLVDISPINFOW*>(hdr));
          return TRUE;
        case LVN_COLUMNCLICK:
          SortRows(reinterpret_cast<NMLISTVIEW*>(hdr)->iSubItem);
          return TRUE;
        case LVN_ITEMCHANGED: {
          auto* nm = reinterpret_cast<NMLISTVIEW*>(hdr);
          if ((nm->uChanged & LVIF_STATE) && (nm->uNewState & LVIS_SELECTED)) ShowEntryInfo();
          return TRUE;
        }
        case LVN_KEYDOWN:
          // The space bar marks like a click on the icon; other keys only move.
          if (reinterpret_cast<NMLVKEYDOWN*>(hdr)->wVKey == VK_SPACE) {
            const int row = ListView(hdr->hwndFrom).NextSelected();
            if (row >= 0) ToggleMark(row);
          }
          return TRUE;
      }
      return FALSE;
    case IDC_RES_STATUS:
      // A click on the status bar shows the overview of all visible entries.
      if (hdr->code == NM_CLICK)
        TheUi().Message(OverviewText(ListView(Item(IDC_RES_ENTRIES)).Count()), L"Gesamt-Übersicht",
                        MsgIcon::Information);
      return TRUE;
    case IDC_RES_TOOLBAR:
      if (hdr->code == NM_DBLCLK) {
        // A double click on the toolbar switches its flat look on and off.
        flatToolbar_ = !flatToolbar_;
        SetFlatToolbar(toolbar_, flatToolbar_);
      }
      return TRUE;
  }
  // Tooltips ask for their text with the button's command id as idFrom.
  if (hdr->code == TTN_GETDISPINFOW) {
    auto* di = reinterpret_cast<NMTTDISPINFOW*>(hdr);
    for (const ToolButton& t : kTools)
      if (static_cast<int>(hdr->idFrom) == t.id) di->lpszText = const_cast<wchar_t*>(t.tip);
    return TRUE;
  }
  return FALSE;
}

INT_PTR ResultWindow::OnMessage(UINT msg, WPARAM, LPARAM lp, bool& handled) {
  handled = true;
  // The window cannot be sized below 8200 x 4000 twips, and Layout follows every size change.
  if (HandleSizing(msg, lp, 8200, 4000, [this] { Layout(); })) return 0;
  switch (msg) {
    // Undoes OnInit: removes the property and the marks handler and releases the font sample,
    // which gives the field its font back and removes a private font. handled is set false so the
    // dialog's own handling still sees the message.
    case WM_DESTROY:
      ::RemovePropW(Item(IDC_RES_ENTRIES), kRowsProp);
      SetMarksChangedHandler({});
      sample_.Release();
      // The list views own their image lists and free them with themselves.
      entryIcons_ = typeIcons_ = nullptr;
      handled = false;
      return 0;
  }
  handled = false;
  return 0;
}

// The same six icons for MarkListDialog, which destroys its list itself.
HIMAGELIST ResultEntryIcons() { return MakeEntryIcons(); }

namespace {
// The yellow disc's unmarked and marked image indexes, colour * 2 + mark as in IconOf.
constexpr int kGelb0 = kYellow * 2;
constexpr int kGelb1 = kYellow * 2 + 1;
}  // namespace

bool IsYellowRowMarked(HWND list, int row) {
  LVITEMW item{};
  item.mask = LVIF_IMAGE;
  item.iItem = row;
  // A failed ListView_GetItem counts as unmarked.
  return ListView_GetItem(list, &item) && item.iImage == kGelb1;
}

void SetYellowRowMark(HWND list, int row, bool on) {
  LVITEMW item{};
  item.mask = LVIF_IMAGE;
  item.iItem = row;
  item.iImage = on ? kGelb1 : kGelb0;
  ListView_SetItem(list, &item);
}

bool AnyYellowRowMarked(HWND list) {
  const int n = ListView_GetItemCount(list);
  for (int i = 0; i < n; ++i)
    if (IsYellowRowMarked(list, i)) return true;
  return false;
}

// Sets x in every case. Without an item in the notification, a subitem hit test at the click point
// finds the row; -1 stays when the point lies on no row.
int ClickedListRow(const NMHDR* hdr, int& x) {
  const auto* nm = reinterpret_cast<const NMITEMACTIVATE*>(hdr);
  x = nm->ptAction.x;
  if (nm->iItem >= 0) return nm->iItem;
  LVHITTESTINFO hit{};
  hit.pt = nm->ptAction;
  const int row = ListView_SubItemHitTest(hdr->hwndFrom, &hit);
  return row >= 0 ? row : hit.iItem;
}

// The mark area is the first 300 twips: at 15 twips per pixel that is x < 20; the max keeps at
// least one pixel when a pixel spans more than 300 twips.
bool OnMarkArea(int x) { return x < std::max(1, 300 / TwipsPerPixelX()); }

}  // namespace vx
