/*
 * Runs the modal "Anwendung auswählen" window that picks an application or directory. The tree
 * holds the start-menu and desktop folders, and when deleting also the saved results. Folders are
 * listed lazily: each gets a blank placeholder child that LoadTreeChildren replaces on first
 * expansion. Every tree item's lParam is an index into nodes_, which holds its type and path.
 * Clicking a shortcut, browsing, picking a folder or dropping a file shows a path through
 * ShowPath, which also sets the frame and Weiter, and each choice sets
 * g_logSession.ApplicationName. OnContinue turns the path, or "::" plus a saved result's text,
 * into the AppChoice that Run returns.
 */
#include "varnix/apps/ui/selectapp.h"

#include <shellapi.h>

#include <algorithm>

#include "common/text.h"
#include "common/ui/controls.h"
#include "varnix/apps/shelllink.h"
#include "varnix/apps/ui/resource.h"
#include "varnix/log/actionlog.h"
#include "varnix/log/deleteops.h"
#include "varnix/result/resultlist.h"
#include "varnix/shell/fsquery.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/paths.h"
#include "varnix/shell/ui.h"
#include "varnix/shell/ui/pictures.h"
#include "varnix/shell/ui/progresswnd.h"
#include "varnix/shell/ui/resource.h"
#include "varnix/shell/ui/winhelpers.h"

namespace vx {

namespace {

// Text of the root node whose children are the saved results.
constexpr wchar_t kInstallations[] = L"Installationen";

constexpr ControlTip kTips[] = {
    {IDC_SA_DIRINFO, L"Infos zum gewählten Verzeichnis anzeigen"},
    {IDC_SA_FILEINFO, L"Infos zur gewählten Datei anzeigen"},
    {IDC_SA_ONLYFILE, L"Nur die oben gewählte Datei löschen"},
    {IDC_SA_DELRESULT, L"Ergebnisdatei löschen"},
    {IDC_SA_BROWSE, L"Datei auswählen"},
    {IDC_SA_FOLDER, L"Verzeichnis auswählen"},
    {IDOK, L"Vorgang starten"},
    {IDCANCEL, L"Funktion abbrechen"},
};

// The controls of the frame "Gewähltes Verzeichnis:".
constexpr int kFrameControls[] = {IDC_SA_FRAME, IDC_SA_DIRINFO, IDC_SA_FILES, IDC_SA_FILEINFO,
                                  IDC_SA_ONLYFILE};

// Null until SetDirectoryInfoOpener is called; while it is null, OnDirectoryInfo reports the
// function as not yet available.
DirectoryInfoOpener g_directoryInfoOpener = nullptr;

// A shell namespace folder ("Name.{clsid}") holds nothing to choose.
bool IsNamespaceFolder(const std::wstring& name) {
  // Both a closing "}" at the end and some "{" are needed: "Name.{x}" matches, while "a}" does
  // not.
  return name.ends_with(L'}') && name.find(L'{') != std::wstring::npos;
}

// Last-write date of a file in local time; false when it cannot be read.
bool FileDate(const std::wstring& path, SYSTEMTIME& date) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  FILETIME local{};
  // The && chain stops at the first failing call, so date is filled only when the result is true.
  return ::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) &&
         ::FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) &&
         ::FileTimeToSystemTime(&local, &date);
}

// "C:\Apps\Tool\" -> "Tool", "C:\Apps\tool.exe" -> "tool.exe".
std::wstring LastComponent(std::wstring path) {
  // The backslash is removed first, so a directory path gives its own name and not an empty one.
  RemoveBackslash(path);
  return FileNamePart(path);
}

}  // namespace

void SetDirectoryInfoOpener(DirectoryInfoOpener opener) { g_directoryInfoOpener = opener; }

// offerOnlyThisFile becomes deleting_, which shows the "only this file" box and adds the saved
// results to the tree.
AppChoice SelectApplication(const std::wstring& caption, bool offerOnlyThisFile) {
  F_SelectApp window;
  return window.Run(MainWindow(), caption, offerOnlyThisFile);
}

F_SelectApp::~F_SelectApp() {
  if (images_) ::ImageList_Destroy(images_);
}

