/*
 * Shows a modal account of disk use below a directory: per file of the directory (OnShow) or per
 * subdirectory tree down to a chosen depth (OnScan). Each row gives bytes, cluster-allocated size
 * and the share lost. shown_, always ending in "\", is the current directory. SetShownPath
 * replaces it, rebuilds the text tree of the directory list with dirItems_ holding one full path
 * per line, and runs OnShow when the path changed. cluster_ comes from the chosen drive or start
 * directory and goes into each new DirectoryUsageScan. Row menu commands delete after confirmation
 * or end the dialog with uninstall_ set, after which OpenDirectoryUsage calls the installed
 * starter.
 */
#include "varnix/info/ui/filesize.h"

#include <commctrl.h>

#include <algorithm>
#include <functional>

#include "common/text.h"
#include "common/ui/controls.h"
#include "varnix/apps/appscan.h"
#include "varnix/info/ui/resource.h"
#include "varnix/log/actionlog.h"
#include "varnix/log/deleteops.h"
#include "varnix/shell/fsquery.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/paths.h"
#include "varnix/shell/ui.h"
#include "varnix/shell/ui/pictures.h"
#include "varnix/shell/ui/progresswnd.h"
#include "varnix/shell/ui/winhelpers.h"

namespace vx {
namespace {

// Null until SetUninstallStarter is called; OpenDirectoryUsage then skips the removal.
UninstallStarter g_uninstallStarter = nullptr;

// Upper end of the level scroll bar; level 0 is labelled "Alle".
constexpr int kMaxLevels = 20;

constexpr ControlTip kTips[] = {
    {IDC_FS_SHOW, L"Dateien des gewählten Verzeichnisses anzeigen"},
    {IDC_FS_SCAN, L"Belegung der Unterverzeichnisse ermitteln"},
    {IDCANCEL, L"Fenster schließen"},
};

// "C:\Temp" becomes "C:\Temp\", and an empty string becomes "\".
std::wstring WithBackslash(std::wstring dir) {
  if (dir.empty() || dir.back() != L'\\') dir += L'\\';
  return dir;
}

// "C:\Temp\Sub\" gives "C:\"; strings shorter than three characters come back unchanged.
std::wstring RootOf(const std::wstring& dir) { return dir.size() >= 3 ? dir.substr(0, 3) : dir; }

// The drive list (a drop-down list of "C:\" texts).
void SelectDrive(HWND combo, const std::wstring& root) {
  // CB_FINDSTRINGEXACT ignores case. A root not in the list clears the selection, because index -1
  // is sent.
  const LRESULT i = ::SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                   reinterpret_cast<LPARAM>(root.c_str()));
  ::SendMessageW(combo, CB_SETCURSEL, i == CB_ERR ? static_cast<WPARAM>(-1) : i, 0);
}
std::wstring SelectedDrive(HWND combo) {
  const LRESULT i = ::SendMessageW(combo, CB_GETCURSEL, 0, 0);
  if (i == CB_ERR) return {};
  wchar_t text[16] = L"";
  // The returned length excludes the NUL, so at most 15 characters fit the buffer; longer texts
  // give an empty result instead.
  if (::SendMessageW(combo, CB_GETLBTEXTLEN, i, 0) >= 16) return {};
  ::SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
  return text;
}

// Asks "<what>", the path and "wird gelöscht."; on confirmation runs the
// deletion with the backup setting of the check box, which is put back after.
bool DeleteConfirmed(const wchar_t* what, const std::wstring& path,
                     const std::function<void()>& deletion) {
  int backup = g_settings.DoBackUp;
  if (!AskDelete(std::wstring(what) + L"\r\n" + path + L"\r\nwird gelöscht.", backup,
                 L"Sind Sie sicher?", L"&Löschen!"))
    return false;
  // The global setting is overridden only for the deletion and then restored, so the dialog's
  // choice does not outlast this call.
  const int saved = g_settings.DoBackUp;
  g_settings.DoBackUp = backup;
  deletion();
  g_settings.DoBackUp = saved;
  return true;
}

}  // namespace

