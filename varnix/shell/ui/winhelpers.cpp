/*
 * Win32 helpers for the shell's windows: placing windows, a tiled background picture and a file
 * icon kept as window properties, the common file, folder and print dialogs, starting programs,
 * and list box and list view work, including sorting by a column with number-aware cell comparison
 * and sizing columns. Watermark and icon objects belong to the window they hang on; one subclass
 * paints the watermark and frees both when the window goes away. Module-level state holds the main
 * window, used as a fallback for centring, and two optional opener callbacks. Without those
 * callbacks, ShowFileInfo and ShowDirectoryUsage show a placeholder. A property on each sorted
 * list view remembers the last column and direction.
 */
#include "varnix/shell/ui/winhelpers.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "common/ui/controls.h"
#include "common/ui/window.h"
#include "varnix/shell/globals.h"

namespace vx {

namespace {

// Set through SetMainWindow; CenterForm falls back to it when there is no other active window to
// centre over.
HWND g_mainWindow = nullptr;
// Both openers stay null until their setters run; the Show functions then show a not-available
// notice instead.
FileInfoOpener g_fileInfoOpener = nullptr;
DirectoryUsageOpener g_directoryUsageOpener = nullptr;

// Rounds to the nearest pixel: at 15 twips per pixel, 40 twips give (40 + 7) / 15 = 3 and 12000
// give 800.
int TwipsToPixelsX(int twips) {
  int tpp = TwipsPerPixelX();
  return (twips + tpp / 2) / tpp;
}

// ---- Objects a window owns through us -------------------------------------------
// The watermark (a 140 x 140 tile and its pattern brush) and the icon shown by
// DrawFileIcon hang on the window as properties. One subclass per window paints
// the watermark on WM_ERASEBKGND and frees both on WM_NCDESTROY.

constexpr wchar_t kWatermarkProp[] = L"VxWatermark";
// Holds the HICON that SetPictureIcon was given, so it can be destroyed on replacement or when the
// window is destroyed.
constexpr wchar_t kIconProp[] = L"VxFileIcon";
// Last sort of a list view, encoded as described above ResetListViewSort.
constexpr wchar_t kSortProp[] = L"VxSortColumn";
constexpr UINT_PTR kSubclassId = 0x5658;  // "VX"
// Pictures larger than this are cropped to their top-left 140 x 140 pixels.
constexpr int kTileSize = 140;

struct Watermark {
  HBITMAP tile = nullptr;
  HBRUSH brush = nullptr;
};

Watermark* WatermarkOf(HWND h) { return static_cast<Watermark*>(::GetPropW(h, kWatermarkProp)); }

void DropWatermark(HWND h) {
  // RemovePropW both returns and detaches the pointer, so a second call finds nothing and does
  // nothing.
  Watermark* w = static_cast<Watermark*>(::RemovePropW(h, kWatermarkProp));
  if (!w) return;
  ::DeleteObject(w->brush);
  ::DeleteObject(w->tile);
  delete w;
}

void DropIcon(HWND h) {
  HICON icon = static_cast<HICON>(::RemovePropW(h, kIconProp));
  if (icon) ::DestroyIcon(icon);
}

LRESULT CALLBACK OwnedObjectsProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id,
                                  DWORD_PTR) {
  try {
    switch (msg) {
      case WM_ERASEBKGND:
        // Returning 1 reports the background as erased; without a watermark the default erase
        // runs.
        if (EraseWithWatermark(h, reinterpret_cast<HDC>(wp))) return 1;
        break;
      // WM_NCDESTROY is the window's last message: both owned objects are freed and the subclass
      // removed before it passes on.
      case WM_NCDESTROY:
        DropWatermark(h);
        DropIcon(h);
        ::RemoveWindowSubclass(h, &OwnedObjectsProc, id);
        break;
    }
  } catch (...) {
    // The exception is caught so it does not leave the window procedure; the message still goes to
    // DefSubclassProc.
    ReportException("OwnedObjectsProc");
  }
  return ::DefSubclassProc(h, msg, wp, lp);
}

void EnsureOwnedObjectsSubclass(HWND h) {
  // Installing the same procedure and id again only updates its data.
  ::SetWindowSubclass(h, &OwnedObjectsProc, kSubclassId, 0);
}

// 32-bit top-down DIB section; bits receives its pixels.
HBITMAP MakeDib(int width, int height) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = width;
  bi.bmiHeader.biHeight = -height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  // The pixel pointer is not kept, because the tile is filled through BitBlt.
  return ::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
}

