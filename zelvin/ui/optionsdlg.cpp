/*
 * Runs the modal options dialog that edits the scan options kept in the options file. OnInit
 * writes a drive survey and loads the options into options_ and the controls. Some edits change
 * options_ directly (mode, INI files), others only the controls (chosen drives, registry text),
 * and each enables Apply. Save first copies the control-only parts into options_ through
 * CollectFromControls, then writes the whole set. Ok, Apply and the close box save; Cancel does
 * not.
 */
#include "zelvin/ui/optionsdlg.h"

#include <commctrl.h>

#include "common/text.h"
#include "common/ui/controls.h"
#include "zelvin/ui/resource.h"

namespace vx::zelvin {
namespace {

// Controls of each tab page ("Laufwerke", "INI-Dateien", "Registry").
const int kTabControls[3][16] = {
    {IDC_DRV_HEAD, IDC_MODE_ALL, IDC_MODE_ALL_TEXT, IDC_MODE_SELECT, IDC_MODE_SELECT_TEXT,
     IDC_MODE_WINDIR, IDC_MODE_WINDIR_TEXT, IDC_AVAIL_LABEL, IDC_AVAIL, IDC_CHOSEN_LABEL,
     IDC_CHOSEN, IDC_DRV_ADD, IDC_DRV_REMOVE},
    {IDC_INI_HEAD, IDC_INI_TEXT1, IDC_INI_DRIVE, IDC_INI_TEXT2, IDC_INI_TEXT3, IDC_INI_DIR_PATH,
     IDC_INI_DIRS, IDC_INI_FILES_LABEL, IDC_INI_FILES, IDC_INI_CHOSEN_LABEL, IDC_INI_CHOSEN,
     IDC_INI_ADD, IDC_INI_REMOVE},
    {IDC_REG_HEAD, IDC_REG_TEXT, IDC_REG_WARN, IDC_REG_KEYS},
};

// Without a backslash, find_last_of gives npos, and npos + 1 is 0, so the whole string is taken:
// "C:\Win\Foo.INI" gives "foo.ini", "Bar.ini" gives "bar.ini".
std::wstring FileNameLower(const std::wstring& path) {
  return Lower(path.substr(path.find_last_of(L'\\') + 1));
}

// Returns the index of the first match ignoring case, or -1.
int FindNoCaseIn(const ListBox& box, const std::wstring& text) {
  for (int i = 0; i < box.Count(); ++i)
    if (EqualsNoCase(box.ItemText(i), text)) return i;
  return -1;
}

// Splits at "\r\n". An empty line inside is kept but a trailing one is not: "a\r\n\r\nb" gives a,
// "", b; "a\r\n" gives a; "" gives nothing.
std::vector<std::wstring> SplitFieldLines(const std::wstring& text) {
  std::vector<std::wstring> out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t e = text.find(L"\r\n", start);
    if (e == std::wstring::npos) {
      if (start < text.size()) out.push_back(text.substr(start));
      break;
    }
    out.push_back(text.substr(start, e - start));
    start = e + 2;
  }
  return out;
}

}  // namespace

void ShowOptionsDialog(HWND owner, const ZelvinPaths& paths) {
  OptionsDialog dlg(paths);
  dlg.Run(owner);
}