AppChoice F_SelectApp::Run(HWND owner, const std::wstring& caption, bool deleting) {
  caption_ = caption;
  deleting_ = deleting;
  // Reset, so any run that ends without OnContinue returns an empty result.
  choice_ = {};
  EnsureCommonControls();
  DoModal(OwnerOrHidden(owner), IDD_SELECTAPP);
  return choice_;
}

// ---- opening ------------------------------------------------------------------------

BOOL F_SelectApp::OnInit() {
  SetText(caption_);
  // The list holds 16x16 images, starts with room for 8 and grows by 16. Every image index kept by
  // this window points into it.
  images_ = ::ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 8, 16);
  // add owns the icon it gets: it copies the icon into the list, destroys the handle, and gives -1
  // for a null icon.
  auto add = [&](HICON icon) {
    const int i = icon ? ::ImageList_AddIcon(images_, icon) : -1;
    if (icon) ::DestroyIcon(icon);
    return i;
  };
  imageClosed_ = add(LoadPictureIcon(L"CLOSED", 16));
  imageOpen_ = add(LoadPictureIcon(L"OPEN", 16));
  imageProgram_ = add(static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr),
                                                      MAKEINTRESOURCEW(IDI_VARNIX), IMAGE_ICON,
                                                      16, 16, 0)));
  ::SendDlgItemMessageW(hwnd_, IDC_SA_TREE, TVM_SETIMAGELIST, TVSIL_NORMAL,
                        reinterpret_cast<LPARAM>(images_));
  // With FunctionState 1 the path box becomes editable, and typing into it enables Weiter (see
  // IDC_SA_PATH in OnCommand).
  if (g_run.FunctionState == 1) ::SendDlgItemMessageW(hwnd_, IDC_SA_PATH, EM_SETREADONLY, FALSE, 0);
  ::ShowWindow(Item(IDC_SA_DELRESULT), SW_HIDE);
  // Nothing is chosen yet, so the frame is hidden and Weiter disabled.
  ShowPath(L"");
  FillTree();
  tips_ = AddControlTips(hwnd_, kTips);
  PaintWatermark(hwnd_, IDB_WASSERZEICHEN);
  CenterForm(hwnd_, true);
  return TRUE;
}

HTREEITEM F_SelectApp::AddNode(HTREEITEM parent, const std::wstring& text, NodeType type,
                               const std::wstring& path, int image, int selectedImage) {
  // The node is stored before insertion so its index can go into lParam. Nothing is ever removed
  // from nodes_, so indexes stay valid after tree items are deleted.
  nodes_.push_back({type, path});
  TVINSERTSTRUCTW ins{};
  ins.hParent = parent ? parent : TVI_ROOT;
  ins.hInsertAfter = TVI_LAST;
  ins.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  ins.item.pszText = const_cast<wchar_t*>(text.c_str());
  ins.item.lParam = static_cast<LPARAM>(nodes_.size() - 1);
  ins.item.iImage = image;
  ins.item.iSelectedImage = selectedImage;
  return reinterpret_cast<HTREEITEM>(::SendDlgItemMessageW(hwnd_, IDC_SA_TREE, TVM_INSERTITEMW, 0,
                                                            reinterpret_cast<LPARAM>(&ins)));
}

void F_SelectApp::AddFolderNode(HTREEITEM parent, const std::wstring& text,
                                const std::wstring& dir) {
  HTREEITEM node = AddNode(parent, text, NodeType::Folder, dir, imageClosed_, imageClosed_);
  // Root folders always get a placeholder and so an expand button; subfolders get one only when
  // they hold entries.
  if (!parent || DirHasEntries(dir)) AddNode(node, L"", NodeType::Placeholder, L"", -1, -1);
}

const F_SelectApp::Node* F_SelectApp::NodeOf(HTREEITEM item) const {
  if (!item) return nullptr;
  TVITEMW tvi{};
  tvi.mask = TVIF_PARAM;
  tvi.hItem = item;
  if (!::SendDlgItemMessageW(hwnd_, IDC_SA_TREE, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tvi)))
    return nullptr;
  const auto i = static_cast<size_t>(tvi.lParam);
  // An index outside nodes_ yields null rather than a read past the end.
  return i < nodes_.size() ? &nodes_[i] : nullptr;
}