// ---- Sorting ----------------------------------------------------------------------

std::wstring_view TrimBlanks(std::wstring_view s) {
  auto blank = [](wchar_t c) { return c == L' ' || c == L'\u00A0'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// A number as FormatNumber writes it: optional sign, digits in groups of three
// after a first group of one to three, joined by the thousands separator; or
// plain digits. "4.00.950" (a version) is therefore not a number.
bool ParseGroupedNumber(std::wstring_view s, std::wstring_view sep, long long& value) {
  bool negative = false;
  if (!s.empty() && (s.front() == L'-' || s.front() == L'+')) {
    negative = s.front() == L'-';
    s.remove_prefix(1);
  }
  // A lone sign, or an empty cell, is not a number.
  if (s.empty()) return false;
  long long v = 0;
  int digits = 0, groupLen = 0, groups = 0;
  bool grouped = false;
  for (size_t i = 0; i < s.size();) {
    wchar_t c = s[i];
    if (c >= L'0' && c <= L'9') {
      // Up to 18 digits always fit in a long long, so v cannot overflow.
      if (++digits > 18) return false;
      v = v * 10 + (c - L'0');
      ++groupLen;
      ++i;
      continue;
    }
    // Any other character, including a separator when none is defined, makes the cell text.
    if (sep.empty() || s.substr(i, sep.size()) != sep) return false;
    // Closing a group: the first may have 1 to 3 digits, every other exactly 3.
    if (groupLen == 0 || groupLen > 3 || (groups > 0 && groupLen != 3)) return false;
    grouped = true;
    ++groups;
    groupLen = 0;
    i += sep.size();
  }
  // Also rejects a trailing separator ("12.") and a last group of other than three digits
  // ("1.23").
  if (groupLen == 0 || (grouped && groupLen != 3)) return false;
  value = negative ? -v : v;
  return true;
}

int CompareCells(std::wstring_view a, std::wstring_view b, std::wstring_view sep) {
  a = TrimBlanks(a);
  b = TrimBlanks(b);
  long long na = 0, nb = 0;
  // Ranks order empty cells first, then numbers, then text, whatever the sort direction chosen
  // later.
  int ra = a.empty() ? 0 : ParseGroupedNumber(a, sep, na) ? 1 : 2;
  int rb = b.empty() ? 0 : ParseGroupedNumber(b, sep, nb) ? 1 : 2;
  if (ra != rb) return ra < rb ? -1 : 1;
  if (ra == 0) return 0;
  if (ra == 1) return na < nb ? -1 : na > nb ? 1 : 0;
  int r = ::CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.data(),
                           static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()));
  // CompareStringW returns 1, 2 or 3, which minus CSTR_EQUAL gives -1, 0 or 1; its failure value 0
  // counts as equal.
  return r == 0 ? 0 : r - CSTR_EQUAL;
}

}  // namespace

std::wstring ThousandsSeparator() {
  wchar_t buf[8] = {};
  int n = ::GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, buf, 8);
  // The returned count includes the terminating null; a failed call or an empty separator gives an
  // empty string, so only plain digits parse as numbers.
  return n > 1 ? std::wstring(buf, n - 1) : std::wstring();
}

