#include "varnix/log/ui/undownd.h"

#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "common/ui/window.h"
#include "varnix/log/actionlog.h"
#include "varnix/log/logprint.h"
#include "varnix/log/ui/logres.h"
#include "varnix/log/undo.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/ui.h"
#include "varnix/shell/ui/pictures.h"
#include "varnix/shell/ui/winhelpers.h"

namespace vx {

namespace {

// The tree's pictures in image-list order; a tree item's image key is the
// letter, its index the position here. "O" replaces "C" while a group is open.
constexpr struct {
  wchar_t key;
  const wchar_t* picture;
} kImages[] = {
    {L'C', L"CLOSED"}, {L'O', L"OPEN"},  {L'B', L"LEAF"},  {L'D', L"I4011"},
    {L'U', L"I4020"},  {L'M', L"I2001"}, {L'A', L"I2011"},
};

int ImageIndex(wchar_t key) {
  for (size_t i = 0; i < std::size(kImages); ++i)
    if (kImages[i].key == key) return static_cast<int>(i);
  return 2;  // a record
}

// The pictures of the tree. Each missing one is a transparent square so that the
// indexes stay; nullptr when not one picture is there (the tree goes without).
HIMAGELIST MakeTreeImages() {
  HIMAGELIST list = ::ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 7, 0);
  if (!list) return nullptr;
  bool any = false;
  for (const auto& image : kImages) {
    if (HICON icon = LoadPictureIcon(image.picture, 16)) {
      ::ImageList_AddIcon(list, icon);
      ::DestroyIcon(icon);
      any = true;
      continue;
    }
    HDC screen = ::GetDC(nullptr);
    HBITMAP blank = ::CreateCompatibleBitmap(screen, 16, 16);
    HDC dc = ::CreateCompatibleDC(screen);
    HGDIOBJ old = ::SelectObject(dc, blank);
    RECT all{0, 0, 16, 16};
    HBRUSH magenta = ::CreateSolidBrush(RGB(255, 0, 255));
    ::FillRect(dc, &all, magenta);
    ::DeleteObject(magenta);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
    ::ImageList_AddMasked(list, blank, RGB(255, 0, 255));
    ::DeleteObject(blank);
  }
  if (!any) {
    ::ImageList_Destroy(list);
    return nullptr;
  }
  return list;
}

// ---- the print dialog ---------------------------------------------------------------------------

UndoPrintDialog g_printDialog;

PrintChoice SystemPrintDialog(HWND owner) {
  return PrintDialog(PD_NOPAGENUMS | PD_USEDEVMODECOPIESANDCOLLATE, L"Protokoll ausdrucken", owner);
}

// ---- printing on paper --------------------------------------------------------------------------

// Prints the runs of LayoutPrintout. The page is measured in MM_LOMETRIC units
// (0.1 mm, y upwards, so a line at distance y from the top is drawn at -y). The
// mapping mode is set again after every StartPage because Windows 95 printer
// drivers reset the device context there; the caller's mode is put back at the
// end.
void PrintOnPaper(HDC dc, const std::wstring& title, const std::vector<PrintedItem>& items) {
  const int oldMode = ::GetMapMode(dc);
  ::SetMapMode(dc, MM_LOMETRIC);
  auto font = [](int weight, bool underline) {
    return ::CreateFontW(-35, 0, 0, 0, weight, FALSE, underline, FALSE, DEFAULT_CHARSET,
                         OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                         DEFAULT_PITCH | FF_SWISS, L"Arial");
  };
  HFONT normal = font(FW_NORMAL, false), bold = font(FW_BOLD, false),
        underlined = font(FW_NORMAL, true);

  PageGeometry page;
  page.width = ::GetDeviceCaps(dc, HORZSIZE) * 10;
  page.height = ::GetDeviceCaps(dc, VERTSIZE) * 10;
  HGDIOBJ oldFont = ::SelectObject(dc, normal);
  TEXTMETRICW tm{};
  if (::GetTextMetricsW(dc, &tm) && tm.tmHeight > 0)
    page.lineHeight = tm.tmHeight + tm.tmExternalLeading;
  const std::vector<PrintRun> runs = LayoutPrintout(title, items, page);

  DOCINFOW doc{};
  doc.cbSize = sizeof doc;
  doc.lpszDocName = L"Varnix-Protokoll";
  if (::StartDocW(dc, &doc) > 0) {
    int current = 0;
    for (const PrintRun& run : runs) {
      if (run.page != current) {
        if (current) ::EndPage(dc);
        ::StartPage(dc);
        ::SetMapMode(dc, MM_LOMETRIC);
        ::SetBkMode(dc, TRANSPARENT);
        current = run.page;
      }
      ::SelectObject(dc, run.bold ? bold : run.underline ? underlined : normal);
      ::SetTextAlign(dc, (run.alignRight ? TA_RIGHT : TA_LEFT) | TA_TOP | TA_NOUPDATECP);
      ::TextOutW(dc, run.x, -run.y, run.text.c_str(), static_cast<int>(run.text.size()));
    }
    if (current) ::EndPage(dc);
    ::EndDoc(dc);
  }
  ::SelectObject(dc, oldFont);
  ::DeleteObject(normal);
  ::DeleteObject(bold);
  ::DeleteObject(underlined);
  ::SetMapMode(dc, oldMode);
}

// ---- the window ---------------------------------------------------------------------------------

HHOOK g_keyHook = nullptr;

// The program's message loop does not know this modeless window: a message hook
// gives it the dialog keyboard (Tab, access keys, Escape) before the loop
// dispatches the key.
LRESULT CALLBACK KeyHook(int code, WPARAM wp, LPARAM lp) {
  if (code == HC_ACTION && wp == PM_REMOVE) {
    MSG* msg = reinterpret_cast<MSG*>(lp);
    HWND window = UndoWindowHandle();
    if (window && msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST &&
        (msg->hwnd == window || ::IsChild(window, msg->hwnd)) && ::IsDialogMessageW(window, msg))
      msg->message = WM_NULL;
  }
  return ::CallNextHookEx(g_keyHook, code, wp, lp);
}

class UndoWindow : public Dialog {
 public:
  UndoWindow(int functionState, std::wstring caption)
      : function_(functionState),
        caption_(std::move(caption)),
        mode_(functionState == kFunctionRestoreArchive ? kListArchived : kListByDate) {}