void SetUninstallStarter(UninstallStarter starter) { g_uninstallStarter = starter; }

// The starter runs only after the dialog has closed and only when Run reported an uninstall
// choice.
void OpenDirectoryUsage(const std::wstring& argument, HWND owner) {
  F_FileSize window;
  if (window.Run(owner, argument) && g_uninstallStarter) g_uninstallStarter();
}

F_FileSize::~F_FileSize() = default;

// uninstall_ becomes true only in Uninstall, so closing in any other way returns false.
bool F_FileSize::Run(HWND owner, const std::wstring& argument) {
  argument_ = argument;
  uninstall_ = false;
  // A bad start path is told before any window opens.
  if (!Trim(argument).empty()) {
    UsageArgument arg;
    std::wstring path;
    const UsageArgumentFault fault = ParseUsageArgument(argument, arg, path);
    // A missing directory and any other faulty argument get different messages; in both cases no
    // window opens and false is returned.
    if (fault == UsageArgumentFault::kNoDirectory) {
      TheUi().Message(L"Ungültiger Verzeichnisname:\r\n" + path, L"Verzeichnis-Belegung",
                      MsgIcon::Stop);
      return false;
    }
    if (fault != UsageArgumentFault::kNone) {
      TheUi().Message(L"Ungültige Pfadangabe:\r\n" + path, L"Fehler!", MsgIcon::Stop);
      return false;
    }
  }
  EnsureCommonControls();
  DoModal(OwnerOrHidden(owner), IDD_FILESIZE);
  return uninstall_;
}

BOOL F_FileSize::OnInit() {
  ListView list(Item(IDC_FS_LIST));
  ::SendMessageW(list.Handle(), LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT,
                 LVS_EX_FULLROWSELECT);
  // Widths are given in twips and turned into pixels, e.g. 1750 twips at 15 twips per pixel gives
  // 116 pixels.
  const int twips = TwipsPerPixelX();
  list.InsertColumn(0, L"Dateiname", 1750 / twips);
  list.InsertColumn(1, L"Dateigröße", 870 / twips);
  list.InsertColumn(2, L"Belegt", 870 / twips);
  list.InsertColumn(3, L"%", 300 / twips);
  // The three number columns are right-aligned.
  for (int col = 1; col <= 3; ++col) {
    LVCOLUMNW c{};
    c.mask = LVCF_FMT;
    c.fmt = LVCFMT_RIGHT;
    ::SendMessageW(list.Handle(), LVM_SETCOLUMNW, col, reinterpret_cast<LPARAM>(&c));
  }
  // Range 0 to kMaxLevels with a page of 1, so the thumb can reach every level from 0 to 20; it
  // starts at 0.
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_POS | SIF_PAGE, 0, kMaxLevels, 1, 0, 0};
  ::SetScrollInfo(Item(IDC_FS_LEVELS), SB_CTL, &si, TRUE);
  SetItemText(IDC_FS_LEVELTEXT, L"Alle");
  FillDrives();
  tips_ = AddControlTips(hwnd_, kTips);
  PaintWatermark(hwnd_, IDB_WASSERZEICHEN);
  CenterForm(hwnd_, true);

  UsageArgument arg;
  std::wstring path;
  if (Trim(argument_).empty()) {
    wchar_t cwd[MAX_PATH] = L"";
    ::GetCurrentDirectoryW(MAX_PATH, cwd);
    // With no argument, the drive of the current directory is shown, e.g. "D:\Work" gives "D:\".
    ChooseDrive(RootOf(cwd));
    return TRUE;
  }
  // Run did not keep its parse result, so the argument is parsed again here.
  if (ParseUsageArgument(argument_, arg, path) != UsageArgumentFault::kNone) {
    End(IDCANCEL);  // changed on disk between Run's check and now
    return TRUE;
  }
  noRemoval_ = arg.noRemoval;
  // Never below 1, whatever ClusterSize reports.
  cluster_ = std::max<std::int64_t>(1, ClusterSize(arg.directory));
  SelectDrive(Item(IDC_FS_DRIVE), Upper(RootOf(arg.directory)));
  // shown_ is still empty, so this counts as a change and OnShow lists the directory's files.
  SetShownPath(arg.directory, true);
  // A given depth, e.g. 1 from "/s1", moves the scroll bar. OnLevels clamps it and sets the label,
  // and OnScan then replaces the file list with subdirectory rows.
  if (arg.scanDepth >= 0) {
    ::SetScrollPos(Item(IDC_FS_LEVELS), SB_CTL, arg.scanDepth, TRUE);
    OnLevels(SB_THUMBPOSITION, arg.scanDepth);
    OnScan();
  }
  return TRUE;
}