namespace {

// LVM_SORTITEMS hands the compare function the items' data (lParam). The order
// is worked out beforehand as a rank per row; the compare function only looks
// the two ranks up by the rows' data.
struct RankByData {
  // Key is a row's item data, value its position in the finished order.
  std::unordered_map<LPARAM, int> rank;
};

int CALLBACK CompareByRank(LPARAM first, LPARAM second, LPARAM ctx) {
  const auto& rank = reinterpret_cast<const RankByData*>(ctx)->rank;
  auto a = rank.find(first), b = rank.find(second);
  // Data the map does not know compares as equal.
  if (a == rank.end() || b == rank.end()) return 0;
  return a->second < b->second ? -1 : a->second > b->second ? 1 : 0;
}

std::wstring RunFileDialog(HWND owner, const FileDialogSpec& spec, bool save) {
  constexpr size_t kMaxPath = 500;
  // One unit beyond the limit, with the initial name cut to 500, keeps the buffer null-terminated.
  std::wstring file(kMaxPath + 1, L'\0');
  std::copy_n(spec.initialFile.begin(), std::min(spec.initialFile.size(), kMaxPath), file.begin());
  std::wstring filter = FileDialogFilter(spec);
  std::wstring defExt = spec.defaultExt;
  // The dialog wants the default extension without its dot, so ".ini" becomes "ini".
  if (!defExt.empty() && defExt.front() == L'.') defExt.erase(0, 1);

  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner ? owner : ::GetActiveWindow();
  ofn.lpstrFilter = filter.c_str();
  // The spec's index counts from 0, the dialog's from 1; negative values choose the first filter.
  ofn.nFilterIndex = static_cast<DWORD>(std::max(spec.filterIndex, 0) + 1);
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.lpstrInitialDir = spec.initialDir.empty() ? nullptr : spec.initialDir.c_str();
  ofn.lpstrTitle = spec.title.empty() ? nullptr : spec.title.c_str();
  ofn.lpstrDefExt = defExt.empty() ? nullptr : defExt.c_str();
  // Nonzero flags replace the defaults entirely, so a caller must include OFN_EXPLORER and the
  // others itself.
  if (spec.flags) {
    ofn.Flags = spec.flags;
  } else {
    ofn.Flags = (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST) | OFN_HIDEREADONLY |
                OFN_LONGNAMES | OFN_EXPLORER;
  }
  BOOL ok = save ? ::GetSaveFileNameW(&ofn) : ::GetOpenFileNameW(&ofn);
  // Copying through c_str stops at the first null, dropping the buffer's unused padding.
  return ok ? std::wstring(file.c_str()) : std::wstring();
}

}  // namespace

// ---- Window placement ----------------------------------------------------------------

void SetMainWindow(HWND main) { g_mainWindow = main; }
HWND MainWindow() { return g_mainWindow; }