std::wstring F_SelectApp::NodeText(HTREEITEM item) const {
  // Texts longer than the buffer come back cut.
  wchar_t buf[MAX_PATH * 2] = {};
  TVITEMW tvi{};
  tvi.mask = TVIF_TEXT;
  tvi.hItem = item;
  tvi.pszText = buf;
  tvi.cchTextMax = static_cast<int>(std::size(buf));
  ::SendDlgItemMessageW(hwnd_, IDC_SA_TREE, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tvi));
  return buf;
}

void F_SelectApp::FillTree() {
  // The common folders (NT only) are skipped when they are empty; every root is skipped when its
  // path is empty.
  const auto root = [&](const std::wstring& dir, bool onlyWithEntries) {
    if (dir.empty() || (onlyWithEntries && !DirHasEntries(dir))) return;
    AddFolderNode(nullptr, ShortLinkPath(dir), dir);
  };
  root(g_sys.StartMenuDir, false);
  if (g_sys.IsWindowsNT) root(g_sys.CommonStartMenuDir, true);
  root(g_sys.DesktopDir, false);
  if (g_sys.IsWindowsNT) root(g_sys.CommonDesktopDir, true);
  // Saved results are offered only when deleting.
  if (deleting_) AddSavedResults();

  HWND tree = Item(IDC_SA_TREE);
  // Only the first root is listed and expanded up front. If that root is Installations,
  // LoadTreeChildren leaves it as it is.
  HTREEITEM first = TreeView_GetRoot(tree);
  if (first) {
    LoadTreeChildren(first);
    TreeView_Expand(tree, first, TVE_EXPAND);
  }
}

void F_SelectApp::AddSavedResults() {
  std::vector<std::wstring> files;
  // A negative result skips the Installations node entirely, while zero files still give an empty
  // node.
  if (ListFilesByExtension(g_sys.ProgramDir, files, kKeepCase, {L"vxr"}) < 0) return;
  HTREEITEM node =
      AddNode(nullptr, kInstallations, NodeType::Installations, L"", imageProgram_, imageProgram_);
  // Sorted through Lower, so the order ignores case: "b.vxr" follows "A.vxr".
  std::sort(files.begin(), files.end(),
            [](const std::wstring& a, const std::wstring& b) { return Lower(a) < Lower(b); });
  for (const std::wstring& file : files) {
    SYSTEMTIME date{};
    // A file whose date cannot be read gets no node.
    if (!FileDate(JoinPath(g_sys.ProgramDir, file), date)) continue;
    // The node text carries the local last-write date; SavedResultFile later recovers the file
    // name from that text.
    AddNode(node, SavedResultNodeText(file, date.wYear, date.wMonth, date.wDay),
            NodeType::SavedResult, L"", imageProgram_, imageProgram_);
  }
}

// Shell icons are cached by the shell's icon index in shellIcons_, so each distinct icon is added
// to images_ once. Any failure falls back to the program icon.
int F_SelectApp::FileImage(const std::wstring& path) {
  SHFILEINFOW info{};
  if (!::SHGetFileInfoW(path.c_str(), 0, &info, sizeof info, SHGFI_ICON | SHGFI_SMALLICON) ||
      !info.hIcon)
    return imageProgram_;
  int image = imageProgram_;
  const auto known = std::find_if(shellIcons_.begin(), shellIcons_.end(),
                                  [&](const auto& p) { return p.first == info.iIcon; });
  if (known != shellIcons_.end()) {
    image = known->second;
  } else {
    // If adding fails, the program icon is used and nothing is cached, so the next file with that
    // icon tries again.
    const int added = ::ImageList_AddIcon(images_, info.hIcon);
    if (added >= 0) {
      shellIcons_.emplace_back(info.iIcon, added);
      image = added;
    }
  }
  ::DestroyIcon(info.hIcon);
  return image;
}

