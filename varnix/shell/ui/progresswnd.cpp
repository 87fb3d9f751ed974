#include "varnix/shell/ui/progresswnd.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "varnix/shell/globals.h"
#include "varnix/shell/paths.h"
#include "varnix/shell/ui/pictures.h"
#include "varnix/shell/ui/resource16.h"
#include "varnix/shell/ui/winhelpers.h"
#include "varnix/shell/ui/winui.h"

namespace vx {

namespace {

// Pixel geometry of the progress window (client coordinates).
constexpr int kClientWidth = 380;
constexpr int kMargin = 12;
constexpr int kAnimLeft = 15, kAnimTop = 15, kAnimSize = 46;  // the clip's own size
constexpr int kFrameInset = 3;                                // sunken frame around it
constexpr int kColumnLeft = kAnimLeft + kAnimSize + kFrameInset + kMargin;
constexpr int kBarHeight = 18;
constexpr int kButtonWidth = 96, kButtonHeight = 25;

// Status bar panels, left to right.
enum Panel { kPanelFunc = 0, kPanelHits = 1, kPanelDest = 2 };
constexpr int kPanelRightEdges[] = {150, 210, -1};

std::unique_ptr<ProgressWindow> g_progress;
HWND g_hiddenOwner = nullptr;

}  // namespace

void EnsureCommonControls() {
  static bool done = false;
  if (done) return;
  INITCOMMONCONTROLSEX icc{};
  icc.dwSize = sizeof icc;
  icc.dwICC = ICC_WIN95_CLASSES | ICC_ANIMATE_CLASS | ICC_PROGRESS_CLASS | ICC_BAR_CLASSES |
              ICC_LISTVIEW_CLASSES;
  done = ::InitCommonControlsEx(&icc) != FALSE;
}

HWND OwnerOrHidden(HWND owner) {
  if (owner && ::IsWindow(owner)) return owner;
  if (!g_hiddenOwner || !::IsWindow(g_hiddenOwner)) {
    g_hiddenOwner = ::CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                      ::GetModuleHandleW(nullptr), nullptr);
  }
  return g_hiddenOwner;
}

// ---- clAnimate -------------------------------------------------------------------

bool clAnimate::Create(HWND parent, int x, int y, int width, int height) {
  Destroy();
  EnsureCommonControls();
  HINSTANCE inst = ::GetModuleHandleW(nullptr);
  frame_ = ::CreateWindowExW(WS_EX_TRANSPARENT, L"Static", L"", WS_CHILD | WS_VISIBLE, x, y, width,
                             height, parent, reinterpret_cast<HMENU>(IDC_PROG_ANIMHOLDER), inst,
                             nullptr);
  if (!frame_) return false;
  control_ = ::CreateWindowExW(0, ANIMATE_CLASSW, L"", WS_CHILD | WS_VISIBLE | ACS_TRANSPARENT, 0,
                               0, width, height, frame_, reinterpret_cast<HMENU>(IDC_PROG_ANIM),
                               inst, nullptr);
  if (!control_) {
    Destroy();
    return false;
  }
  return true;
}

bool clAnimate::pPlay(int clipResourceId) {
  if (!control_) return false;
  if (!::SendMessageW(control_, ACM_OPENW, reinterpret_cast<WPARAM>(::GetModuleHandleW(nullptr)),
                      reinterpret_cast<LPARAM>(MAKEINTRESOURCEW(clipResourceId)))) {
    return false;
  }
  // Repeat count -1: endlessly; frames 0 to 0xFFFF: first to last.
  return ::SendMessageW(control_, ACM_PLAY, static_cast<WPARAM>(-1), MAKELONG(0, 0xFFFF)) != 0;
}

void clAnimate::pStop() {
  if (control_) ::SendMessageW(control_, ACM_STOP, 0, 0);
}

void clAnimate::Destroy() {
  if (control_ && ::IsWindow(control_)) {
    pStop();
    ::SendMessageW(control_, ACM_OPENW, 0, 0);  // closes the clip
  }
  if (frame_ && ::IsWindow(frame_)) ::DestroyWindow(frame_);  // takes the control with it
  frame_ = control_ = nullptr;
}

int AnimationClip(int animation) {
  switch (animation) {
    case 0: return IDR_ANIM_SEARCH;
    case 1: return IDR_ANIM_BROOM;
    default: return 0;
  }
}

ProgressLayout ComputeProgressLayout(int stepCount, int lineHeight, bool stepsVisible) {
  ProgressLayout l;
  if (stepsVisible && stepCount > 0) {
    l.stepsHeight = static_cast<int>(std::lround(stepCount * lineHeight * 1.3));
    l.titleTop = l.stepsHeight + 36;
  }
  return l;
}

