#pragma once
// Window and list helpers of the main program, under the names every window
// calls them by. Positions and widths are pixels; where the program's measures
// were given in twips they are converted with TwipsPerPixelX/Y.
#include <windows.h>

#include <span>
#include <string>
#include <string_view>

#include "common/ui/window.h"
#include "common/unique.h"
#include "varnix/shell/ui.h"

namespace vx {

// The main window: what CenterForm centres over when no window is active.
void SetMainWindow(HWND main);
HWND MainWindow();

// overActive: centre over the active window (the main window when none is
// active, or when the active one is this window), then keep the window inside
// the work area of that screen. Otherwise: centre on the screen.
void CenterForm(HWND window, bool overActive);

// The size handling of the resizable windows: WM_SIZE calls layout, and
// WM_GETMINMAXINFO keeps the window at least minWidth x minHeight twips. True
// when msg was one of the two (the window procedure then returns 0).
template <class Layout>
bool HandleSizing(UINT msg, LPARAM lp, int minWidthTwips, int minHeightTwips, Layout&& layout);

// ---- Background picture ------------------------------------------------------------
// With ShowPattern on, the top-left 140 x 140 pixels of the bitmap resource are
// tiled over the window's background; with it off the picture is removed. A
// missing resource leaves the window without a picture. The picture belongs to
// the window: a subclass paints it on WM_ERASEBKGND and frees it with the window,
// so the window's own procedure needs nothing for it.
void PaintWatermark(HWND window, int pictureResourceId);
// The same from a bitmap in hand (the caller keeps ownership of `picture`);
// nullptr removes the picture.
void SetWatermarkPicture(HWND window, HBITMAP picture);
// Fills the client area with the window's picture; false when it has none.
// Usable from WM_PAINT or WM_CTLCOLOR* handlers that paint themselves.
bool EraseWithWatermark(HWND window, HDC dc);
HBRUSH WatermarkBrush(HWND window);  // nullptr when none

// ---- Common dialogs (thin: nothing to test without a user) --------------------------
// The shell's folder dialog; empty on cancel. displayName receives the folder's
// display name when given.
std::wstring BrowseForFolder(HWND owner, std::wstring_view title,
                             std::wstring* displayName = nullptr);
// File-open dialog. Flags 0 mean: file must exist, read-only box hidden, long
// names, explorer style. The result holds at most 500 characters; empty on cancel.
std::wstring OpenFileDialog(HWND owner, const FileDialogSpec& spec);
// File-save dialog. Flags 0 mean: ask before overwriting, read-only box hidden,
// long names, explorer style.
std::wstring SaveFileDialog(HWND owner, const FileDialogSpec& spec);
// The filter of a file dialog: "description\0pattern\0...\0\0"; an empty list
// gives "Alle Dateien" with "*.*".
std::wstring FileDialogFilter(const FileDialogSpec& spec);

struct PrinterDcTraits {
  using Handle = HDC;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle h) { ::DeleteDC(h); }
};
using UniquePrinterDc = Unique<PrinterDcTraits>;

struct PrintChoice {
  bool ok = false;
  bool selectionOnly = false;
  bool printToFile = false;
  UniquePrinterDc dc;  // the chosen printer's device context
};
// The system's print dialog, owned by `owner` (default: the active window);
// flags are PD_* values; a title replaces the dialog's own caption.
PrintChoice PrintDialog(DWORD flags = 0, const wchar_t* title = nullptr, HWND owner = nullptr);

// ---- Programs -------------------------------------------------------------------------
// Starts a command line with a normal window; false when it could not start.
bool StartCommand(const std::wstring& commandLine);

// ---- Text boxes and lists -----------------------------------------------------------
void SelectAllText(HWND edit);

// The list helpers take a list box or a report-view list view; other windows
// are left alone (count 0, text empty).
void SelectAllItems(HWND list, bool selected);
// Number of selected items; with firstOnly the index of the first selected item
// plus 1 (0 when none is selected).
int CountSelected(HWND list, bool firstOnly = false);
void RemoveSelectedItems(HWND list);
// The row's cells joined by TAB characters.
std::wstring ListViewRowText(HWND listView, int row);

// Sorts by the texts of the column; asking again for the column that was sorted
// last reverses the order. Remembered per list view.
void SortListViewByColumn(HWND listView, int column);
// Forgets the remembered column: the next sort is by its column, ascending.
void ResetListViewSort(HWND listView);
// The order the sort uses, < 0, 0 or > 0. Blank cells first, then numbers
// (digits with the locale's thousands separator in groups of three, as
// FormatNumber writes them, optionally signed and padded with blanks) by value,
// then all other texts without regard to case in the user's collation.
int CompareListCells(std::wstring_view a, std::wstring_view b);
// The same with the thousands separator given (ThousandsSeparator()), for sorts
// of many rows that ask the locale once.
int CompareListCells(std::wstring_view a, std::wstring_view b, std::wstring_view separator);
std::wstring ThousandsSeparator();

// Width = what the widest of the header and the column's cells needs, limited to
// maximum (pixels, 0 = no limit) and to 12000 twips, plus 40 twips.
void AutoSizeColumn(HWND listView, int column, int maximum = 0);
// The same with the cells' width worked out by the caller (a list too long to
// let the control measure every cell).
void SizeColumnForCells(HWND listView, int column, int cellsWidth, int maximum = 0);
void SetFullRowSelect(HWND listView);
void SetFlatToolbar(HWND toolbar, bool flat);

// The shell's 32 x 32 icon of the file in a static picture control (one with
// SS_ICON keeps it across repaints); an empty path or a file without an icon
// clears the picture.
void DrawFileIcon(const std::wstring& path, HWND picture);
// Puts the icon into a static picture control, which then owns it (freed with
// the control or the next icon); nullptr clears the picture.
void SetPictureIcon(HWND picture, HICON icon);

// Tooltips for a dialog's controls (by control id), shown always; the tooltip
// window belongs to the dialog and goes with it. nullptr when it could not be made.
struct ControlTip {
  int id;
  const wchar_t* text;
};
HWND AddControlTips(HWND dialog, std::span<const ControlTip> tips);

// Opens the file information window for the path, owned by the active window; a
// short beep for an empty path. The window lives in the information tools, which
// install their opener here at start-up; until then this beeps too.
using FileInfoOpener = void (*)(const std::wstring& path, HWND owner);
void SetFileInfoOpener(FileInfoOpener opener);
void ShowFileInfo(const std::wstring& path);

// Opens the directory-usage window modally for the start argument (a path,
// optionally with options, see varnix/info/dirusage.h), owned by owner. The
// window lives in the information tools, which install their opener at
// start-up; until then its place says that it is not there yet.
using DirectoryUsageOpener = void (*)(const std::wstring& argument, HWND owner);
void SetDirectoryUsageOpener(DirectoryUsageOpener opener);
void ShowDirectoryUsage(const std::wstring& argument, HWND owner);

template <class Layout>
bool HandleSizing(UINT msg, LPARAM lp, int minWidthTwips, int minHeightTwips, Layout&& layout) {
  if (msg == WM_SIZE) {
    layout();
    return true;
  }
  if (msg != WM_GETMINMAXINFO) return false;
  auto* mm = reinterpret_cast<MINMAXINFO*>(lp);
  mm->ptMinTrackSize.x = minWidthTwips / TwipsPerPixelX();
  mm->ptMinTrackSize.y = minHeightTwips / TwipsPerPixelY();
  return true;
}

}  // namespace vx