  // Creates, loads and shows the window. False when there is nothing to list:
  // the user has been told and the window is gone again.
  bool Open(HWND owner) {
    owner_ = owner && ::IsWindow(owner) ? owner : nullptr;
    if (!Create(owner_, IDD_UNDO)) return false;
    if (tree_.empty()) {
      TheUi().Message(L"Keine Aktionen für\r\n\"" + caption_ + L"\"\r\nim Protokoll enthalten!",
                      L"Varnix", MsgIcon::Information);
      ::DestroyWindow(hwnd_);
      return false;
    }
    if (owner_) ::EnableWindow(owner_, FALSE);
    ownerDisabled_ = owner_ != nullptr;
    CenterForm(hwnd_, true);
    ::ShowWindow(hwnd_, SW_SHOW);
    ::SetForegroundWindow(hwnd_);
    ::SetFocus(Item(IDC_UNDO_TREE));
    return true;
  }

  // Writes the log back after a change and gives the main window back; the
  // window itself is destroyed by the caller.
  void Finish() {
    if (finished_) return;
    finished_ = true;
    if (changed_) {
      if (RewriteLog(log_)) {
        // Records that operations appended to the file while the window was open
        // (the PD record of a removed backup copy) are gone with the rewrite, and
        // with them the DA and SN lines written for them: the session state must
        // describe the file as it is now, or later records would miss them.
        g_logSession.DateWritten = sessionAtLoad_.DateWritten;
        g_logSession.LastSessionName = sessionAtLoad_.LastSessionName;
        g_logSession.SessionNumber = sessionAtLoad_.SessionNumber;
      } else {
        TheUi().Message(
            L"Das Protokoll\r\n" + g_sys.LogFile + L"\r\nkonnte nicht geschrieben werden!",
            L"Fehler", MsgIcon::Exclamation);
      }
    }
    // Enabled before this window goes, so that the main window gets the focus.
    if (ownerDisabled_) ::EnableWindow(owner_, TRUE);
    ownerDisabled_ = false;
  }