void F_FileSize::FillDrives() {
  wchar_t buf[512] = L"";
  // GetLogicalDriveStringsW fills the buffer with NUL-separated roots such as "C:\", ended by an
  // empty string; the loop walks them and stops at the empty one.
  const DWORD n = ::GetLogicalDriveStringsW(511, buf);
  for (const wchar_t* p = buf; p < buf + n && *p; p += wcslen(p) + 1) {
    const UINT type = ::GetDriveTypeW(p);
    // Only these drive types are offered.
    if (type == DRIVE_FIXED || type == DRIVE_REMOVABLE || type == DRIVE_REMOTE ||
        type == DRIVE_RAMDISK || type == DRIVE_CDROM)
      ::SendMessageW(Item(IDC_FS_DRIVE), CB_ADDSTRING, 0,
                     reinterpret_cast<LPARAM>(Upper(p).c_str()));
  }
}

void F_FileSize::ChooseDrive(const std::wstring& root) {
  SelectDrive(Item(IDC_FS_DRIVE), Upper(root));
  cluster_ = std::max<std::int64_t>(1, ClusterSize(root));
  SetShownPath(root, true);
}

// The comparison ignores case and the trailing "\" is added first, so "c:\temp" after "C:\Temp\"
// counts as no change. The directory list is refilled in every case, but OnShow runs only when
// show is set and the path changed.
void F_FileSize::SetShownPath(const std::wstring& dir, bool show) {
  const std::wstring next = WithBackslash(dir);
  const bool changed = !EqualsNoCase(next, shown_);
  shown_ = next;
  SetItemText(IDC_FS_SHOWN, shown_);
  FillDirectoryList();
  if (show && changed) OnShow();
}

// The directory list as a tree in text: the shown path's folders from the
// root down, then its subdirectories one level deeper.
void F_FileSize::FillDirectoryList() {
  ListBox dirs(Item(IDC_FS_DIRS));
  dirs.Clear();
  dirItems_.clear();
  // For shown_ "C:\Temp\Sub\", the lines are "C:\", "  Temp" and "    Sub", with dirItems_ "C:\",
  // "C:\Temp" and "C:\Temp\Sub"; each level adds two spaces of indent.
  std::wstring path = RootOf(shown_);
  dirs.Add(path);
  dirItems_.push_back(path);
  int level = 1;
  for (size_t from = 3; from < shown_.size();) {
    const size_t cut = shown_.find(L'\\', from);
    if (cut == std::wstring::npos) break;
    const std::wstring name = shown_.substr(from, cut - from);
    path = shown_.substr(0, cut);
    dirs.Add(std::wstring(2 * level++, L' ') + name);
    dirItems_.push_back(path);
    from = cut + 1;
  }
  // Index of the line for shown_ itself, selected at the end.
  const int current = dirs.Count() - 1;
  std::vector<std::wstring> subdirs;
  EntryLister lister(shown_ + L"*.*", 0x3F);
  for (FoundEntry e; lister.Next(e);)
    if ((e.attributes & FILE_ATTRIBUTE_DIRECTORY) && !e.name.starts_with(L".")) subdirs.push_back(e.name);
  // Sorted without regard to case, and indented one level below the current line; for
  // "C:\Temp\Sub\" a subdirectory Tief gets six spaces and the path "C:\Temp\Sub\Tief".
  std::sort(subdirs.begin(), subdirs.end(),
            [](const std::wstring& a, const std::wstring& b) { return Lower(a) < Lower(b); });
  for (const std::wstring& s : subdirs) {
    dirs.Add(std::wstring(2 * level, L' ') + s);
    dirItems_.push_back(shown_ + s);
  }
  dirs.SetSelected(current, true);
}