BOOL OptionsDialog::OnInit() {
  SetText(L"Zelvin:Einstellungen");
  const wchar_t* tabs[] = {L"Laufwerke", L"INI-Dateien", L"Registry"};
  for (int i = 0; i < 3; ++i) {
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<wchar_t*>(tabs[i]);
    ::SendMessageW(Item(IDC_TABS), TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
  }
  // Drive survey: written at every opening, also when the dialog is then cancelled.
  ListBox avail(Item(IDC_AVAIL));
  // The survey runs before the options are loaded from the same file.
  for (const auto& d : SurveyDrives(paths_.OptionsFile)) avail.Add(d);
  options_ = LoadScanOptions(paths_.OptionsFile);
  ListBox chosenIni(Item(IDC_INI_CHOSEN));
  for (const auto& f : options_.iniFiles) chosenIni.Add(FileNameLower(f));
  // SetMode also enables or disables the drive lists, according to the check boxes it has just
  // set.
  SetMode(options_.mode);
  ListBox chosen(Item(IDC_CHOSEN));
  for (const auto& d : options_.selectedDrives) chosen.Add(d);
  std::wstring field;
  for (size_t i = 0; i < options_.registryLines.size(); ++i)
    field += (i ? L"\r\n" : L"") + options_.registryLines[i];
  // The registry lines are joined with "\r\n", the inverse of SplitFieldLines at save time.
  SetItemText(IDC_REG_KEYS, field);
  FillDriveCombo();
  OpenDirectory(paths_.WindowsDir + L"\\");
  ShowTab(0);
  // Filling the registry field raises EN_CHANGE and so calls Changed(); Apply is turned off again
  // after all filling.
  Enable(IDC_APPLY, false);
  saveOnClose_ = true;
  return TRUE;
}

void OptionsDialog::ShowTab(int tab) {
  ::SendMessageW(Item(IDC_TABS), TCM_SETCURSEL, tab, 0);
  for (int t = 0; t < 3; ++t)
    for (int id : kTabControls[t])
      if (id) ::ShowWindow(Item(id), t == tab ? SW_SHOW : SW_HIDE);
}

void OptionsDialog::SetMode(const std::wstring& mode) {
  options_.mode = mode;
  // An unknown mode checks none of the three boxes, which leaves the drive lists disabled.
  SetChecked(IDC_MODE_ALL, EqualsNoCase(mode, L"AllDrives"));
  SetChecked(IDC_MODE_SELECT, EqualsNoCase(mode, L"SelectDrives"));
  SetChecked(IDC_MODE_WINDIR, EqualsNoCase(mode, L"OnlyWinDir"));
  EnableDrives();
}

void OptionsDialog::EnableDrives() {
  const bool on = IsChecked(IDC_MODE_SELECT);
  for (int id : {IDC_AVAIL_LABEL, IDC_AVAIL, IDC_CHOSEN_LABEL, IDC_CHOSEN, IDC_DRV_ADD,
                 IDC_DRV_REMOVE})
    Enable(id, on);
}

void OptionsDialog::Changed() { Enable(IDC_APPLY, true); }

void OptionsDialog::AddDrive() {
  ListBox avail(Item(IDC_AVAIL)), chosen(Item(IDC_CHOSEN));
  const int sel = avail.FirstSelected();
  if (sel < 0) return;
  const std::wstring d = avail.ItemText(sel);
  if (FindNoCaseIn(chosen, d) < 0) chosen.Add(d);
  Changed();
}

void OptionsDialog::RemoveDrive() {
  ListBox chosen(Item(IDC_CHOSEN));
  const int sel = chosen.FirstSelected();
  if (sel >= 0) chosen.Delete(sel);
  Changed();
}

void OptionsDialog::FillDriveCombo() {
  HWND combo = Item(IDC_INI_DRIVE);
  ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  int current = 0;
  for (wchar_t l = L'A'; l <= L'Z'; ++l) {
    const std::wstring root = std::wstring(1, l) + L":\\";
    const UINT type = ::GetDriveTypeW(root.c_str());
    // Letters without a root directory or of unknown type are not listed.
    if (type == DRIVE_NO_ROOT_DIR || type == DRIVE_UNKNOWN) continue;
    const int i = static_cast<int>(::SendMessageW(combo, CB_ADDSTRING, 0,
                                                  reinterpret_cast<LPARAM>(root.c_str())));
    // The drive of the Windows directory is preselected; otherwise the first entry is.
    if (!paths_.WindowsDir.empty() && towupper(paths_.WindowsDir[0]) == l) current = i;
  }
  ::SendMessageW(combo, CB_SETCURSEL, current, 0);
}

// The directory list shows ".." (when there is a parent) and the subdirectories
// of the current directory; the file list its "*.ini" files.
void OptionsDialog::OpenDirectory(const std::wstring& dir) {
  currentDir_ = dir;
  // An empty dir becomes "\".
  if (currentDir_.empty() || currentDir_.back() != L'\\') currentDir_.push_back(L'\\');
  SetItemText(IDC_INI_DIR_PATH, currentDir_);
  ListBox dirs(Item(IDC_INI_DIRS)), files(Item(IDC_INI_FILES));
  dirs.Clear();
  files.Clear();
  // Only paths longer than a drive root such as "C:\" get "..". For example, "C:\Windows\" has 11
  // characters and does.
  if (currentDir_.size() > 3) dirs.Add(L"..");
  WIN32_FIND_DATAW fd;
  HANDLE h = ::FindFirstFileW((currentDir_ + L"*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring n = fd.cFileName;
      if (n == L"." || n == L"..") continue;
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        dirs.Add(n);
      else if (EndsWithNoCase(n, L".ini"))
        files.Add(n);
    } while (::FindNextFileW(h, &fd));
    ::FindClose(h);
  }
}

void OptionsDialog::AddIniFile() {
  ListBox files(Item(IDC_INI_FILES)), chosen(Item(IDC_INI_CHOSEN));
  const int sel = files.FirstSelected();
  if (sel < 0) return;
  const std::wstring path = currentDir_ + files.ItemText(sel);
  const std::wstring name = FileNameLower(path);
  // The full path goes into options_ and the lowercased name into the list. A name already chosen,
  // or a standard INI name, is not added, though Apply is still enabled.
  if (FindNoCaseIn(chosen, name) < 0 && !IsStandardIniName(name)) {
    options_.iniFiles.push_back(path);
    chosen.Add(name);
  }
  Changed();
}

void OptionsDialog::RemoveIniFile() {
  ListBox chosen(Item(IDC_INI_CHOSEN));
  const int sel = chosen.FirstSelected();
  if (sel < 0) return;
  const std::wstring name = chosen.ItemText(sel);
  // Standard names stay chosen.
  if (IsStandardIniName(name)) {
    ::MessageBoxW(hwnd_, L"Diese Datei kann nicht von der Sicherung ausgeschlossen werden.",
                  L"Hinweis", MB_OK);
    return;
  }
  // Every stored path with that file name is removed, whichever directory it came from.
  std::erase_if(options_.iniFiles,
                [&](const std::wstring& f) { return EqualsNoCase(FileNameLower(f), name); });
  chosen.Delete(sel);
  Changed();
}

// Chosen drives and registry text live only in the controls until this point; the INI list is kept
// in options_ as it changes.
void OptionsDialog::CollectFromControls() {
  ListBox chosen(Item(IDC_CHOSEN));
  options_.selectedDrives.clear();
  for (int i = 0; i < chosen.Count(); ++i) options_.selectedDrives.push_back(chosen.ItemText(i));
  options_.registryLines = SplitFieldLines(ItemText(IDC_REG_KEYS));
}

bool OptionsDialog::Save() {
  CollectFromControls();
  if (!SaveScanOptions(paths_.OptionsFile, options_)) {
    ::MessageBoxW(hwnd_, (L"Kann nicht nach " + paths_.OptionsFile + L" schreiben").c_str(), L"",
                  MB_OK | MB_ICONSTOP);
    // A failed write leaves Apply enabled.
    return false;
  }
  return true;
}

void OptionsDialog::Finish(bool save) {
  // Saving needs both the request and saveOnClose_, which Cancel clears. The dialog ends whether
  // or not the save succeeded.
  if (save && saveOnClose_) Save();
  End(save ? IDOK : IDCANCEL);
}

BOOL OptionsDialog::OnCommand(int id, int code, HWND) {
  switch (id) {
    case IDOK: Finish(true); return TRUE;
    case IDCANCEL:  // "&Abbrechen" or Escape: nothing more is saved
      saveOnClose_ = false;
      Finish(false);
      return TRUE;
    case IDC_APPLY:
      // Apply is turned off only after a successful save.
      if (code == BN_CLICKED && Save()) Enable(IDC_APPLY, false);
      return TRUE;
    case IDC_MODE_ALL: SetMode(L"AllDrives"); Changed(); return TRUE;
    case IDC_MODE_SELECT: SetMode(L"SelectDrives"); Changed(); return TRUE;
    case IDC_MODE_WINDIR: SetMode(L"OnlyWinDir"); Changed(); return TRUE;
    case IDC_DRV_ADD: AddDrive(); return TRUE;
    case IDC_DRV_REMOVE: RemoveDrive(); return TRUE;
    case IDC_AVAIL: if (code == LBN_DBLCLK) AddDrive(); return TRUE;
    case IDC_CHOSEN: if (code == LBN_DBLCLK) RemoveDrive(); return TRUE;
    case IDC_INI_ADD: AddIniFile(); return TRUE;
    case IDC_INI_REMOVE: RemoveIniFile(); return TRUE;
    case IDC_INI_FILES: if (code == LBN_DBLCLK) AddIniFile(); return TRUE;
    case IDC_INI_CHOSEN: if (code == LBN_DBLCLK) RemoveIniFile(); return TRUE;
    case IDC_INI_DIRS:
      if (code == LBN_DBLCLK) {
        ListBox dirs(Item(IDC_INI_DIRS));
        const int sel = dirs.FirstSelected();
        if (sel < 0) return TRUE;
        const std::wstring n = dirs.ItemText(sel);
        if (n == L"..") {
          // Trace: "C:\Windows\System32\" drops its last backslash to "C:\Windows\System32", then
          // is cut after the last remaining backslash to "C:\Windows\".
          std::wstring d = currentDir_.substr(0, currentDir_.size() - 1);
          OpenDirectory(d.substr(0, d.find_last_of(L'\\') + 1));
        } else {
          OpenDirectory(currentDir_ + n + L"\\");
        }
      }
      return TRUE;
    case IDC_INI_DRIVE:
      if (code == CBN_SELCHANGE) {
        HWND combo = Item(IDC_INI_DRIVE);
        const int sel = static_cast<int>(::SendMessageW(combo, CB_GETCURSEL, 0, 0));
        wchar_t root[8] = L"";
        // The entry is read only when it fits the eight-character buffer; otherwise root stays
        // empty and OpenDirectory gets "".
        if (sel >= 0 && ::SendMessageW(combo, CB_GETLBTEXTLEN, sel, 0) < 8)
          ::SendMessageW(combo, CB_GETLBTEXT, sel, reinterpret_cast<LPARAM>(root));
        OpenDirectory(root);
      }
      return TRUE;
    case IDC_REG_KEYS: if (code == EN_CHANGE) Changed(); return TRUE;
  }
  return FALSE;
}

BOOL OptionsDialog::OnNotify(NMHDR* hdr) {
  // The visible controls follow the tab control's current selection.
  if (hdr->idFrom == IDC_TABS && hdr->code == TCN_SELCHANGE) {
    ShowTab(static_cast<int>(::SendMessageW(Item(IDC_TABS), TCM_GETCURSEL, 0, 0)));
    return TRUE;
  }
  return FALSE;
}

INT_PTR OptionsDialog::OnMessage(UINT msg, WPARAM, LPARAM, bool& handled) {
  handled = false;
  if (msg == WM_CLOSE) {  // the close box saves like "&Ok"
    Finish(true);
    handled = true;
  }
  return 0;
}

}  // namespace vx::zelvin