 protected:
  BOOL OnInit() override;
  BOOL OnCommand(int id, int code, HWND ctl) override;
  BOOL OnNotify(NMHDR* hdr) override;
  INT_PTR OnMessage(UINT msg, WPARAM wp, LPARAM lp, bool& handled) override;

 private:
  HWND Tree() const { return Item(IDC_UNDO_TREE); }
  const std::vector<std::wstring>& Lines() const { return log_.lines; }
  void Layout();
  void Build();
  size_t SelectedItem() const;
  void SelectItem(size_t item);
  void ShowDetails();
  void UpdateButtons();
  void SetListMode(int mode);
  void OnSearch();
  void OnDelete();
  void OnRestore();
  void OnPrint();

  int function_;
  std::wstring caption_;
  int mode_;
  LogText log_;
  LogSession sessionAtLoad_;
  bool changed_ = false;
  LogTree tree_;
  std::vector<HTREEITEM> handles_;  // tree_ index -> tree view item
  HIMAGELIST images_ = nullptr;
  // The item to select after the next rebuild: by its line, or (type groups) by text.
  size_t rememberedLine_ = kNoLine;
  std::wstring rememberedText_;
  std::wstring lastTerm_;
  bool building_ = false;
  HWND owner_ = nullptr;
  bool ownerDisabled_ = false;
  bool finished_ = false;
};

BOOL UndoWindow::OnInit() {
  SetText(caption_);
  images_ = MakeTreeImages();
  if (images_) TreeView_SetImageList(Tree(), images_, TVSIL_NORMAL);

  const bool archive = function_ == kFunctionRestoreArchive;
  // The archive list has one arrangement: no option buttons, and no frame
  // around nothing.
  for (int id : {IDC_UNDO_LISTFRAME, IDC_UNDO_BYDATE, IDC_UNDO_BYSESSION, IDC_UNDO_BYTYPE})
    ::ShowWindow(Item(id), archive ? SW_HIDE : SW_SHOW);
  if (!archive) ::CheckRadioButton(hwnd_, IDC_UNDO_BYDATE, IDC_UNDO_BYTYPE, IDC_UNDO_BYDATE);
  const bool restores = function_ == kFunctionUndo || archive;
  ::ShowWindow(Item(IDC_UNDO_RESTORE), restores ? SW_SHOW : SW_HIDE);
  ::ShowWindow(Item(IDC_UNDO_PRINT), restores ? SW_HIDE : SW_SHOW);
  Layout();

  sessionAtLoad_ = g_logSession;
  log_ = ReadLog();
  changed_ = false;
  TidyLogLines(log_.lines);
  Build();
  return FALSE;
}

void UndoWindow::Layout() {
  RECT rc;
  ::GetClientRect(hwnd_, &rc);
  const int w = rc.right, h = rc.bottom;
  RECT du{0, 0, 70, 14};  // "Eintrag &löschen..." in dialog units
  ::MapDialogRect(hwnd_, &du);
  RECT small{0, 0, 56, 44};  // "&Abbrechen" width, detail height
  ::MapDialogRect(hwnd_, &small);
  const int gap = 8, buttonH = du.bottom, wideW = du.right, narrowW = small.right;

  const int buttonsY = h - gap - buttonH;
  ::MoveWindow(Item(IDC_UNDO_DELETE), gap, buttonsY, wideW, buttonH, TRUE);
  ::MoveWindow(Item(IDC_UNDO_RESTORE), 2 * gap + wideW, buttonsY, wideW, buttonH, TRUE);
  ::MoveWindow(Item(IDC_UNDO_PRINT), 2 * gap + wideW, buttonsY, wideW, buttonH, TRUE);
  ::MoveWindow(Item(IDCANCEL), w - gap - narrowW, buttonsY, narrowW, buttonH, TRUE);
  // The option buttons' frame keeps its place at the top left; "S&uchen..." sits
  // at the right edge level with the option buttons, the tree below both.
  RECT frame{}, option{};
  ::GetWindowRect(Item(IDC_UNDO_LISTFRAME), &frame);
  ::MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&frame), 2);
  ::GetWindowRect(Item(IDC_UNDO_BYDATE), &option);
  ::MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&option), 2);
  const int searchY = std::max<int>(0, (option.top + option.bottom) / 2 - buttonH / 2);
  ::MoveWindow(Item(IDC_UNDO_SEARCH), w - gap - narrowW, searchY, narrowW, buttonH, TRUE);

  const int detailH = small.bottom;
  const int detailY = buttonsY - gap - detailH;
  ::MoveWindow(Item(IDC_UNDO_DETAIL), gap, detailY, std::max(10, w - 2 * gap), detailH, TRUE);
  const int treeY = std::max<int>(frame.bottom, searchY + buttonH) + gap / 2;
  ::MoveWindow(Tree(), gap, treeY, std::max(10, w - 2 * gap), std::max(10, detailY - gap - treeY),
               TRUE);
}