void F_FileSize::SetColumns(const wchar_t* first, const wchar_t* second) {
  ListView list(Item(IDC_FS_LIST));
  const wchar_t* titles[] = {first, second};
  for (int col = 0; col < 2; ++col) {
    LVCOLUMNW c{};
    c.mask = LVCF_TEXT;
    c.pszText = const_cast<wchar_t*>(titles[col]);
    ::SendMessageW(list.Handle(), LVM_SETCOLUMNW, col, reinterpret_cast<LPARAM>(&c));
  }
  // Clearing the rows and the sort state keeps a sort from the other mode from being applied to
  // the new rows.
  list.Clear();
  ResetListViewSort(list.Handle());
}

void F_FileSize::OnShow() {
  SetColumns(L"Dateiname", L"Dateigröße");
  TheUi().SetBusy(true);
  // A fresh scan each time, so rows and totals from an earlier run never carry over.
  scan_ = DirectoryUsageScan(cluster_);
  scan_.ShowFiles(shown_);
  ListView list(Item(IDC_FS_LIST));
  // Redrawing stays off while rows are added and comes back when quiet leaves scope.
  RedrawOff quiet(list.Handle());
  for (const UsageRow& r : scan_.Rows())
    list.AddRow({r.name, UsageNumber(r.bytes), UsageNumber(r.allocated), LossText(r.bytes, r.allocated)});
  SetItemText(IDC_FS_NFILES, FormatNumber(list.Count()));
  ShowTotals();
  TheUi().SetBusy(false);
}

void F_FileSize::OnScan() {
  SetColumns(L"Verzeichnis", L"Gesamtbytes");
  TheUi().SetBusy(true);
  scan_ = DirectoryUsageScan(cluster_);
  // The callback is a plain function with a context pointer, so this window is passed along and
  // the lambda casts it back to update the file and directory counts while the scan runs.
  scan_.context = this;
  scan_.onDirectory = [](const UsageTotals& t, void* self) {
    auto* w = static_cast<F_FileSize*>(self);
    w->SetItemText(IDC_FS_TOTALFILES, FormatNumber(t.files));
    w->SetItemText(IDC_FS_NDIRS, FormatNumber(t.directories));
  };
  scan_.ScanSubDirs(shown_, Depth());
  ListView list(Item(IDC_FS_LIST));
  RedrawOff quiet(list.Handle());
  for (const UsageRow& r : scan_.Rows())
    list.AddRow({r.name, UsageNumber(r.bytes), UsageNumber(r.allocated), LossText(r.bytes, r.allocated)});
  // The file count is set to 0 in this mode, since the rows are directories.
  SetItemText(IDC_FS_NFILES, FormatNumber(0));
  ShowTotals();
  TheUi().SetBusy(false);
}

void F_FileSize::ShowTotals() {
  const UsageTotals& t = scan_.Totals();
  SetItemText(IDC_FS_TOTALFILES, FormatNumber(t.files));
  SetItemText(IDC_FS_NDIRS, FormatNumber(t.directories));
  SetItemText(IDC_FS_BYTES, FormatNumber(t.bytes));
  SetItemText(IDC_FS_ALLOC, FormatNumber(t.allocated));
  // "-" when nothing is allocated, e.g. for an empty directory.
  SetItemText(IDC_FS_LOSS, t.allocated > 0 ? Trim(LossText(t.bytes, t.allocated)) + L" %" : L"-");
}

int F_FileSize::Depth() const { return ::GetScrollPos(Item(IDC_FS_LEVELS), SB_CTL); }