// ---- ProgressWindow --------------------------------------------------------------

bool ProgressWindow::Open(HWND owner) {
  EnsureCommonControls();
  return Create(OwnerOrHidden(owner), IDD_PROGRESS) != nullptr;
}

void ProgressWindow::Close() {
  if (IsOpen()) ::DestroyWindow(hwnd_);
  hwnd_ = nullptr;
}

HWND ProgressWindow::StepList() const { return Item(IDC_PROG_STEPS); }

int ProgressWindow::StepCount() const {
  return static_cast<int>(::SendMessageW(StepList(), LVM_GETITEMCOUNT, 0, 0));
}

BOOL ProgressWindow::OnInit() {
  HDC dc = ::GetDC(hwnd_);
  HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(hwnd_, WM_GETFONT, 0, 0)));
  TEXTMETRICW tm{};
  if (::GetTextMetricsW(dc, &tm) && tm.tmHeight > 0) lineHeight_ = tm.tmHeight;
  ::SelectObject(dc, old);
  ::ReleaseDC(hwnd_, dc);

  HWND list = StepList();
  ListView_SetExtendedListViewStyle(list, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  LVCOLUMNW col{};
  col.mask = LVCF_WIDTH;
  col.cx = 100;
  ListView_InsertColumn(list, 0, &col);
  ::ShowWindow(list, SW_HIDE);

  ::SendMessageW(Item(IDC_PROG_BAR), PBM_SETRANGE32, 0, 100);
  ::SendMessageW(Item(IDC_PROG_STATUS), SB_SETPARTS, 3,
                 reinterpret_cast<LPARAM>(kPanelRightEdges));

  tips_ = ::CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr,
                            ::GetModuleHandleW(nullptr), nullptr);
  AddTip(Item(IDCANCEL), 0, nullptr, IDS_PROGRESS_STOP_TIP);
  RECT none{};
  AddTip(Item(IDC_PROG_STATUS), kPanelFunc, &none, IDS_PROGRESS_FUNC_TIP);
  AddTip(Item(IDC_PROG_STATUS), kPanelHits, &none, IDS_PROGRESS_HITS_TIP);
  AddTip(Item(IDC_PROG_STATUS), kPanelDest, &none, IDS_PROGRESS_DEST_TIP);

  g_run.CancelRequested = false;
  SetPanel(kPanelFunc, Capitalize(g_run.CurrentFunctionTitle));
  SetPanel(kPanelHits, L"");
  SetPanel(kPanelDest, g_run.TargetPath);
  hits_ = 0;
  currentStep_ = 0;
  PlayAnimation(0);
  Layout();
  CenterForm(hwnd_, true);
  // The tile stays with the window and is painted on every erase, so a resize
  // needs no second call. The texts and frames still paint the button-face
  // grey, which is the tile's ground; only the faint motif stops at their edges.
  PaintWatermark(hwnd_, IDB_WASSERZEICHEN);
  return FALSE;  // no focus while hidden: showing the window activates it
}

void ProgressWindow::AddTip(HWND tool, UINT id, const RECT* rect, int textId) {
  if (!tips_) return;
  std::wstring text = LoadResString(textId);
  TTTOOLINFOW ti{};
  ti.cbSize = TTTOOLINFOW_V2_SIZE;  // the size every comctl32 version accepts
  ti.uFlags = TTF_SUBCLASS | (rect ? 0 : TTF_IDISHWND);
  ti.hwnd = rect ? tool : hwnd_;
  ti.uId = rect ? id : reinterpret_cast<UINT_PTR>(tool);
  if (rect) ti.rect = *rect;
  ti.lpszText = text.data();
  ::SendMessageW(tips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
}

void ProgressWindow::PlacePanelTips() {
  if (!tips_) return;
  HWND status = Item(IDC_PROG_STATUS);
  for (int panel = kPanelFunc; panel <= kPanelDest; ++panel) {
    TTTOOLINFOW ti{};
    ti.cbSize = TTTOOLINFOW_V2_SIZE;
    ti.hwnd = status;
    ti.uId = panel;
    ::SendMessageW(status, SB_GETRECT, panel, reinterpret_cast<LPARAM>(&ti.rect));
    ::SendMessageW(tips_, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&ti));
  }
}

void ProgressWindow::SetPanel(int panel, std::wstring_view text) {
  std::wstring s(text);
  ::SendMessageW(Item(IDC_PROG_STATUS), SB_SETTEXTW, panel, reinterpret_cast<LPARAM>(s.c_str()));
}