// Replaces a folder's placeholder by its subfolders and files. A folder that
// has been listed before (more than one child, or a child with text) or holds
// nothing is left as it is.
void F_SelectApp::LoadTreeChildren(HTREEITEM item) {
  HWND tree = Item(IDC_SA_TREE);
  const Node* node = NodeOf(item);
  HTREEITEM child = TreeView_GetChild(tree, item);
  if (!node || node->type != NodeType::Folder || !child) return;
  const Node* first = NodeOf(child);
  if (TreeView_GetNextSibling(tree, child) || !first || first->type != NodeType::Placeholder)
    return;

  TheUi().SetBusy(true);
  // The directory is copied before nodes_ grows, because growing nodes_ can move the Node that
  // node points to.
  const std::wstring dir = node->path;  // nodes_ grows below
  // The placeholder is removed first so it never sits among the real children.
  TreeView_DeleteItem(tree, child);
  std::vector<std::wstring> subdirs;
  ListSubdirectories(dir, subdirs, kAllSubdirs);
  for (const std::wstring& sub : subdirs)
    if (!IsNamespaceFolder(sub)) AddFolderNode(item, sub, JoinPath(dir, sub));
  {
    // Redraw is off only while files are added, since quiet ends with this block.
    RedrawOff quiet(tree);
    std::vector<std::wstring> files;
    ListFilesByExtension(dir, files, kKeepCase, {L"*"});
    for (const std::wstring& name : files) {
      const std::wstring path = JoinPath(dir, name);
      const int image = FileImage(path);
      AddNode(item, name, NodeType::File, path, image, image);
    }
  }
  TheUi().SetBusy(false);
}

// ---- choosing -----------------------------------------------------------------------

void F_SelectApp::ShowPath(const std::wstring& path) {
  SetItemText(IDC_SA_PATH, path);
  const bool chosen = !path.empty();
  // The frame shows only when a path is chosen, and its only-this-file box shows only when
  // deleting as well.
  for (int id : kFrameControls)
    ::ShowWindow(Item(id), chosen && (id != IDC_SA_ONLYFILE || deleting_) ? SW_SHOW : SW_HIDE);
  Enable(IDOK, chosen);
  if (!chosen) return;

  // The path is split at its last "\". "C:\Apps\tool.exe" lists C:\Apps and selects tool.exe.
  // "C:\Apps\Tool\" lists C:\Apps\Tool and, with rest empty, selects the first file.
  const size_t cut = path.find_last_of(L'\\');
  const std::wstring dir = cut == std::wstring::npos ? std::wstring() : path.substr(0, cut);
  const std::wstring rest = cut == std::wstring::npos ? path : path.substr(cut + 1);
  ListBox files(Item(IDC_SA_FILES));
  files.Clear();
  std::vector<std::wstring> names;
  // A path without "\" lists no files.
  if (!dir.empty()) ListFilesByExtension(dir, names, kKeepCase, {L"*"});
  for (const std::wstring& name : names) files.Add(name);
  int select = files.Count() > 0 ? 0 : -1;
  if (!rest.empty())
    for (int i = 0; i < files.Count(); ++i)
      if (EqualsNoCase(files.ItemText(i), rest)) select = i;
  if (select >= 0) files.SetSelected(select, true);
}

void F_SelectApp::NodeClicked(HTREEITEM item) {
  // Each click starts with nothing chosen and the delete button hidden. Only the node's own case
  // turns them back on.
  ShowPath(L"");
  ::ShowWindow(Item(IDC_SA_DELRESULT), SW_HIDE);
  const Node* node = NodeOf(item);
  if (!node) return;
  const std::wstring text = NodeText(item);
  switch (node->type) {
    case NodeType::SavedResult:
      // A saved result enables Weiter while the path box stays empty, which makes OnContinue
      // answer "::" plus its node text.
      Enable(IDOK, true);
      ::ShowWindow(Item(IDC_SA_DELRESULT), SW_SHOW);
      // "Tool   (d.m.yyyy)" becomes "Tool.VXR" and then "Tool".
      g_logSession.ApplicationName = StripExtension(SavedResultFile(text));
      break;
    case NodeType::File:
      // A file that is no shortcut has no target and so chooses nothing.
      if (FileExists(node->path)) ShowPath(ExpandEnvironment(ReadLink(node->path).target));
      // The log name is the file name without its extension, even when the shortcut gave no path.
      g_logSession.ApplicationName = StripExtension(text);
      break;
    default:
      // Folders, Installations and placeholders log their tree text as it stands.
      g_logSession.ApplicationName = text;
      break;
  }
}

