/*
 * Implements the "System-Sicherung" dialog. OnInit loads the stored file selection, gives both
 * list views the same image list and fills them. Buttons reach OnCommand, which saves, deletes or
 * restores a backup, or adds or removes a user file; each action refills the list it changed.
 * Clicks in the file list go through OnNotify to ClickFileRow, which flips bits of
 * selection_.stdFlags. Any change to the selection sets changed_, and Close writes the selection
 * only in that case, then destroys the window if it is modeless or ends the modal loop. A restore
 * that asks for a restart closes the window and then calls the replaceable g_restart hook.
 */
#include "varnix/sysbackup/ui/sysbackupwnd.h"

#include <commctrl.h>

#include <algorithm>
#include <cwchar>

#include "common/ui/controls.h"
#include "varnix/result/ui/resultwnd.h"
#include "varnix/shell/fsquery.h"
#include "varnix/shell/paths.h"
#include "varnix/shell/ui.h"
#include "varnix/shell/ui/progresswnd.h"
#include "varnix/shell/ui/winhelpers.h"
#include "varnix/sysbackup/ui/resource.h"

namespace vx {
namespace {

// The header's Backups() and Files() use the literal IDs 18000 and 18006, and this assert fails
// the build if the resource constants move away from them.
static_assert(IDC_SS_BACKUPS == 18000 && IDC_SS_FILES == 18006);

// Image list indices (ResultEntryIcons): colour * 2 + check mark.
constexpr int kGruen0 = 0;
// FillFiles uses green for standard files and yellow for user files. The odd index (1 or 3)
// carries the check mark that IsFileSelected tests.
constexpr int kGruen1 = 1;
constexpr int kGelb0 = 2;
constexpr int kGelb1 = 3;
// 300 twips is 300/1440 of an inch, about 20 pixels at 96 dpi. An x below that counts as a click
// on the row's icon.
constexpr int kMarkAreaTwips = 300;


// Windows NT lets a process restart the machine only with the shutdown
// privilege enabled; Windows 95/98 ignore the token calls.
void RestartWindows() {
  // Enabling the shutdown privilege is best effort: if opening the token or looking up the
  // privilege fails, ExitWindowsEx is still called.
  HANDLE token = nullptr;
  if (::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
    TOKEN_PRIVILEGES tp{};
    tp.PrivilegeCount = 1;
    tp.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (::LookupPrivilegeValueW(nullptr, SE_SHUTDOWN_NAME, &tp.Privileges[0].Luid))
      ::AdjustTokenPrivileges(token, FALSE, &tp, 0, nullptr, nullptr);
    ::CloseHandle(token);
  }
  ::ExitWindowsEx(EWX_REBOOT, SHTDN_REASON_MAJOR_OPERATINGSYSTEM | SHTDN_REASON_FLAG_PLANNED);
}

// The restore path calls this hook rather than RestartWindows directly, so tests can count
// restarts instead of rebooting.
RestartRequest g_restart = &RestartWindows;

}  // namespace

// Passing nullptr restores the real restart, which test TearDown relies on.
void SetRestartRequest(RestartRequest request) { g_restart = request ? request : &RestartWindows; }

F_SysSave::~F_SysSave() {
  // images_ is only set in OnInit, so a window that never opened skips this.
  if (images_) ::ImageList_Destroy(static_cast<HIMAGELIST>(images_));
}

void F_SysSave::Run(HWND owner) {
  EnsureCommonControls();
  DoModal(OwnerOrHidden(owner), IDD_SYSSAVE);
}

HWND F_SysSave::Open(HWND owner) {
  EnsureCommonControls();
  // Close reads this flag to choose between DestroyWindow and End.
  modeless_ = true;
  return Create(owner, IDD_SYSSAVE);
}

BOOL F_SysSave::OnInit() {
  // The selection must be loaded before FillFiles, which reads userFiles and stdFlags from it.
  selection_ = LoadSysSaveSelection();
  images_ = ResultEntryIcons();
  for (HWND list : {Backups(), Files()}) {
    SetFullRowSelect(list);
    ListView_SetImageList(list, static_cast<HIMAGELIST>(images_), LVSIL_SMALL);
  }
  ListView b(Backups());
  b.InsertColumn(0, L"Alter", TwipsToPxX(700));
  b.InsertColumn(1, L"Datum und Zeit", TwipsToPxX(2000));
  b.InsertColumn(2, L"Datei", TwipsToPxX(2000));
  ListView f(Files());
  f.InsertColumn(0, L"Datei", TwipsToPxX(1500));
  f.InsertColumn(1, L"Verzeichnis", TwipsToPxX(1800));
  f.InsertColumn(2, L"Größe", TwipsToPxX(1300));
  LVCOLUMNW right{};
  right.mask = LVCF_FMT;
  right.fmt = LVCFMT_RIGHT;
  // The size column is right-aligned, and FormatNumber pads to 13 characters, so sizes line up
  // (1234 shows as "        1.234").
  ListView_SetColumn(Files(), 2, &right);
  SetItemText(IDC_SS_TEMP, L"C:\\SysSave");
  CenterForm(hwnd_, true);
  FillBackups();
  FillFiles();
  return TRUE;
}

void F_SysSave::FillBackups() {
  ListView lv(Backups());
  lv.Clear();
  backups_ = ListSysBackups();
  for (size_t i = 0; i < backups_.size(); ++i) {
    wchar_t age[16];
    // %3d pads the age to three characters, for example 0 becomes "  0".
    std::swprintf(age, 16, L"%3d", backups_[i].ageDays);
    // The row keeps its index into backups_ as item data, and SelectedBackup maps a row back
    // through it.
    lv.AddRow({age, backups_[i].dateTime, backups_[i].name}, static_cast<LPARAM>(i));
  }
  const bool any = !backups_.empty();
  if (any) lv.SetSelected(0, true);
  // With no backups, delete, restore and the temp directory field are disabled. Save stays
  // enabled.
  for (int id : {IDC_SS_DELETE, IDC_SS_RESTORE, IDC_SS_TEMP, IDC_SS_TEMPLABEL}) Enable(id, any);
}

void F_SysSave::FillFiles() {
  ListView lv(Files());
  // The selected row is remembered across the refill and reselected only if it still exists
  // (RemoveFile can shorten the list).
  const int selected = lv.NextSelected();
  lv.Clear();
  const std::vector<SysSaveFile> files = SysSaveFiles(selection_.userFiles);
  for (size_t i = 0; i < files.size(); ++i) {
    std::int64_t size = 0, allocated = 0;
    const bool exists = FileExists(files[i].Path());
    if (exists) GetFileSizes(files[i].Path(), size, allocated);
    // A missing file gets an empty size cell and is never measured.
    const int row = lv.AddRow({files[i].name, files[i].dir, exists ? FormatNumber(size, 13) : L""});
    LVITEMW item{};
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    // A user file is marked only if it exists. A standard file is marked when TakesPart accepts it
    // under stdFlags, so a missing standard file can show unmarked even with its bit set.
    item.iImage = files[i].user ? (exists ? kGelb1 : kGelb0)
                                : (TakesPart(files[i], i, selection_.stdFlags) ? kGruen1 : kGruen0);
    ListView_SetItem(Files(), &item);
  }
  if (selected >= 0 && selected < lv.Count()) lv.SetSelected(selected, true);
}

bool F_SysSave::IsFileSelected(int row) const {
  LVITEMW item{};
  item.mask = LVIF_IMAGE;
  item.iItem = row;
  // If ListView_GetItem fails, for example on a bad row, the row counts as not selected.
  return ListView_GetItem(Files(), &item) && (item.iImage == kGruen1 || item.iImage == kGelb1);
}

void F_SysSave::ClickFileRow(int row, int x) {
  if (row < 0 || row >= ListView(Files()).Count()) return;
  // Rows at or after kStandardFileCount are user files, because SysSaveFiles lists the standard
  // files first.
  const bool user = row >= kStandardFileCount;
  if (x < TwipsToPxX(kMarkAreaTwips)) {
    if (user) {
      TheUi().Message(L"Selbstdefinierte Einträge werden immer gesichert und sind nicht abwählbar!",
                      L"Abwahl nicht möglich", MsgIcon::Exclamation);
    } else {
      // Row n flips bit n. For example, row 2 turns 4095 into 4091 (clears 4).
      selection_.stdFlags ^= 1 << row;
      changed_ = true;
      FillFiles();
    }
  }
  // Remove follows the row type of the last click, wherever on the row it landed.
  Enable(IDC_SS_REMOVE, user);
}

int F_SysSave::SelectedBackup() const {
  const int row = ListView(Backups()).NextSelected();
  if (row < 0) return -1;
  const auto i = static_cast<size_t>(ListView(Backups()).Data(row));
  // Item data outside backups_ yields -1, just like having no selection.
  return i < backups_.size() ? static_cast<int>(i) : -1;
}

void F_SysSave::SaveNow() {
  SaveSystem(selection_, L"");
  FillBackups();
}

void F_SysSave::DeleteBackup() {
  const int i = SelectedBackup();
  if (i < 0) return;
  DeleteSysBackup(backups_[i]);
  FillBackups();
}

void F_SysSave::Restore() {
  const int i = SelectedBackup();
  if (i < 0) return;
  // RestoreSystem may change temp (it resets an invalid directory such as "C:" to its default), so
  // the field is rewritten with the value it returns.
  std::wstring temp = ItemText(IDC_SS_TEMP);
  const RestoreOutcome outcome = RestoreSystem(backups_[i], temp, selection_);
  SetItemText(IDC_SS_TEMP, temp);
  switch (outcome) {
    // A restore is already pending. Restoring is switched off for this window, and the list is not
    // refilled.
    case RestoreOutcome::PendingKept:
      Enable(IDC_SS_RESTORE, false);
      Enable(IDC_SS_TEMP, false);
      Enable(IDC_SS_TEMPLABEL, false);
      return;
    case RestoreOutcome::BadTempDir:
    case RestoreOutcome::TempInUse:
      ::SetFocus(Item(IDC_SS_TEMP));
      break;
    case RestoreOutcome::Restart:
      // Close runs first so a changed selection is saved and the window is gone before the restart
      // is requested.
      Close();
      g_restart();
      return;
    default:
      break;
  }
  FillBackups();
}

void F_SysSave::AddFile() {
  FileDialogSpec spec;
  spec.title = L"Datei für Sicherung hinzufügen";
  const std::wstring path = TheUi().OpenFileDialog(spec);
  if (path.empty()) return;
  selection_.userFiles.push_back(path);
  changed_ = true;
  FillFiles();
}

void F_SysSave::RemoveFile() {
  const int row = ListView(Files()).NextSelected();
  // This also rejects -1 (nothing selected) and every standard row.
  if (row < kStandardFileCount) return;
  const size_t u = static_cast<size_t>(row - kStandardFileCount);
  if (u >= selection_.userFiles.size()) return;
  selection_.userFiles.erase(selection_.userFiles.begin() + static_cast<std::ptrdiff_t>(u));
  changed_ = true;
  FillFiles();
  Enable(IDC_SS_REMOVE, false);
}

void F_SysSave::Close() {
  // The settings file is written only if the selection actually changed. Clearing the flag keeps a
  // second Close from writing again.
  if (changed_) SaveSysSaveSelection(selection_);
  changed_ = false;
  if (modeless_)
    ::DestroyWindow(hwnd_);
  else
    End(IDCANCEL);
}

BOOL F_SysSave::OnCommand(int id, int /*code*/, HWND /*ctl*/) {
  switch (id) {
    case IDC_SS_SAVE: SaveNow(); return TRUE;
    case IDC_SS_DELETE: DeleteBackup(); return TRUE;
    case IDC_SS_RESTORE: Restore(); return TRUE;
    case IDC_SS_ADD: AddFile(); return TRUE;
    case IDC_SS_REMOVE: RemoveFile(); return TRUE;
    case IDCANCEL: Close(); return TRUE;
  }
  return FALSE;
}

BOOL F_SysSave::OnNotify(NMHDR* hdr) {
  // Anything other than a click in the file list returns FALSE, so default handling applies.
  if (hdr->idFrom != IDC_SS_FILES || hdr->code != NM_CLICK) return FALSE;
  const auto* nm = reinterpret_cast<NMITEMACTIVATE*>(hdr);
  LVHITTESTINFO hit{};
  hit.pt = nm->ptAction;
  // When the notification carries no item (iItem -1), the row is found by hit-testing the click
  // point. If that also fails, hit.iItem is passed on, and ClickFileRow ignores a negative row.
  const int row = nm->iItem >= 0 ? nm->iItem : ListView_SubItemHitTest(Files(), &hit);
  ClickFileRow(row >= 0 ? row : hit.iItem, nm->ptAction.x);
  return TRUE;
}

// The window lives on the stack, so the dialog and its image list are released when Run's modal
// loop returns.
void OpenSystemBackup() {
  F_SysSave window;
  window.Run(MainWindow());
}

}  // namespace vx