void CenterForm(HWND window, bool overActive) {
  RECT r{};
  if (!::GetWindowRect(window, &r)) return;
  const int width = r.right - r.left, height = r.bottom - r.top;
  const int screenW = ::GetSystemMetrics(SM_CXSCREEN), screenH = ::GetSystemMetrics(SM_CYSCREEN);
  int left = 0, top = 0;
  if (!overActive) {
    left = (screenW - width) / 2;
    top = (screenH - height) / 2;
  } else {
    HWND ref = ::GetActiveWindow();
    // Used when there is no active window, or the active one is the window being placed.
    if (!ref || ref == window) ref = g_mainWindow;
    RECT rr{0, 0, screenW, screenH};
    // Without a usable reference window, the whole screen serves as the frame to centre in.
    if (ref && ref != window && ::IsWindow(ref)) ::GetWindowRect(ref, &rr);
    left = rr.left + ((rr.right - rr.left) - width) / 2;
    top = rr.top + ((rr.bottom - rr.top) - height) / 2;

    RECT target{left, top, left + width, top + height};
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    RECT work{0, 0, screenW, screenH};
    // The monitor is picked from where the window would land, taking the nearest when that lies
    // off-screen.
    if (::GetMonitorInfoW(::MonitorFromRect(&target, MONITOR_DEFAULTTONEAREST), &mi)) {
      work = mi.rcWork;
    } else {
      ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    }
    // Right and bottom first, so that a window larger than the work area keeps
    // its caption on the screen.
    if (left + width > work.right) left = work.right - width;
    if (top + height > work.bottom) top = work.bottom - height;
    if (left < work.left) left = work.left;
    if (top < work.top) top = work.top;
  }
  POINT pos{left, top};
  // A child window is positioned in its parent's client coordinates, so the screen point is
  // converted.
  if ((::GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD) && ::GetParent(window)) {
    ::ScreenToClient(::GetParent(window), &pos);
  }
  ::SetWindowPos(window, nullptr, pos.x, pos.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- Background picture -------------------------------------------------------------

void PaintWatermark(HWND window, int pictureResourceId) {
  // With the pattern setting off, any watermark already on the window is removed.
  if (!g_settings.ShowPattern) {
    SetWatermarkPicture(window, nullptr);
    return;
  }
  auto picture = static_cast<HBITMAP>(::LoadImageW(::GetModuleHandleW(nullptr),
                                                   MAKEINTRESOURCEW(pictureResourceId),
                                                   IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  SetWatermarkPicture(window, picture);
  // The loaded picture can go at once, because SetWatermarkPicture copies it into a tile of its
  // own.
  if (picture) ::DeleteObject(picture);
}

void SetWatermarkPicture(HWND window, HBITMAP picture) {
  // The old watermark goes first, so a null or zero-size picture simply removes it.
  DropWatermark(window);
  BITMAP bm{};
  if (picture && ::GetObjectW(picture, sizeof bm, &bm) && bm.bmWidth > 0 && bm.bmHeight > 0) {
    // A 200 x 90 picture yields a 140 x 90 tile from its top-left corner.
    const int w = std::min<int>(bm.bmWidth, kTileSize), h = std::min<int>(bm.bmHeight, kTileSize);
    HBITMAP tile = MakeDib(w, h);
    HDC src = ::CreateCompatibleDC(nullptr);
    HDC dst = ::CreateCompatibleDC(nullptr);
    HBRUSH brush = nullptr;
    if (tile && src && dst) {
      HGDIOBJ oldSrc = ::SelectObject(src, picture);
      HGDIOBJ oldDst = ::SelectObject(dst, tile);
      ::BitBlt(dst, 0, 0, w, h, src, 0, 0, SRCCOPY);
      ::SelectObject(src, oldSrc);
      ::SelectObject(dst, oldDst);
      brush = ::CreatePatternBrush(tile);
    }
    if (src) ::DeleteDC(src);
    if (dst) ::DeleteDC(dst);
    // Tile and brush now belong to the window's Watermark and are freed by DropWatermark; when the
    // brush failed, the tile is deleted here.
    if (brush) {
      ::SetPropW(window, kWatermarkProp, new Watermark{tile, brush});
      EnsureOwnedObjectsSubclass(window);
    } else if (tile) {
      ::DeleteObject(tile);
    }
  }
  ::InvalidateRect(window, nullptr, TRUE);
}

HBRUSH WatermarkBrush(HWND window) {
  Watermark* w = WatermarkOf(window);
  return w ? w->brush : nullptr;
}

bool EraseWithWatermark(HWND window, HDC dc) {
  HBRUSH brush = WatermarkBrush(window);
  if (!brush || !dc) return false;
  RECT rc{};
  ::GetClientRect(window, &rc);
  POINT old{};
  ::SetBrushOrgEx(dc, 0, 0, &old);
  ::FillRect(dc, &rc, brush);
  ::SetBrushOrgEx(dc, old.x, old.y, nullptr);
  return true;
}

// ---- Common dialogs -------------------------------------------------------------------

std::wstring FileDialogFilter(const FileDialogSpec& spec) {
  // The dialog expects pairs of null-terminated strings, description then pattern, with one more
  // null closing the list.
  std::wstring f;
  auto add = [&f](const std::wstring& description, const std::wstring& pattern) {
    f += description;
    f.push_back(L'\0');
    f += pattern;
    f.push_back(L'\0');
  };
  if (spec.filter.empty()) add(L"Alle Dateien", L"*.*");
  for (const auto& [description, pattern] : spec.filter) add(description, pattern);
  f.push_back(L'\0');
  return f;
}

std::wstring OpenFileDialog(HWND owner, const FileDialogSpec& spec) {
  return RunFileDialog(owner, spec, false);
}

std::wstring SaveFileDialog(HWND owner, const FileDialogSpec& spec) {
  return RunFileDialog(owner, spec, true);
}

std::wstring BrowseForFolder(HWND owner, std::wstring_view title, std::wstring* displayName) {
  wchar_t name[MAX_PATH] = {};
  std::wstring t(title);
  BROWSEINFOW bi{};
  bi.hwndOwner = owner ? owner : ::GetActiveWindow();
  bi.pszDisplayName = name;
  bi.lpszTitle = t.c_str();
  bi.ulFlags = BIF_RETURNONLYFSDIRS;
  // Null when the user cancels.
  PIDLIST_ABSOLUTE pidl = ::SHBrowseForFolderW(&bi);
  if (!pidl) return {};
  wchar_t path[MAX_PATH] = {};
  BOOL ok = ::SHGetPathFromIDListW(pidl, path);
  ::CoTaskMemFree(pidl);
  // The display name is filled whenever a folder was chosen, even when it has no file-system path.
  if (displayName) *displayName = name;
  return ok ? std::wstring(path) : std::wstring();
}

namespace {
// The hook only sets the caption: its text comes in the dialog's lCustData.
UINT_PTR CALLBACK PrintTitleHook(HWND dialog, UINT msg, WPARAM, LPARAM lp) {
  if (msg == WM_INITDIALOG) {
    const auto* pd = reinterpret_cast<const PRINTDLGW*>(lp);
    ::SetWindowTextW(dialog, reinterpret_cast<const wchar_t*>(pd->lCustData));
    return TRUE;
  }
  return FALSE;
}
}  // namespace

PrintChoice PrintDialog(DWORD flags, const wchar_t* title, HWND owner) {
  PRINTDLGW pd{};
  pd.lStructSize = sizeof pd;
  pd.hwndOwner = owner ? owner : ::GetActiveWindow();
  // PD_RETURNDC is always added so that a confirmed dialog hands back a device context, which
  // choice.dc takes over.
  pd.Flags = flags | PD_RETURNDC;
  if (title) {
    pd.Flags |= PD_ENABLEPRINTHOOK;
    pd.lpfnPrintHook = &PrintTitleHook;
    pd.lCustData = reinterpret_cast<LPARAM>(title);
  }
  PrintChoice choice;
  if (::PrintDlgW(&pd)) {
    choice.ok = true;
    choice.selectionOnly = (pd.Flags & PD_SELECTION) != 0;
    choice.printToFile = (pd.Flags & PD_PRINTTOFILE) != 0;
    choice.dc.Reset(pd.hDC);
  }
  // The device mode and names handles are freed on every path, because the caller receives only
  // the DC and the flags.
  if (pd.hDevMode) ::GlobalFree(pd.hDevMode);
  if (pd.hDevNames) ::GlobalFree(pd.hDevNames);
  return choice;
}

// ---- Programs ----------------------------------------------------------------------------

bool StartCommand(const std::wstring& commandLine) {
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION pi{};
  // CreateProcessW may write into its command-line buffer, so it gets a modifiable copy.
  std::wstring cmd = commandLine;
  if (!::CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
    return false;
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
  return true;
}

// ---- Text boxes and lists --------------------------------------------------------------

void SelectAllText(HWND edit) { ::SendMessageW(edit, EM_SETSEL, 0, -1); }

void SelectAllItems(HWND list, bool selected) {
  switch (KindOf(list)) {
    case ControlKind::ListView:
      ListView(list).SetSelected(-1, selected);
      break;
    case ControlKind::ListBox: {
      RedrawOff quiet(list);
      ListBox(list).SetSelected(-1, selected);
      break;
    }
    default:
      break;
  }
}

int CountSelected(HWND list, bool firstOnly) {
  switch (KindOf(list)) {
    case ControlKind::ListView: {
      ListView lv(list);
      // NextSelected(-1) gives -1 when nothing is selected, so firstOnly returns the first
      // selected index plus one, or 0.
      return firstOnly ? lv.NextSelected(-1) + 1 : lv.SelectedCount();
    }
    case ControlKind::ListBox: {
      ListBox lb(list);
      return firstOnly ? lb.FirstSelected() + 1 : lb.SelectedCount();
    }
    default:
      return 0;
  }
}

void RemoveSelectedItems(HWND list) {
  switch (KindOf(list)) {
    case ControlKind::ListView: {
      ListView lv(list);
      std::vector<int> rows;
      // Indices are gathered first and deleted from the highest down, so each deletion leaves the
      // rows still to be deleted at their indices.
      for (int i = lv.NextSelected(-1); i >= 0; i = lv.NextSelected(i)) rows.push_back(i);
      RedrawOff quiet(list);
      for (auto it = rows.rbegin(); it != rows.rend(); ++it) lv.DeleteRow(*it);
      break;
    }
    case ControlKind::ListBox: {
      ListBox lb(list);
      RedrawOff quiet(list);
      // Walking backwards for the same reason: deleting item i does not move any lower item.
      for (int i = lb.Count() - 1; i >= 0; --i) {
        if (lb.IsSelected(i)) lb.Delete(i);
      }
      break;
    }
    default:
      break;
  }
}

std::wstring ListViewRowText(HWND listView, int row) {
  ListView lv(listView);
  if (row < 0 || row >= lv.Count()) return {};
  // Treated as at least one column, so a list without columns still yields the text of column 0.
  const int columns = std::max(lv.ColumnCount(), 1);
  std::wstring text = lv.CellText(row, 0);
  for (int c = 1; c < columns; ++c) {
    text.push_back(L'\t');
    text += lv.CellText(row, c);
  }
  return text;
}

int CompareListCells(std::wstring_view a, std::wstring_view b) {
  return CompareCells(a, b, ThousandsSeparator());
}

int CompareListCells(std::wstring_view a, std::wstring_view b, std::wstring_view separator) {
  return CompareCells(a, b, separator);
}


// The property holds (column + 1) * 2 + descending of the last sort.
//
// The rows' data identifies them while the control sorts. LVM_SORTITEMSEX is no
// use here: Wine passes positions in the half-sorted copy, while reading a row by
// position still sees the old order. When the data does not tell the rows apart,
// each row carries its old position as data during the sort and gets its own data
// back afterwards (two LVM_SETITEM per row: slower on long lists).
void ResetListViewSort(HWND listView) { ::RemovePropW(listView, kSortProp); }

void SortListViewByColumn(HWND listView, int column) {
  ListView lv(listView);
  // Negative columns and owner-data lists, which keep no rows of their own, are left alone, and
  // the stored state is not touched.
  if (column < 0 || (::GetWindowLongPtrW(listView, GWL_STYLE) & LVS_OWNERDATA)) return;
  auto last = reinterpret_cast<INT_PTR>(::GetPropW(listView, kSortProp));
  // Column 2 stores 6 ascending; clicking it again while 6 is stored gives descending, stored as
  // 7; a third click finds 7 and sorts ascending. A different column always starts ascending.
  const bool descending = last != 0 && last / 2 - 1 == column && (last & 1) == 0;
  ::SetPropW(listView, kSortProp,
             reinterpret_cast<HANDLE>(static_cast<INT_PTR>((column + 1) * 2 + (descending ? 1 : 0))));

  const int n = lv.Count();
  std::vector<std::wstring> keys(n);
  std::vector<LPARAM> data(n);
  for (int i = 0; i < n; ++i) {
    keys[i] = lv.CellText(i, column);
    data[i] = lv.Data(i);
  }
  const std::wstring sep = ThousandsSeparator();
  std::vector<int> order(n);
  for (int i = 0; i < n; ++i) order[i] = i;
  // A stable sort keeps rows with equal keys in their present order; descending only flips the
  // test and stays stable.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    int r = CompareCells(keys[a], keys[b], sep);
    return descending ? r > 0 : r < 0;
  });

  RankByData byData;
  bool distinct = true;
  for (int pos = 0; pos < n && distinct; ++pos) {
    // Stops at the first row whose data another row already has.
    distinct = byData.rank.emplace(data[order[pos]], pos).second;
  }
  // Distinct data: the control sorts by looking up each row's rank through its data.
  if (distinct) {
    ::SendMessageW(listView, LVM_SORTITEMS, reinterpret_cast<WPARAM>(&byData),
                   reinterpret_cast<LPARAM>(&CompareByRank));
    return;
  }
  byData.rank.clear();
  for (int pos = 0; pos < n; ++pos) byData.rank.emplace(order[pos], pos);
  // Each row gets its current position as data, so the rank map keyed by old positions can order
  // them.
  for (int i = 0; i < n; ++i) lv.SetData(i, i);
  ::SendMessageW(listView, LVM_SORTITEMS, reinterpret_cast<WPARAM>(&byData),
                 reinterpret_cast<LPARAM>(&CompareByRank));
  // After the sort each row's data names its old position, which picks its original data back out
  // of data.
  for (int i = 0; i < n; ++i) {
    LPARAM from = lv.Data(i);
    if (from >= 0 && from < n) lv.SetData(i, data[from]);
  }
}

void AutoSizeColumn(HWND listView, int column, int maximum) {
  ListView lv(listView);
  if (column < 0 || column >= lv.ColumnCount()) return;
  // The control measures its cells with its own margins and icons; the header
  // text gets the header's margin of three edges on either side.
  int need = 0;
  if (lv.Count() > 0) {
    // LVSCW_AUTOSIZE makes the control measure its widest cell, read back next; an empty list
    // leaves 0, so the header alone decides.
    lv.SetColumnWidth(column, LVSCW_AUTOSIZE);
    need = lv.ColumnWidth(column);
  }
  SizeColumnForCells(listView, column, need, maximum);
}

void SizeColumnForCells(HWND listView, int column, int cellsWidth, int maximum) {
  ListView lv(listView);
  if (column < 0 || column >= lv.ColumnCount()) return;
  int need = cellsWidth;
  std::wstring title = lv.ColumnTitle(column);
  if (!title.empty()) {
    // The header text needs its measured width plus three edges of margin on each side.
    need = std::max(need, lv.StringWidth(title) + 6 * ::GetSystemMetrics(SM_CXEDGE));
  }
  int limit = TwipsToPixelsX(12000);
  if (maximum > 0) limit = std::min(limit, maximum);
  // The width is capped at 12000 twips (800 pixels at 15 twips per pixel) or the caller's smaller
  // maximum, then 40 twips of margin are added.
  lv.SetColumnWidth(column, std::min(need, limit) + TwipsToPixelsX(40));
}

void SetFullRowSelect(HWND listView) {
  ::SendMessageW(listView, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT,
                 LVS_EX_FULLROWSELECT);
}

void SetFlatToolbar(HWND toolbar, bool flat) {
  auto style = static_cast<DWORD>(::SendMessageW(toolbar, TB_GETSTYLE, 0, 0));
  DWORD wanted = flat ? (style | TBSTYLE_FLAT) : (style & ~static_cast<DWORD>(TBSTYLE_FLAT));
  // Unchanged style: no message and no repaint.
  if (wanted == style) return;
  ::SendMessageW(toolbar, TB_SETSTYLE, 0, wanted);
  ::InvalidateRect(toolbar, nullptr, TRUE);
}

// ---- File icon and information -----------------------------------------------------------

void DrawFileIcon(const std::wstring& path, HWND picture) {
  HICON icon = nullptr;
  if (!path.empty()) {
    SHFILEINFOW sfi{};
    if (::SHGetFileInfoW(path.c_str(), 0, &sfi, sizeof sfi, SHGFI_ICON | SHGFI_LARGEICON)) {
      icon = sfi.hIcon;
    }
  }
  // A window that is not a static control cannot keep the icon, so it is painted once and
  // destroyed straight away.
  if (KindOf(picture) != ControlKind::Static) {
    // No control to keep it: draw once into the window.
    if (HDC dc = ::GetDC(picture)) {
      RECT rc{};
      ::GetClientRect(picture, &rc);
      ::FillRect(dc, &rc, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
      if (icon) ::DrawIconEx(dc, 0, 0, icon, 32, 32, 0, nullptr, DI_NORMAL);
      ::ReleaseDC(picture, dc);
    }
    if (icon) ::DestroyIcon(icon);
    return;
  }
  SetPictureIcon(picture, icon);
}

void SetPictureIcon(HWND picture, HICON icon) {
  LONG_PTR style = ::GetWindowLongPtrW(picture, GWL_STYLE);
  // Only a static of type SS_ICON shows what STM_SETICON gives it, so the type bits are switched
  // first.
  if ((style & SS_TYPEMASK) != SS_ICON) {
    ::SetWindowLongPtrW(picture, GWL_STYLE, (style & ~static_cast<LONG_PTR>(SS_TYPEMASK)) | SS_ICON);
  }
  ::SendMessageW(picture, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
  // Only the icon we made is ours to destroy (an icon from the .rc is shared).
  DropIcon(picture);
  // The icon is stored only when non-null; passing null clears the picture and frees the previous
  // icon.
  if (icon) {
    ::SetPropW(picture, kIconProp, icon);
    EnsureOwnedObjectsSubclass(picture);
  }
}

void SetFileInfoOpener(FileInfoOpener opener) { g_fileInfoOpener = opener; }

void SetDirectoryUsageOpener(DirectoryUsageOpener opener) { g_directoryUsageOpener = opener; }

void ShowDirectoryUsage(const std::wstring& argument, HWND owner) {
  if (!g_directoryUsageOpener) {
    NotAvailableYet(L"Verzeichnis-Info (Belegung)");
    return;
  }
  g_directoryUsageOpener(argument, owner);
}

void ShowFileInfo(const std::wstring& path) {
  if (path.empty()) {
    // An empty path only beeps; no window opens.
    TheUi().Beep();
    return;
  }
  // Until the file-information window is built, its place says so.
  if (!g_fileInfoOpener) {
    NotAvailableYet(L"Datei-Info");
    return;
  }
  g_fileInfoOpener(path, ::GetActiveWindow());
}

HWND AddControlTips(HWND dialog, std::span<const ControlTip> tips) {
  // One tooltip window serves all listed controls, each keyed by its window handle; the result is
  // null when the window cannot be created.
  HWND window = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                  dialog, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  if (!window) return nullptr;
  for (const ControlTip& tip : tips) {
    TTTOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = dialog;
    ti.uId = reinterpret_cast<UINT_PTR>(::GetDlgItem(dialog, tip.id));
    ti.lpszText = const_cast<wchar_t*>(tip.text);
    ::SendMessageW(window, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
  }
  return window;
}

}  // namespace vx