void F_SelectApp::OnExpanding(NMTREEVIEWW* nm) {
  HWND tree = Item(IDC_SA_TREE);
  HTREEITEM item = nm->itemNew.hItem;
  const Node* node = NodeOf(item);
  const bool folder = node && node->type == NodeType::Folder;
  TVITEMW tvi{};
  tvi.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  tvi.hItem = item;
  // Expanding lists a folder's children on demand and then sorts them by text, so subfolders and
  // files form one list.
  if (nm->action & TVE_EXPAND) {
    LoadTreeChildren(item);
    TreeView_SortChildren(tree, item, FALSE);
    tvi.iImage = tvi.iSelectedImage = imageOpen_;
  } else {
    // Collapsing clears any chosen path and disables Weiter.
    ShowPath(L"");
    tvi.iImage = tvi.iSelectedImage = imageClosed_;
  }
  // Only real folders switch between the closed and open images; the Installations node keeps the
  // program icon.
  if (folder) TreeView_SetItem(tree, &tvi);
  HTREEITEM selected = TreeView_GetSelection(tree);
  // An item that is already selected gets no TVN_SELCHANGED, so expanding it runs NodeClicked here
  // instead.
  if (selected == item) {
    if (nm->action & TVE_EXPAND) NodeClicked(item);
    return;
  }
  // A parent opened to show a child being selected keeps that child selected.
  for (HTREEITEM up = selected; up; up = TreeView_GetParent(tree, up))
    if (up == item) return;
  TreeView_SelectItem(tree, item);  // TVN_SELCHANGED treats it as clicked
}

void F_SelectApp::OnBrowse() {
  FileDialogSpec spec;
  spec.title = caption_;
  spec.filter = {{L"Anwendungen", L"*.exe"},
                 {L"Bibliotheken", L"*.dll;*.ocx;*.vbx"},
                 {L"Alle Dateien", L"*.*"}};
  spec.filterIndex = 0;
  const std::wstring file = TheUi().OpenFileDialog(spec);
  // An empty answer leaves the current choice as it is.
  if (file.empty()) return;
  ShowPath(file);
  g_logSession.ApplicationName = FileNamePart(file);
}

void F_SelectApp::OnFolder() {
  std::wstring dir = TheUi().BrowseForFolder(L"Bitte Verzeichnis auswählen");
  if (dir.empty()) return;
  // The trailing "\" makes ShowPath list the folder itself and not its parent.
  AddBackslash(dir);
  ShowPath(dir);
  g_logSession.ApplicationName = LastComponent(dir);
}

void F_SelectApp::OnDrop(HDROP drop) {
  // Only the first dropped item is taken. n is its length without the terminator, so n + 1
  // characters are requested and the string is cut to what was copied.
  const UINT n = ::DragQueryFileW(drop, 0, nullptr, 0);
  std::wstring path(n + 1, L'\0');
  path.resize(::DragQueryFileW(drop, 0, path.data(), n + 1));
  ::DragFinish(drop);
  if (path.empty()) return;
  // A directory gets a trailing "\" for the same reason as in OnFolder.
  if (DirExists(path)) AddBackslash(path);
  ShowPath(path);
  g_logSession.ApplicationName = LastComponent(path);
}

// The result file goes with a backup copy and a log record like every other
// deletion; its node goes only when the file is really gone.
void F_SelectApp::OnDeleteResult() {
  HWND tree = Item(IDC_SA_TREE);
  HTREEITEM item = TreeView_GetSelection(tree);
  const Node* node = NodeOf(item);
  if (!node || node->type != NodeType::SavedResult) return;
  const std::wstring text = NodeText(item);
  if (TheUi().Message(L"Möchten Sie die Ergebnisdatei\r\n" + text + L"\r\nwirklich löschen?",
                      L"Ergebnis löschen?", MsgIcon::Question, MsgButtons::YesNo) != MsgResult::Yes)
    return;
  // The node text is mapped back to its .VXR name in the program directory.
  const std::wstring file = JoinPath(g_sys.ProgramDir, SavedResultFile(text));
  DelFile(file, L"Ergebnisdatei");
  if (FileExists(file)) return;
  HTREEITEM parent = TreeView_GetParent(tree, item);
  TreeView_DeleteItem(tree, item);
  // An Installations node left without children is removed as well.
  if (parent && !TreeView_GetChild(tree, parent)) TreeView_DeleteItem(tree, parent);
  ShowPath(L"");
  ::ShowWindow(Item(IDC_SA_DELRESULT), SW_HIDE);
}

