/*
 * Shows a modal description of one file and lets the user move between related files. Run stores
 * the path in tag_ and opens the dialog. OnInit sets up tips, watermark and position, then calls
 * ShowFile, which asks BuildFileInfo for a FileInfoView, keeps it in view_ and fills the caption,
 * library list, panel, buttons and icons from it. tag_ and moreTag_ hold a pair of paths: a paired
 * file or a library chosen from the list joins the pair, and OnMore swaps the two and shows the
 * other. OnShowButton acts on the shown file according to view_.showMode.
 */
#include "varnix/info/ui/fileinfo.h"

#include <shellapi.h>

#include "common/text.h"
#include "common/ui/controls.h"
#include "varnix/info/ui/resource.h"
#include "varnix/shell/fsquery.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/paths.h"
#include "varnix/shell/reghelpers.h"
#include "varnix/shell/ui.h"
#include "varnix/shell/ui/pictures.h"
#include "varnix/shell/ui/progresswnd.h"
#include "varnix/shell/ui/winhelpers.h"

namespace vx {
namespace {

// Tooltips attached once in OnInit; both icon boxes share one text.
constexpr ControlTip kTips[] = {
    {IDC_FI_LARGE, L"Datei-Symbol"},
    {IDC_FI_SMALL, L"Datei-Symbol"},
    {IDC_FI_LIBS, L"Von der Datei benötigte Bibliotheken"},
    {IDOK, L"Infofenster schließen"},
};

// Wraps the path in double quotes so that a path with spaces stays one argument in the command
// line built for StartCommand.
std::wstring Quoted(const std::wstring& path) { return L"\"" + path + L"\""; }

}  // namespace

// FindExecutableW returns a value above 32 on success and an error code otherwise, so any failure
// gives an empty result. The 220 characters copied are cut at the first NUL, so a longer program
// path comes back shortened to 220 characters.
std::wstring ShellAssociatedProgram(const std::wstring& path) {
  wchar_t result[MAX_PATH + 1] = L"";
  const auto code = reinterpret_cast<INT_PTR>(::FindExecutableW(path.c_str(), nullptr, result));
  return code > 32 ? CutAtNul(std::wstring(result, 220)) : std::wstring();
}

// The window lives on the stack for the whole modal loop, because Run returns only after the
// dialog has ended.
void OpenFileInfo(const std::wstring& path, HWND owner) {
  F_FileInfo window;
  window.Run(owner, path);
}

// Resets the per-window state so that each opening starts with no pair and no large icon drawn.
void F_FileInfo::Run(HWND owner, const std::wstring& path) {
  tag_ = path;
  moreTag_.clear();
  largeMarked_ = false;
  EnsureCommonControls();
  DoModal(OwnerOrHidden(owner), IDD_FILEINFO);
}

BOOL F_FileInfo::OnInit() {
  tips_ = AddControlTips(hwnd_, kTips);
  PaintWatermark(hwnd_, IDB_WASSERZEICHEN);
  CenterForm(hwnd_, true);
  ShowFile();
  return TRUE;
}

// An empty caption means BuildFileInfo had nothing to describe; the previous view_ and controls
// then stay as they are, and the user only hears a beep.
void F_FileInfo::ShowFile() {
  FileInfoView view = BuildFileInfo(tag_);
  if (view.caption.empty()) {
    TheUi().Beep();
    return;
  }
  TheUi().SetBusy(true);
  // view_ is kept because OnShowButton reads its showMode later.
  view_ = std::move(view);
  SetText(view_.caption);
  ::ShowWindow(Item(IDC_FI_SHOW), view_.showButton ? SW_SHOW : SW_HIDE);
  ListBox libs(Item(IDC_FI_LIBS));
  libs.Clear();
  for (const std::wstring& name : view_.libraries) libs.Add(name);
  // Once shown, the library frame and "&Weitere Infos..." stay until the
  // window closes.
  if (view_.showLibraries) {
    ::ShowWindow(Item(IDC_FI_LIBFRAME), SW_SHOW);
    ::ShowWindow(Item(IDC_FI_LIBS), SW_SHOW);
  }
  // The paired file becomes the target of "&Weitere Infos...", which OnMore swaps in.
  if (!view_.pairedFile.empty()) {
    moreTag_ = view_.pairedFile;
    ::ShowWindow(Item(IDC_FI_MORE), SW_SHOW);
  }
  // GetDefIcon runs first. The associated program's icon is drawn only while no large icon has
  // been set, because DrawIconFromFile returns at once when largeMarked_ is true.
  GetDefIcon(Trim(tag_));
  if (!view_.associatedProgram.empty()) DrawIconFromFile(view_.associatedProgram, 0);
  // An empty caption leaves the button with the text it already had.
  if (!view_.buttonCaption.empty()) SetItemText(IDC_FI_SHOW, view_.buttonCaption);
  SetItemText(IDC_FI_PANEL, view_.text);
  TheUi().SetBusy(false);
}

void F_FileInfo::GetDefIcon(const std::wstring& path) {
  // Clears the small icon first so that the previous file's icon never stays beside a new one.
  SetPictureIcon(Item(IDC_FI_SMALL), nullptr);
  SHFILEINFOW sfi{};
  // The shell's large icon wins; only after it succeeds is the small icon asked for too.
  if (::SHGetFileInfoW(path.c_str(), 0, &sfi, sizeof sfi, SHGFI_ICON | SHGFI_LARGEICON) &&
      sfi.hIcon) {
    SetPictureIcon(Item(IDC_FI_LARGE), sfi.hIcon);
    largeMarked_ = true;
    SHFILEINFOW small{};
    if (::SHGetFileInfoW(path.c_str(), 0, &small, sizeof small, SHGFI_ICON | SHGFI_SMALLICON))
      SetPictureIcon(Item(IDC_FI_SMALL), small.hIcon);
    return;
  }
  // No icon from the shell: the file type's DefaultIcon.
  const size_t dot = path.find(L'.');
  if (dot == std::wstring::npos) return;
  // Looks up the extension, taken from the first dot of the path, in HKEY_CLASSES_ROOT: for
  // C:\Data\report.txt the key is ".txt". Its default value names the file type, whose DefaultIcon
  // key holds "file,index".
  const std::wstring type = ReadRegDefault(HKEY_CLASSES_ROOT, path.substr(dot));
  if (type.empty()) return;
  const std::wstring icon = ReadRegDefault(HKEY_CLASSES_ROOT, type + L"\\DefaultIcon");
  if (icon.empty()) return;
  // A value beginning with "%" refers to the file itself, so the file's own icon is drawn.
  if (icon.starts_with(L"%")) {
    DrawIconFromFile(path, 0);
    return;
  }
  const size_t comma = icon.find(L',');
  const std::wstring file = icon.substr(0, comma);
  // For "C:\Tools\view.exe,2" the file is "C:\Tools\view.exe" and the index is 2; with no comma
  // the whole value is the file and the index is 0.
  const int index = comma == std::wstring::npos
                        ? 0
                        : static_cast<short>(LeadingInteger(Trim(icon.substr(comma + 1))));
  if (CommandTargetExists(file, false)) DrawIconFromFile(file, index);
}

void F_FileInfo::DrawIconFromFile(const std::wstring& file, int index) {
  if (largeMarked_) return;
  HICON icon = nullptr;
  if (EndsWithNoCase(file, L".ico"))
    icon = static_cast<HICON>(::LoadImageW(nullptr, file.c_str(), IMAGE_ICON, 32, 32, LR_LOADFROMFILE));
  else
    icon = ::ExtractIconW(::GetModuleHandleW(nullptr), file.c_str(), static_cast<UINT>(index));
  if (icon == reinterpret_cast<HICON>(1)) icon = nullptr;  // "not an executable file"
  SetPictureIcon(Item(IDC_FI_LARGE), icon);
  // Marked even when no icon was found, so later attempts in this window are skipped.
  largeMarked_ = true;
}

// A double-clicked library that SearchOnPath finds replaces the shown file, and the file left
// behind becomes moreTag_ so that "&Weitere Infos..." leads back. Nothing changes when no item is
// selected or the name is not found.
void F_FileInfo::OnLibrary() {
  ListBox libs(Item(IDC_FI_LIBS));
  const int i = libs.FirstSelected();
  if (i < 0) return;
  const std::wstring found = SearchOnPath(libs.ItemText(i));
  if (found.empty()) return;
  moreTag_ = Trim(tag_);
  ::ShowWindow(Item(IDC_FI_MORE), SW_SHOW);
  tag_ = found;
  ShowFile();
}

void F_FileInfo::OnMore() {
  // Swapping rather than copying lets repeated clicks alternate between the two files.
  std::swap(tag_, moreTag_);
  ShowFile();
}

// A failure in any branch, including an exception, ends in a beep; the screen saver branch shows a
// message instead.
void F_FileInfo::OnShowButton() {
  const std::wstring path = Trim(tag_);
  bool ok = false;
  try {
    switch (view_.showMode) {
      case kShowScreenSaver:
        // Starts the screen saver with its "-s" switch.
        ok = StartCommand(Quoted(path) + L" -s");
        if (!ok) {
          TheUi().Message(L"Bildschirmschoner konnte nicht gestartet werden!", L"Fehlgeschlagen",
                          MsgIcon::Stop);
          return;
        }
        break;
      case kShowProgram:
        ok = StartCommand(Quoted(path));
        break;
      default: {
        const auto r = reinterpret_cast<INT_PTR>(
            ::ShellExecuteW(MainWindow(), L"Open", path.c_str(), nullptr, nullptr, SW_SHOWDEFAULT));
        // When the shell cannot open the file, the configured viewer command is tried with the
        // path appended.
        ok = r > 32 || StartCommand(g_sys.ViewerCommand + L" " + path);
        break;
      }
    }
  } catch (...) {
    ok = false;
  }
  if (!ok) TheUi().Beep();
}

BOOL F_FileInfo::OnCommand(int id, int code, HWND) {
  switch (id) {
    case IDC_FI_LIBS:
      if (code == LBN_DBLCLK) OnLibrary();
      return TRUE;
    case IDC_FI_MORE: OnMore(); return TRUE;
    case IDC_FI_SHOW: OnShowButton(); return TRUE;
    case IDOK:
    // The close button and Escape end the dialog the same way.
    case IDCANCEL: End(IDOK); return TRUE;
    default: return FALSE;
  }
}

}  // namespace vx