// ---- the tree -----------------------------------------------------------------------------------

void UndoWindow::Build() {
  building_ = true;
  SetItemText(IDC_UNDO_DETAIL, L"");
  HWND tree = Tree();
  ::SendMessageW(tree, WM_SETREDRAW, FALSE, 0);
  TreeView_DeleteAllItems(tree);
  tree_ = BuildLogTree(log_.lines, mode_, function_);
  handles_.assign(tree_.size(), nullptr);
  std::vector<HTREEITEM> parents;  // by level: the last item inserted there
  for (size_t i = 0; i < tree_.size(); ++i) {
    const LogTreeItem& item = tree_[i];
    const size_t level = static_cast<size_t>(std::max(0, item.level));
    TVINSERTSTRUCTW ins{};
    ins.hParent =
        level == 0 || parents.empty() ? TVI_ROOT : parents[std::min(level, parents.size()) - 1];
    ins.hInsertAfter = TVI_LAST;
    ins.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    std::wstring text = item.text;
    ins.item.pszText = text.data();
    ins.item.lParam = static_cast<LPARAM>(i);
    ins.item.iImage = ins.item.iSelectedImage = ImageIndex(item.group ? L'C' : item.image);
    handles_[i] = TreeView_InsertItem(tree, &ins);
    parents.resize(level + 1);
    parents[level] = handles_[i];
  }
  ::SendMessageW(tree, WM_SETREDRAW, TRUE, 0);
  ::InvalidateRect(tree, nullptr, TRUE);
  building_ = false;

  if (!tree_.empty()) {
    size_t select = FindItemOfLine(tree_, rememberedLine_);
    if (select == kNoLine && rememberedLine_ == kNoLine && !rememberedText_.empty())
      select = FindTreeItem(tree_, rememberedText_);
    SelectItem(select == kNoLine ? 0 : select);
    if (::IsWindowVisible(hwnd_)) ::SetFocus(tree);
  }
  rememberedLine_ = kNoLine;
  rememberedText_.clear();
  UpdateButtons();
}

size_t UndoWindow::SelectedItem() const {
  HTREEITEM h = TreeView_GetSelection(Tree());
  if (!h) return kNoLine;
  TVITEMW item{};
  item.mask = TVIF_PARAM;
  item.hItem = h;
  if (!TreeView_GetItem(Tree(), &item)) return kNoLine;
  const size_t index = static_cast<size_t>(item.lParam);
  return index < tree_.size() ? index : kNoLine;
}

void UndoWindow::SelectItem(size_t item) {
  if (item >= handles_.size()) return;
  TreeView_SelectItem(Tree(), handles_[item]);
  TreeView_EnsureVisible(Tree(), handles_[item]);
  ShowDetails();
}

void UndoWindow::ShowDetails() {
  const size_t item = SelectedItem();
  SetItemText(IDC_UNDO_DETAIL,
              item == kNoLine ? std::wstring() : ItemDetail(tree_, item, Lines(), function_));
  UpdateButtons();
}