// Rows from the top: step list (12 px from the top, right of the animation), the
// title, the progress bar, "&Abbrechen", the status bar. The window's height
// follows from them.
void ProgressWindow::Layout() {
  const ProgressLayout l = ComputeProgressLayout(StepCount(), lineHeight_, stepsShown_);
  const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
  const int frameSize = kAnimSize + 2 * kFrameInset;
  ::SetWindowPos(Item(IDC_PROG_FRAME), nullptr, kAnimLeft - kFrameInset, kAnimTop - kFrameInset,
                 frameSize, frameSize, flags);
  const int columnWidth = kClientWidth - kColumnLeft - kMargin;
  HWND list = StepList();
  if (l.stepsHeight > 0) {
    ::SetWindowPos(list, nullptr, kColumnLeft, kMargin, columnWidth, l.stepsHeight, flags);
    RECT inner{};
    ::GetClientRect(list, &inner);
    ListView_SetColumnWidth(list, 0, inner.right - inner.left);
  }
  // Beside the step list the title keeps to its column; below the animation it
  // spans the window.
  const int titleLeft = l.stepsHeight > 0 ? kColumnLeft : kMargin;
  const int titleHeight = 2 * lineHeight_ + 4;  // room for a second line (e.g. a path)
  ::SetWindowPos(Item(IDC_PROG_TITLE), nullptr, titleLeft, l.titleTop,
                 kClientWidth - titleLeft - kMargin, titleHeight, flags);
  const int frameBottom = kAnimTop - kFrameInset + frameSize;
  const int barTop = std::max(l.titleTop + titleHeight, frameBottom) + 8;
  ::SetWindowPos(Item(IDC_PROG_BAR), nullptr, kMargin, barTop, kClientWidth - 2 * kMargin,
                 kBarHeight, flags);
  const int buttonTop = barTop + kBarHeight + 10;
  ::SetWindowPos(Item(IDCANCEL), nullptr, (kClientWidth - kButtonWidth) / 2, buttonTop,
                 kButtonWidth, kButtonHeight, flags);

  HWND status = Item(IDC_PROG_STATUS);
  RECT sr{};
  ::GetWindowRect(status, &sr);
  const int statusHeight = sr.bottom - sr.top;
  RECT client{0, 0, kClientWidth, buttonTop + kButtonHeight + kMargin + statusHeight};
  ::AdjustWindowRectEx(&client, static_cast<DWORD>(::GetWindowLongPtrW(hwnd_, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(::GetWindowLongPtrW(hwnd_, GWL_EXSTYLE)));
  ::SetWindowPos(hwnd_, nullptr, 0, 0, client.right - client.left, client.bottom - client.top,
                 SWP_NOMOVE | flags);
  ::SendMessageW(status, WM_SIZE, 0, 0);  // the status bar docks itself at the bottom
  PlacePanelTips();
}

void ProgressWindow::PlayAnimation(int animation) {
  const int clip = AnimationClip(animation);
  if (clip && animation == animation_ && animate_.Control()) return;  // already playing
  animate_.Destroy();
  animation_ = -1;
  if (!clip) return;
  if (animate_.Create(hwnd_, kAnimLeft, kAnimTop, kAnimSize, kAnimSize) && animate_.pPlay(clip)) {
    animation_ = animation;
  } else {
    animate_.Destroy();
  }
}

void ProgressWindow::SetStepChecked(int index, bool on) {
  if (index < 0 || index >= StepCount()) return;
  ownChange_ = true;
  ListView_SetCheckState(StepList(), index, on);
  ownChange_ = false;
}

void ProgressWindow::SetCurrentStep(int index) {
  currentStep_ = index;
  HWND list = StepList();
  ownChange_ = true;
  ListView_SetItemState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  if (index >= 0 && index < StepCount()) {
    ListView_SetItemState(list, index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_EnsureVisible(list, index, FALSE);
  }
  ownChange_ = false;
}

void ProgressWindow::Begin(std::wstring_view caption, bool stopEnabled,
                           const std::vector<std::wstring>& steps) {
  HWND list = StepList();
  ownChange_ = true;
  ListView_DeleteAllItems(list);
  for (size_t i = 0; i < steps.size(); ++i) {
    std::wstring text = steps[i];
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = static_cast<int>(i);
    item.pszText = text.data();
    ::SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
  ownChange_ = false;
  SetCurrentStep(0);
  Hit(true);
  SetText(caption.empty() ? LoadResString(IDS_PROGRESS_DEFAULT_CAPTION) : std::wstring(caption));
  ::SendMessageW(Item(IDC_PROG_BAR), PBM_SETPOS, 0, 0);
  Enable(IDCANCEL, stopEnabled);
  g_run.CancelRequested = false;
  stepsShown_ = !steps.empty();
  ::ShowWindow(list, stepsShown_ ? SW_SHOWNA : SW_HIDE);
  Layout();
}

void ProgressWindow::Update(const ProgressArgs& args) {
  if (args.hideSteps || (stepsShown_ && StepCount() == 0)) {
    stepsShown_ = false;
    ::ShowWindow(StepList(), SW_HIDE);
    Layout();
  }
  HWND title = Item(IDC_PROG_TITLE);
  SetItemText(IDC_PROG_TITLE, args.text);
  ::UpdateWindow(title);
  ::SendMessageW(Item(IDC_PROG_BAR), PBM_SETPOS, args.percent, 0);
  if (args.resetHits) Hit(true);
  else if (hitsPending_) DrawHits();
  if (args.step >= 0) {
    const int step = args.step == 99 ? currentStep_ + 1 : args.step;
    if (step > 0) SetStepChecked(step - 1, true);
    SetCurrentStep(step);
  }
  if (args.animation >= 0) PlayAnimation(args.animation);
  if (args.stopEnabled >= 0) Enable(IDCANCEL, args.stopEnabled != 0);
  if (!::IsWindowVisible(hwnd_)) ::ShowWindow(hwnd_, SW_SHOW);
  g_run.CancelRequested = false;
}

// A scan reports every entry it takes; drawing the status bar for each of them
// cost more than the scan itself. The counter is drawn at most every
// kHitDrawInterval ms; a count that arrives sooner is drawn by a timer, so the
// panel always catches up with the last hit.
namespace {
constexpr UINT_PTR kHitTimer = 1;
constexpr DWORD kHitDrawInterval = 100;
}  // namespace

void ProgressWindow::DrawHits() {
  if (hitsPending_) ::KillTimer(hwnd_, kHitTimer);
  hitsPending_ = false;
  hitsDrawnAt_ = ::GetTickCount();
  SetPanel(kPanelHits, hits_ ? std::to_wstring(hits_) : L"");
}

void ProgressWindow::Hit(bool reset) {
  if (reset) {
    hits_ = 0;
    DrawHits();
    return;
  }
  ++hits_;
  if (hits_ == 1 || ::GetTickCount() - hitsDrawnAt_ >= kHitDrawInterval) {
    DrawHits();
  } else if (!hitsPending_) {
    hitsPending_ = true;
    ::SetTimer(hwnd_, kHitTimer, kHitDrawInterval, nullptr);
  }
}

// "&Abbrechen" is IDCANCEL: a click, Escape (through IsDialogMessage) and a close
// request all arrive here. A disabled button stops nothing.
BOOL ProgressWindow::OnCommand(int id, int, HWND) {
  if (id != IDCANCEL) return FALSE;
  if (::IsWindowEnabled(Item(IDCANCEL))) g_run.CancelRequested = true;
  return TRUE;
}

// The step list shows progress only: every change of a check box or of the
// current row that we did not make ourselves is refused.
BOOL ProgressWindow::OnNotify(NMHDR* hdr) {
  if (hdr->idFrom == IDC_PROG_STEPS && hdr->code == LVN_ITEMCHANGING && !ownChange_) {
    ::SetWindowLongPtrW(hwnd_, DWLP_MSGRESULT, TRUE);
    return TRUE;
  }
  return FALSE;
}

INT_PTR ProgressWindow::OnMessage(UINT msg, WPARAM wp, LPARAM, bool& handled) {
  handled = false;
  if (msg == WM_TIMER && wp == kHitTimer) {
    DrawHits();
    handled = true;
    return 0;
  }
  if (msg == WM_DESTROY) {
    animate_.Destroy();
    animation_ = -1;
    tips_ = nullptr;  // owned by the window, destroyed with it
  }
  return 0;
}

ProgressWindow* CurrentProgressWindow() {
  return g_progress && g_progress->IsOpen() ? g_progress.get() : nullptr;
}

ProgressWindow& OpenProgressWindow(HWND owner) {
  if (ProgressWindow* open = CurrentProgressWindow()) return *open;
  g_progress = std::make_unique<ProgressWindow>();
  g_progress->Open(owner);
  return *g_progress;
}

void CloseProgressWindow() {
  if (g_progress) g_progress->Close();
  g_progress.reset();
}

// ---- WinUi ---------------------------------------------------------------------
// The progress window stays over the main window (its owner), out of the taskbar.

void WinUi::ProgressBegin(std::wstring_view caption, bool stopEnabled,
                          const std::vector<std::wstring>& steps) {
  OpenProgressWindow(MainWindow()).Begin(caption, stopEnabled, steps);
}

void WinUi::ProgressUpdate(const ProgressArgs& args) {
  OpenProgressWindow(MainWindow()).Update(args);
}

void WinUi::ProgressHit(bool reset) {
  if (ProgressWindow* w = CurrentProgressWindow()) w->Hit(reset);
}

void WinUi::ProgressClose() { CloseProgressWindow(); }

}  // namespace vx