// Arrows move by 1 and page clicks by 5; codes not listed, such as the end of scrolling, change
// nothing. From 18, a page to the right gives 23, which is clamped to 20.
void F_FileSize::OnLevels(int code, int pos) {
  int level = Depth();
  switch (code) {
    case SB_LINELEFT: --level; break;
    case SB_LINERIGHT: ++level; break;
    case SB_PAGELEFT: level -= 5; break;
    case SB_PAGERIGHT: level += 5; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: level = pos; break;
    case SB_LEFT: level = 0; break;
    case SB_RIGHT: level = kMaxLevels; break;
    default: return;
  }
  level = std::clamp(level, 0, kMaxLevels);
  ::SetScrollPos(Item(IDC_FS_LEVELS), SB_CTL, level, TRUE);
  SetItemText(IDC_FS_LEVELTEXT, level == 0 ? std::wstring(L"Alle") : std::to_wstring(level));
}

// A row's path: a file of the shown path, or the directory "\Sub\" below it.
std::wstring F_FileSize::RowPath(int row) const {
  const std::wstring name = ListView(Item(IDC_FS_LIST)).CellText(row, 0);
  if (!name.starts_with(L"\\")) return shown_ + name;
  std::wstring dir = shown_ + name.substr(1);
  while (dir.size() > 3 && dir.back() == L'\\') dir.pop_back();
  return dir;
}

// Directory rows, whose names begin with "\", move the window into that directory; file rows open
// the file information. A row of -1 from a click on empty space is ignored.
void F_FileSize::OnRowChosen(int row) {
  if (row < 0) return;
  const std::wstring name = ListView(Item(IDC_FS_LIST)).CellText(row, 0);
  if (name.starts_with(L"\\"))
    SetShownPath(RowPath(row), true);
  else
    ShowFileInfo(RowPath(row));
}

// Uses the first selected row; nothing happens without one or when the menu resource cannot be
// loaded.
void F_FileSize::OnPopup(int x, int y) {
  ListView list(Item(IDC_FS_LIST));
  const int row = list.NextSelected();
  if (row < 0) return;
  const bool directory = list.CellText(row, 0).starts_with(L"\\");
  HMENU menu = ::LoadMenuW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDM_FS_POPUP));
  if (!menu) return;
  HMENU popup = ::GetSubMenu(menu, 0);
  // The items of the other kind of row go.
  const std::vector<int> others = directory
                                      ? std::vector<int>{IDM_FS_FILEINFO, IDM_FS_DELFILE, IDM_FS_UNINSTFILE}
                                      : std::vector<int>{IDM_FS_SHOWDIR, IDM_FS_DELDIR};
  for (int id : others) ::DeleteMenu(popup, id, MF_BYCOMMAND);
  if (noRemoval_) {
    ::EnableMenuItem(popup, IDM_FS_UNINSTFILE, MF_BYCOMMAND | MF_GRAYED);
    ::EnableMenuItem(popup, IDM_FS_UNINSTDIR, MF_BYCOMMAND | MF_GRAYED);
  }
  // With TPM_RETURNCMD the chosen id is returned instead of posted, so it is dispatched here after
  // the menu is destroyed; 0 means the menu was dismissed.
  const int id = static_cast<int>(::TrackPopupMenu(popup, TPM_RETURNCMD | TPM_RIGHTBUTTON, x, y, 0,
                                                   hwnd_, nullptr));
  ::DestroyMenu(menu);
  if (id) OnCommand(id, 0, nullptr);
}

void F_FileSize::DeleteFileRow(int row) {
  const std::wstring path = RowPath(row);
  if (!DeleteConfirmed(L"Die gewählte Datei", path, [&] { DelFile(path, L""); })) return;
  shown_.clear();  // shows again although the path stays
  // The parent is the path up to its last "\", e.g. "C:\Temp" for "C:\Temp\a.bin", and OnShow then
  // lists it without the deleted file.
  SetShownPath(dirItems_.empty() ? RootOf(path) : path.substr(0, path.find_last_of(L'\\')), true);
}

void F_FileSize::DeleteDirectoryRow(int row) {
  const std::wstring path = RowPath(row);
  // The directory that is about to go meets the same refusals as the target
  // of an application removal.
  if (!CheckApplicationTarget(path)) return;
  // After the deletion the tree and the subdirectory rows are rebuilt, so the removed directory
  // disappears from both.
  if (!DeleteConfirmed(L"Das gewählte Verzeichnis", path, [&] { DelDir(path, false); })) return;
  FillDirectoryList();
  OnScan();
}