void F_SelectApp::OnDirectoryInfo() {
  const std::wstring path = ItemText(IDC_SA_PATH);
  const size_t cut = path.find_last_of(L'\\');
  // With no "\", or one only at the start, there is no directory to show. Otherwise
  // "C:\Apps\tool.exe" gives "C:\Apps".
  if (cut == std::wstring::npos || cut == 0) return;
  const std::wstring dir = path.substr(0, cut);
  if (!g_directoryInfoOpener) {
    NotAvailableYet(L"Verzeichnis-Informationen");
    return;
  }
  g_directoryInfoOpener(dir + L" /N", hwnd_);
}

void F_SelectApp::OnFileInfo() {
  const ListBox files(Item(IDC_SA_FILES));
  const int i = files.FirstSelected();
  const std::wstring path = ItemText(IDC_SA_PATH);
  const size_t cut = path.find_last_of(L'\\');
  // Without a selected file, or without a "\" in the path, the window beeps instead.
  if (i < 0 || cut == std::wstring::npos) {
    TheUi().Beep();
    return;
  }
  // The directory part keeps its "\" (cut + 1), so the list entry is appended directly.
  ShowFileInfo(path.substr(0, cut + 1) + files.ItemText(i));
}

void F_SelectApp::OnContinue() {
  // Weiter's enabled state is the only test of whether something is chosen, whichever path led
  // here.
  if (!::IsWindowEnabled(Item(IDOK))) return;
  std::wstring tag = ItemText(IDC_SA_PATH);
  if (tag.empty()) {
    HTREEITEM item = TreeView_GetSelection(Item(IDC_SA_TREE));
    if (!item) return;
    // The "::" prefix marks a saved result, the form SavedResultFile accepts.
    tag = L"::" + NodeText(item);
  }
  choice_.result = tag;
  // The checkbox counts only when deleting, the only case in which it is shown.
  choice_.onlyThisFile = deleting_ && IsChecked(IDC_SA_ONLYFILE);
  End(IDOK);
}

// ---- messages -----------------------------------------------------------------------

BOOL F_SelectApp::OnCommand(int id, int code, HWND) {
  switch (id) {
    case IDOK: OnContinue(); return TRUE;
    case IDCANCEL:
      choice_ = {};
      End(IDCANCEL);
      return TRUE;
    case IDC_SA_BROWSE: OnBrowse(); return TRUE;
    case IDC_SA_FOLDER: OnFolder(); return TRUE;
    case IDC_SA_DELRESULT: OnDeleteResult(); return TRUE;
    case IDC_SA_DIRINFO: OnDirectoryInfo(); return TRUE;
    case IDC_SA_FILEINFO: OnFileInfo(); return TRUE;
    case IDC_SA_PATH:
      // Typed (moving only): a path is chosen while the box holds text.
      if (code == EN_CHANGE && g_run.FunctionState == 1)
        Enable(IDOK, !ItemText(IDC_SA_PATH).empty());
      return TRUE;
    default: return FALSE;
  }
}

BOOL F_SelectApp::OnNotify(NMHDR* hdr) {
  if (hdr->idFrom != IDC_SA_TREE) return FALSE;
  switch (hdr->code) {
    case TVN_ITEMEXPANDINGW:
      OnExpanding(reinterpret_cast<NMTREEVIEWW*>(hdr));
      ::SetWindowLongPtrW(hwnd_, DWLP_MSGRESULT, FALSE);  // let it expand or collapse
      // Returning TRUE makes the dialog manager use the DWLP_MSGRESULT value just set.
      return TRUE;
    case TVN_SELCHANGEDW:
      // Every selection change, including TreeView_SelectItem from OnExpanding, goes through
      // NodeClicked.
      NodeClicked(reinterpret_cast<NMTREEVIEWW*>(hdr)->itemNew.hItem);
      return TRUE;
    case NM_DBLCLK:
      if (::IsWindowEnabled(Item(IDOK))) OnContinue();
      return TRUE;
    default: return FALSE;
  }
}

INT_PTR F_SelectApp::OnMessage(UINT msg, WPARAM wp, LPARAM, bool& handled) {
  // Only WM_DROPFILES is handled here; every other message is left to the dialog.
  handled = msg == WM_DROPFILES;
  if (handled) OnDrop(reinterpret_cast<HDROP>(wp));
  return 0;
}

}  // namespace vx