void UndoWindow::UpdateButtons() {
  const bool any = !tree_.empty();
  const size_t item = SelectedItem();
  bool restorable = false;
  if (any && item != kNoLine)
    restorable = function_ == kFunctionRestoreArchive
                     ? IsArchiveGroup(tree_, item, Lines())
                     : SelectionRestorable(Lines(), SelectionOf(tree_, item));
  Enable(IDC_UNDO_RESTORE, restorable);
  Enable(IDC_UNDO_DELETE, any);
  Enable(IDC_UNDO_PRINT, any);
}

// ---- commands -----------------------------------------------------------------------------------

void UndoWindow::SetListMode(int mode) {
  if (mode == mode_ || function_ == kFunctionRestoreArchive) return;
  const size_t item = SelectedItem();
  rememberedLine_ = item == kNoLine ? kNoLine : tree_[item].line;
  mode_ = mode;
  Build();
}

void UndoWindow::OnSearch() {
  const std::wstring term =
      TheUi().InputBox(L"Bitte geben Sie den Suchbegriff ein:", L"Suchen", lastTerm_);
  if (term.empty()) return;
  lastTerm_ = term;
  const size_t found = FindNextItem(tree_, Lines(), SelectedItem(), term);
  if (found == kNoLine) {
    TheUi().Beep();
    return;
  }
  SelectItem(found);
}

void UndoWindow::OnDelete() {
  const size_t item = SelectedItem();
  if (item == kNoLine) return;
  // What follows the selected item and everything below it gets the selection
  // after the rebuild.
  size_t next = item + 1;
  while (next < tree_.size() && tree_[next].level > tree_[item].level) ++next;
  if (!DeleteEntries(log_.lines, SelectionOf(tree_, item))) return;
  changed_ = true;
  if (next < tree_.size()) {
    rememberedLine_ = tree_[next].line;
    rememberedText_ = tree_[next].text;
  }
  Build();
}

void UndoWindow::OnRestore() {
  const size_t item = SelectedItem();
  if (item == kNoLine) return;
  if (function_ == kFunctionRestoreArchive
          ? !IsArchiveGroup(tree_, item, Lines())
          : !SelectionRestorable(Lines(), SelectionOf(tree_, item)))
    return;
  if (!Restore(log_.lines, SelectionOf(tree_, item))) return;
  changed_ = true;
  Build();
  if (tree_.empty()) {
    // The last listed action is back: an empty window with every button off
    // would leave the user nothing to do but guess. Say so and close (posted:
    // closing destroys this object).
    TheUi().Message(L"Keine Aktionen für\r\n\"" + caption_ + L"\"\r\nim Protokoll enthalten!",
                    L"Varnix", MsgIcon::Information);
    ::PostMessageW(hwnd_, WM_COMMAND, IDCANCEL, 0);
    return;
  }
  ::ShowWindow(hwnd_, SW_SHOW);
  // The report box took the focus; without it back inside, Escape and the
  // other keys would go nowhere.
  ::SetFocus(Item(IDC_UNDO_TREE));
}

void UndoWindow::OnPrint() {
  if (tree_.empty()) return;
  PrintChoice choice = g_printDialog ? g_printDialog() : SystemPrintDialog(hwnd_);
  if (!choice.ok) return;
  const std::vector<PrintedItem> items =
      ItemsToPrint(tree_, Lines(), function_, choice.selectionOnly, SelectedItem());
  const std::wstring title = PrintTitle();
  if (choice.printToFile) {
    FileDialogSpec spec;
    spec.title = L"Protokoll drucken in Datei...";
    spec.filter = {
        {L"Texte (*.TXT)", L"*.txt"}, {L"Listen (*.LST)", L"*.lst"}, {L"Alle Dateien", L"*.*"}};
    spec.defaultExt = L"TXT";
    const std::wstring file = TheUi().SaveFileDialog(spec);
    if (!file.empty()) WritePrintFile(file, PrintFileLines(title, items));
    return;
  }
  if (choice.dc) PrintOnPaper(choice.dc.Get(), title, items);
}