// The target goes into g_run for the removal that OpenDirectoryUsage starts once Run has returned
// true.
void F_FileSize::Uninstall(const std::wstring& target, bool directory) {
  g_run.TargetPath = target;
  g_run.TargetIsDirectory = directory;
  uninstall_ = true;
  End(IDOK);
}

BOOL F_FileSize::OnCommand(int id, int code, HWND) {
  // The first selected row, or -1 without a selection, for the menu commands below.
  const int row = ListView(Item(IDC_FS_LIST)).NextSelected();
  switch (id) {
    case IDC_FS_SHOW: OnShow(); return TRUE;
    case IDC_FS_SCAN: OnScan(); return TRUE;
    case IDC_FS_DRIVE:
      if (code == CBN_SELCHANGE) {
        const std::wstring root = SelectedDrive(Item(IDC_FS_DRIVE));
        if (!root.empty()) ChooseDrive(root);
      }
      return TRUE;
    case IDC_FS_DIRS:
      if (code == LBN_DBLCLK) {
        const int i = ListBox(Item(IDC_FS_DIRS)).FirstSelected();
        // The index is checked against dirItems_ so that a line without a stored path is ignored.
        if (i >= 0 && static_cast<size_t>(i) < dirItems_.size()) SetShownPath(dirItems_[i], true);
      }
      return TRUE;
    case IDM_FS_FILEINFO:
    case IDM_FS_SHOWDIR: OnRowChosen(row); return TRUE;
    case IDM_FS_DELFILE:
      if (row >= 0) DeleteFileRow(row);
      return TRUE;
    case IDM_FS_DELDIR:
      if (row >= 0) DeleteDirectoryRow(row);
      return TRUE;
    case IDM_FS_UNINSTFILE:
      if (row >= 0 && !noRemoval_) Uninstall(RowPath(row), false);
      return TRUE;
    case IDM_FS_UNINSTDIR:
      // The target is the selected directory row, or the shown directory for a file row or no
      // selection. Trailing "\" is stripped except from a root such as "C:\".
      if (!noRemoval_) {
        std::wstring target = shown_;
        if (row >= 0 && ListView(Item(IDC_FS_LIST)).CellText(row, 0).starts_with(L"\\"))
          target = RowPath(row);
        while (target.size() > 3 && target.back() == L'\\') target.pop_back();
        Uninstall(target, true);
      }
      return TRUE;
    case IDCANCEL: End(IDCANCEL); return TRUE;
    default: return FALSE;
  }
}

BOOL F_FileSize::OnNotify(NMHDR* hdr) {
  if (hdr->idFrom != IDC_FS_LIST) return FALSE;
  switch (hdr->code) {
    case LVN_COLUMNCLICK:
      SortListViewByColumn(hdr->hwndFrom, reinterpret_cast<NMLISTVIEW*>(hdr)->iSubItem);
      return TRUE;
    case NM_DBLCLK:
      OnRowChosen(reinterpret_cast<NMITEMACTIVATE*>(hdr)->iItem);
      return TRUE;
    case NM_RCLICK: {
      // The menu is placed at the cursor, because TrackPopupMenu takes screen coordinates.
      POINT pt;
      ::GetCursorPos(&pt);
      OnPopup(pt.x, pt.y);
      return TRUE;
    }
  }
  return FALSE;
}

INT_PTR F_FileSize::OnMessage(UINT msg, WPARAM wp, LPARAM lp, bool& handled) {
  handled = false;
  // For a scroll bar control, lParam is its handle; LOWORD holds the scroll code and HIWORD the
  // thumb position used by the thumb codes. Other messages stay unhandled and go to the dialog's
  // default handling.
  if (msg == WM_HSCROLL && reinterpret_cast<HWND>(lp) == Item(IDC_FS_LEVELS)) {
    handled = true;
    OnLevels(LOWORD(wp), HIWORD(wp));
  }
  return 0;
}

}  // namespace vx