BOOL UndoWindow::OnCommand(int id, int code, HWND) {
  switch (id) {
    case IDC_UNDO_BYDATE:
    case IDC_UNDO_BYSESSION:
    case IDC_UNDO_BYTYPE:
      if (code == BN_CLICKED) SetListMode(id - IDC_UNDO_BYDATE);
      return TRUE;
    case IDC_UNDO_SEARCH:
      OnSearch();
      return TRUE;
    case IDC_UNDO_DELETE:
      OnDelete();
      return TRUE;
    case IDC_UNDO_RESTORE:
      OnRestore();
      return TRUE;
    case IDC_UNDO_PRINT:
      OnPrint();
      return TRUE;
    case IDCANCEL:
      CloseUndoWindow();  // destroys this object: nothing may follow
      return TRUE;
  }
  return FALSE;
}

BOOL UndoWindow::OnNotify(NMHDR* hdr) {
  if (hdr->idFrom != IDC_UNDO_TREE) return FALSE;
  switch (hdr->code) {
    case TVN_SELCHANGEDW:
    case TVN_SELCHANGEDA:
      if (!building_) ShowDetails();
      return TRUE;
    case TVN_ITEMEXPANDEDW:
    case TVN_ITEMEXPANDEDA: {
      // Groups show the open picture while expanded.
      auto* nm = reinterpret_cast<NMTREEVIEWW*>(hdr);
      TVITEMW item{};
      item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
      item.hItem = nm->itemNew.hItem;
      item.iImage = item.iSelectedImage = ImageIndex(nm->action == TVE_EXPAND ? L'O' : L'C');
      TreeView_SetItem(hdr->hwndFrom, &item);
      return TRUE;
    }
    case TVN_KEYDOWN:
      if (reinterpret_cast<NMTVKEYDOWN*>(hdr)->wVKey == VK_DELETE &&
          ::IsWindowEnabled(Item(IDC_UNDO_DELETE)))
        OnDelete();
      return TRUE;
  }
  return FALSE;
}

INT_PTR UndoWindow::OnMessage(UINT msg, WPARAM, LPARAM lp, bool& handled) {
  handled = true;
  if (HandleSizing(msg, lp, 6200, 4000, [this] { Layout(); })) return 0;
  switch (msg) {
    case WM_DESTROY:
      // Also when the main window goes first at the end of the program.
      Finish();
      if (images_) {
        TreeView_SetImageList(Tree(), nullptr, TVSIL_NORMAL);
        ::ImageList_Destroy(images_);
        images_ = nullptr;
      }
      handled = false;
      return 0;
  }
  handled = false;
  return 0;
}

std::unique_ptr<UndoWindow> g_window;

}  // namespace

void OpenUndoWindow(int functionState) {
  g_run.FunctionState = functionState;
  if (HWND open = UndoWindowHandle()) {
    ::ShowWindow(open, SW_SHOW);
    ::SetForegroundWindow(open);
    return;
  }
  g_window.reset();  // a window that was destroyed with its owner
  if (!LogExists()) {
    TheUi().Message(L"Es liegen bisher keine Aktionen vor!", L"Kein Protokoll vorhanden!",
                    MsgIcon::Information);
    return;
  }
  auto window = std::make_unique<UndoWindow>(functionState, g_run.CurrentFunctionTitle);
  if (!window->Open(MainWindow())) return;
  g_window = std::move(window);
  if (!g_keyHook)
    g_keyHook = ::SetWindowsHookExW(WH_GETMESSAGE, &KeyHook, nullptr, ::GetCurrentThreadId());
}

HWND UndoWindowHandle() {
  return g_window && g_window->Handle() && ::IsWindow(g_window->Handle()) ? g_window->Handle()
                                                                          : nullptr;
}

void CloseUndoWindow() {
  if (!g_window) return;
  if (g_keyHook) ::UnhookWindowsHookEx(g_keyHook);
  g_keyHook = nullptr;
  std::unique_ptr<UndoWindow> window = std::move(g_window);
  window->Finish();
  if (HWND h = window->Handle(); h && ::IsWindow(h)) ::DestroyWindow(h);
}

void SetUndoPrintDialog(UndoPrintDialog dialog) { g_printDialog = std::move(dialog); }

}  // namespace vx
