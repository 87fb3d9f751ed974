/*
 * Builds and runs the program's main window: a strip of six tabs over three child pages. The pages
 * are a welcome page, a function page whose stacked buttons change with tabs 2 to 5, and a
 * services page that holds a second strip of four sub-pages. Each page is a MainPage that forwards
 * its commands, notifications and drawing messages to the MainForm, which keeps the shared state:
 * current tab, help context, the touched button with its timer, and the loaded icons, font and
 * pattern. Create must run first; it builds pages and controls, then lays them out in twips
 * converted to pixels. Check boxes on the settings pages write into g_settings, which OnClose
 * saves before the window is destroyed.
 */
#include "varnix/app/ui/mainwindow.h"

#include <commctrl.h>
#include <mmsystem.h>
#include <windowsx.h>

#include <algorithm>
#include <cwctype>

#include "common/text.h"
#include "common/ui/window.h"
#include "varnix/app/appfunction.h"
#include "varnix/app/explorer.h"
#include "varnix/app/startup.h"
#include "varnix/app/ui/dispatch.h"
#include "varnix/app/ui/resource.h"
#include "varnix/app/updatepage.h"
#include "varnix/log/bilanz.h"
#include "varnix/shell/fsquery.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/help.h"
#include "varnix/shell/paths.h"
#include "varnix/shell/settings.h"
#include "varnix/script/script.h"
#include "varnix/script/ui/editor.h"
#include "varnix/shell/ui.h"
#include "varnix/shell/ui/assistent.h"
#include "varnix/shell/ui/pictures.h"
#include "varnix/shell/ui/sdbutton.h"
#include "varnix/shell/ui/winhelpers.h"

namespace vx {

// A page of the main window: a child dialog that hands everything to the form.
class MainPage : public Dialog {
 public:
  // Keeps only a pointer to the form; the form owns every MainPage through pages_, so each page
  // lives as long as the form.
  explicit MainPage(MainForm* form) : form_(form) {}

 protected:
  // Returns the form's answer, so a FALSE from OnPageCommand leaves the command to the dialog's
  // own handling.
  BOOL OnCommand(int id, int code, HWND ctl) override { return form_->OnPageCommand(id, code, ctl); }
  BOOL OnNotify(NMHDR* hdr) override { return form_->OnPageNotify(hdr); }
  // The page's own handle goes along so that erasing and drawing can line up the watermark for
  // that page.
  INT_PTR OnMessage(UINT msg, WPARAM wp, LPARAM lp, bool& handled) override {
    return form_->OnPageMessage(hwnd_, msg, wp, lp, handled);
  }

 private:
  MainForm* form_;
};

namespace {

// One tab's caption, whose ampersand marks the access key PreTranslate compares against, and the
// tooltip served for it on TTN_GETDISPINFOW.
struct TabText {
  const wchar_t* caption;
  const wchar_t* tooltip;
};

// Entry i is tab i + 1 of the main strip: SelectTab, the tab control and the tooltip lookup all
// use this order, and the loops here assume exactly six entries.
constexpr TabText kTabs[] = {
    {L" &Varnix  ", L"Infos zum Programm"},
    {L"  &Anwendungen  ", L"Löschen, Verschieben oder Archivieren"},
    {L"  A&ufräumen   ", L"Ballast von der Platte entfernen"},
    {L"  &Wiederherstellen  ", L"Protokoll und Wiederherstellung, Bilanz, Systemsicherung"},
    {L"  &Optimieren  ", L"System optimieren"},
    {L"   &Dienste   ", L"Programmvorgaben einstellen, Skripts, Update"},
};

// Entry i is sub-page i of the services page, in the same order as subPages_ and the dialog ids in
// CreatePages; these keys work only while tab 6 is shown.
constexpr TabText kSubTabs[] = {
    {L"&Einstellungen", L"Programm konfigurieren"},
    {L"S&icherheitskopien", L"Einstellungen für Sicherheitskopien"},
    {L"U&pdate", L"Internet-Update"},
    {L"S&kripts", L"Varnix-Skripts starten bzw. bearbeiten"},
};

constexpr wchar_t kWelcomeText[] =
    L"Willkommen beim Varnix!\r\n"
    L"\r\n"
    L"Mit diesem Werkzeug können Sie Ihre Festplatte wieder richtig entlasten,\r\n"
    L"indem Sie\r\n"
    L"\r\n"
    L"- Anwendungen löschen, archivieren\r\n"
    L"   oder verschieben\r\n"
    L"- unbenötigte Dateien aufspüren\r\n"
    L"   und entfernen\r\n"
    L"\r\n"
    L"Alle gelöschten Dateien und Einträge können wiederhergestellt werden.\r\n"
    L"\r\n"
    L"Außerdem bietet das Programm diverse Optimierungen und Funktionen an, mit denen Sie Ihr "
    L"System effizienter und schneller machen können!\r\n"
    L"\r\n"
    L"Wählen Sie nun bitte die gewünschte Funktion in der Tabulatorleiste aus.";

// Shown by ShowInfoBox when either picture static on the welcome or function page is clicked.
constexpr wchar_t kInfoText[] =
    L"Varnix 1.0 \u2013 Systempflege für Windows 95, 98 und NT 4\r\n"
    L"\r\n"
    L"Varnix entfernt Anwendungen samt ihren Verknüpfungen, INI- und Registrierungseinträgen, "
    L"verschiebt und archiviert sie, überwacht Installationen und räumt die Festplatte, die "
    L"Windows-Dateien und die Registrierung auf.\r\n"
    L"\r\n"
    L"Jede Löschung wird protokolliert und kann mit einer Sicherheitskopie wieder rückgängig "
    L"gemacht werden.";

// Function-button geometry in twips (the buttons are stacked at the page's
// bottom, see SetButtons).
constexpr int kButtonLeft = 720, kButtonRightMargin = 120, kButtonHeight = 690;
// One button slot takes kButtonHeight + kButtonGap = 840 twips in SetButtons.
constexpr int kButtonGap = 150, kButtonBottom = 30;
constexpr int kShadowOffset = 15;  // the welcome text's white copy, right and down

// Null selects PlaySystemSound; SetSoundPlayer replaces it for every later Play call.
SoundPlayer g_soundPlayer = nullptr;
// Null selects TrackSystemMenu for OnButtonMenu; SetMenuTracker replaces it.
MenuTracker g_menuTracker = nullptr;
// Set once Create has made the window and cleared in WM_NCDESTROY; EnableMainWindowNow returns
// early while it is null.
HWND g_mainHwnd = nullptr;

// An empty name stops whatever sound is playing, as PlaySoundW does for a null name; otherwise the
// file plays asynchronously, and SND_NODEFAULT keeps the system's default sound from standing in
// for a missing file.
void PlaySystemSound(const std::wstring& file) {
  if (file.empty())
    ::PlaySoundW(nullptr, nullptr, 0);
  else
    ::PlaySoundW(file.c_str(), nullptr, SND_ASYNC | SND_FILENAME | SND_NODEFAULT);
}

// Every sound of the form goes through here, so a replaced player receives all of them, including
// the empty-name stop.
void Play(const std::wstring& file) { (g_soundPlayer ? g_soundPlayer : &PlaySystemSound)(file); }

// TPM_RETURNCMD makes the chosen item's id the return value (0 when the menu is dismissed), and
// TPM_NONOTIFY keeps the choice from arriving again as a WM_COMMAND.
int TrackSystemMenu(HMENU menu, POINT pt) {
  return static_cast<int>(::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY,
                                           pt.x, pt.y, 0, g_mainHwnd, nullptr));
}

// While a function runs the main window takes no input; the result window or
// the function enables it again.
void EnableMainWindowNow(bool enabled) {
  if (!g_mainHwnd) return;
  ::EnableWindow(g_mainHwnd, enabled ? TRUE : FALSE);
  // Disabling repaints at once, before control goes back to the caller.
  if (!enabled) ::UpdateWindow(g_mainHwnd);
}

// The bit pattern 0x11 raised in every colour channel of the button faces.
COLORREF RaisedFaceColour() { return ::GetSysColor(COLOR_BTNFACE) | RGB(0x11, 0x11, 0x11); }

// Either handle may be null, for a control that Control did not find or a picture that did not
// load; then nothing is sent.
void SetIcon(HWND staticControl, HICON icon) {
  if (staticControl && icon) ::SendMessageW(staticControl, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
}

// Where the window's client origin lies in the ancestor's client coordinates; the brush origins
// below are shifted by it so the watermark lines up across nested windows.
POINT OriginIn(HWND window, HWND ancestor) {
  POINT pt{0, 0};
  ::MapWindowPoints(window, ancestor, &pt, 1);
  return pt;
}

}  // namespace

void SetSoundPlayer(SoundPlayer player) { g_soundPlayer = player; }
void SetMenuTracker(MenuTracker tracker) { g_menuTracker = tracker; }

MainForm::MainForm() = default;

// The window goes first so that no control still uses the font, icons or pattern when they are
// deleted; helpIcon_ is not destroyed, because icons from LoadIconW are shared by the system.
MainForm::~MainForm() {
  if (hwnd_ && ::IsWindow(hwnd_)) ::DestroyWindow(hwnd_);
  for (HICON& i : pictures_) if (i) ::DestroyIcon(i);
  for (HICON& i : activePictures_) if (i) ::DestroyIcon(i);
  if (besen_) ::DestroyIcon(besen_);
  if (buttonBack_) ::DeleteObject(buttonBack_);
  if (boldFont_) ::DeleteObject(boldFont_);
}

// Order matters: the twips ratios size the window, the pages must exist before the welcome page's
// font is read or Control finds anything, and LayOut runs only once every control is there.
// Returns false when the main window cannot be made.
bool MainForm::Create() {
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES | ICC_TAB_CLASSES};
  ::InitCommonControlsEx(&icc);
  // The button and balloon classes are registered before any window of those classes is created.
  sdButton::Register();
  Assistent::Register();
  HINSTANCE inst = ::GetModuleHandleW(nullptr);
  RegisterWindowClass(kClassName, &MainForm::Proc, ::LoadIconW(inst, MAKEINTRESOURCEW(IDI_VARNIX)));
  // Twips per pixel, 15 on a 96-dpi screen; every twips value here is divided by these ratios,
  // with integer truncation, to get pixels.
  twipsX_ = TwipsPerPixelX();
  twipsY_ = TwipsPerPixelY();
  // The this pointer travels in lpCreateParams and Proc stores it on WM_NCCREATE, so OnMessage
  // already receives messages during creation.
  hwnd_ = ::CreateWindowExW(WS_EX_CONTROLPARENT, kClassName, kTitle,
                            WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX |
                                WS_CLIPCHILDREN,
                            CW_USEDEFAULT, CW_USEDEFAULT, kWidthTwips / twipsX_,
                            kHeightTwips / twipsY_, nullptr, nullptr, inst, this);
  if (!hwnd_) return false;
  g_mainHwnd = hwnd_;
  // Both hook tables get the same enabler, so code using either one switches this window's input
  // through EnableMainWindowNow.
  g_appFunctionHooks.enableMainWindow = &EnableMainWindowNow;
  g_mainFunctions.enableMainWindow = &EnableMainWindowNow;

  // This one tooltip window serves the page controls added by AddTooltip; the tab strips' own
  // tooltip windows are answered in OnMessage and OnPageNotify.
  tooltip_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_,
                               nullptr, inst, nullptr);
  tabs_ = ::CreateWindowExW(0, WC_TABCONTROLW, L"",
                            WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP | TCS_TOOLTIPS, 0,
                            0, 100, 100, hwnd_,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_MAIN_TABS)), inst,
                            nullptr);
  ::SendMessageW(tabs_, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  // The captions bring their own blanks: with the usual padding the six tabs
  // would not fit the window's width.
  TabCtrl_SetPadding(tabs_, 1, 3);
  // Item i gets index i, so the strip's selection index is the tab number minus one.
  for (int i = 0; i < 6; ++i) {
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<wchar_t*>(kTabs[i].caption);
    TabCtrl_InsertItem(tabs_, i, &item);
  }
  CreatePages();
  assistant_ = Assistent::Create(hwnd_);

  LOGFONTW lf{};
  // The bold font copies the welcome page's font, or the GUI font when the page reports none, and
  // changes only the weight, so face and size stay the page's.
  HGDIOBJ pageFont = reinterpret_cast<HGDIOBJ>(::SendMessageW(welcome_, WM_GETFONT, 0, 0));
  ::GetObjectW(pageFont ? pageFont : ::GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
  lf.lfWeight = FW_BOLD;
  // Owned by the form and deleted in the destructor; if creation fails it stays null and
  // DrawWelcomeText falls back to the GUI font.
  boldFont_ = ::CreateFontIndirectW(&lf);
  ::SendMessageW(Control(IDC_MAIN_WELCOME_TEXT), WM_SETFONT, reinterpret_cast<WPARAM>(boldFont_), FALSE);

  // The same icon handle goes to both picture statics and is destroyed only once, in the
  // destructor.
  besen_ = LoadPictureIcon(L"BESEN", 32);
  helpIcon_ = ::LoadIconW(nullptr, IDI_QUESTION);
  SetIcon(Control(IDC_MAIN_WELCOME_BESEN), besen_);
  SetIcon(Control(IDC_MAIN_FUNC_BESEN), besen_);
  for (int id : {IDC_MAIN_WELCOME_HELP, IDC_MAIN_FUNC_HELP, IDC_SCR_HELP}) SetIcon(Control(id), helpIcon_);

  // Controls missing from the pages get no tooltip, since AddTooltip ignores null handles.
  AddTooltip(Control(IDC_MAIN_FUNC_BESEN), L"Infos zum Programm");
  AddTooltip(Control(IDC_OPT_USAGEVERB), L"Belegungs-Info im Explorer anbieten");
  AddTooltip(Control(IDC_OPT_UNINSTALLVERB), L"Verzeichnis-Deinstallation im Explorer anbieten");
  AddTooltip(Control(IDC_OPT_AUTOSTART), L"VavuduvVarnix immer starten");
  AddTooltip(Control(IDC_BAK_PATH), L"Sicherungsverzeichnis");
  AddTooltip(Control(IDC_SCR_START), L"Auswahl und Start eines Varnix-Skriptes");
  AddTooltip(Control(IDC_SCR_EDIT), L"Bearbeiten und Testen von Varnix-Skripts");
  AddTooltip(Control(IDC_SCR_NEW), L"Bearbeiten und Testen von Varnix-Skripts");
  AddTooltip(Control(IDC_SCR_HELP), L"Hilfe zu Varnix-Skripts");

  LayOut();
  // Shows the first sub-page and hides the other three.
  SelectSubTab(0);
  return true;
}

void MainForm::CreatePages() {
  // Each page gets a new MainPage kept in pages_; the lambda returns what the page's Create gives
  // back, which is stored as the page handle.
  auto make = [this](int id, HWND parent) {
    pages_.push_back(std::make_unique<MainPage>(this));
    return pages_.back()->Create(parent, id);
  };
  welcome_ = make(IDD_MAIN_WELCOME, hwnd_);
  functions_ = make(IDD_MAIN_FUNCTIONS, hwnd_);
  services_ = make(IDD_MAIN_SERVICES, hwnd_);
  // The sub-tab strip belongs to the services page's template, so the four sub-pages are made as
  // children of the services page and are placed in its coordinates by LayOut.
  subTabs_ = ::GetDlgItem(services_, IDC_MAIN_SUBTABS);
  for (int i = 0; i < 4; ++i) {
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<wchar_t*>(kSubTabs[i].caption);
    TabCtrl_InsertItem(subTabs_, i, &item);
  }
  const int subIds[] = {IDD_MAIN_OPTIONS, IDD_MAIN_BACKUP, IDD_MAIN_UPDATE, IDD_MAIN_SCRIPTS};
  // subPages_ follows kSubTabs order: options, backup, update, scripts.
  for (int i = 0; i < 4; ++i) subPages_[i] = make(subIds[i], services_);
}

// Each tool is identified by the control's handle (TTF_IDISHWND) with the main window as owner;
// TTF_SUBCLASS lets the tooltip watch the control's mouse messages itself, so none have to be
// relayed.
void MainForm::AddTooltip(HWND control, const wchar_t* text) {
  if (!tooltip_ || !control) return;
  TTTOOLINFOW ti{};
  ti.cbSize = TTTOOLINFOW_V2_SIZE;
  ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  ti.hwnd = hwnd_;
  ti.uId = reinterpret_cast<UINT_PTR>(control);
  ti.lpszText = const_cast<wchar_t*>(text);
  ::SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
}

// The tab strip fills the window 60 twips in from each edge; the pages lie at
// 130, 390 twips with the inner width - 240 and the strip's height - 380.
void MainForm::LayOut() {
  // Client size is turned into twips, the offsets are applied in twips, and each result is divided
  // back into pixels. With 15 twips per pixel and a 600-pixel-wide client, innerW is 9000, the
  // strip is (9000 - 120) / 15 = 592 pixels wide at x = 4, and the pages are 584 pixels wide at x
  // = 8, y = 26.
  RECT client{};
  ::GetClientRect(hwnd_, &client);
  const int innerW = client.right * twipsX_, innerH = client.bottom * twipsY_;
  // The strip goes to HWND_BOTTOM so the pages laid over its display area stay above it.
  const int tabH = innerH - 120;
  ::SetWindowPos(tabs_, HWND_BOTTOM, 60 / twipsX_, 60 / twipsY_, (innerW - 120) / twipsX_,
                 tabH / twipsY_, SWP_NOACTIVATE);
  const int x = 130 / twipsX_, y = 390 / twipsY_;
  const int w = (innerW - 240) / twipsX_, h = (tabH - 380) / twipsY_;
  // All three pages share one rectangle; ShowPageFor decides which one is visible.
  for (HWND page : {welcome_, functions_, services_})
    ::SetWindowPos(page, HWND_TOP, x, y, w, h, SWP_NOACTIVATE);

  // Controls anchored to the bottom of their page.
  auto place = [](HWND control, int left, int top) {
    if (control) ::SetWindowPos(control, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  };
  // From here on the sizes are in pixels inside the page, unlike the twips above.
  const int icon = 32, margin = 8;
  // The welcome page has its picture at top right and help at bottom right; the function page has
  // both on the left.
  place(Control(IDC_MAIN_WELCOME_BESEN), w - icon - margin, margin);
  place(Control(IDC_MAIN_WELCOME_HELP), w - icon - margin, h - icon - margin);
  place(Control(IDC_MAIN_FUNC_BESEN), margin, margin);
  place(Control(IDC_MAIN_FUNC_HELP), margin, h - icon - margin);
  // The check box keeps its own height; only its top follows the page height.
  if (HWND box = Control(IDC_MAIN_SHOWWELCOME)) {
    RECT r{};
    ::GetWindowRect(box, &r);
    place(box, margin, h - (r.bottom - r.top) - margin);
  }
  if (HWND text = Control(IDC_MAIN_WELCOME_TEXT))
    ::SetWindowPos(text, nullptr, margin, margin, w - icon - 3 * margin, h - 2 * margin - 24,
                   SWP_NOZORDER | SWP_NOACTIVATE);

  ::SetWindowPos(subTabs_, nullptr, 0, 0, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
  // The sub-tab strip fills the services page; TabCtrl_AdjustRect with FALSE then shrinks that
  // rectangle to the strip's display area, where all four sub-pages are stacked.
  RECT display{0, 0, w, h};
  TabCtrl_AdjustRect(subTabs_, FALSE, &display);
  for (HWND sub : subPages_)
    ::SetWindowPos(sub, HWND_TOP, display.left, display.top, display.right - display.left,
                   display.bottom - display.top, SWP_NOACTIVATE);
}

// x and y are screen twips turned into pixels; size and Z order stay.
void MainForm::MoveToTwips(int x, int y) {
  ::SetWindowPos(hwnd_, nullptr, x / twipsX_, y / twipsY_, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Pixels times the ratio, so passing these values back to MoveToTwips returns the window to the
// same pixel.
void MainForm::PositionTwips(int& x, int& y) const {
  RECT r = Window(hwnd_).Rect();
  x = r.left * twipsX_;
  y = r.top * twipsY_;
}

void MainForm::SizeTwips(int& w, int& h) const {
  RECT r = Window(hwnd_).Rect();
  w = (r.right - r.left) * twipsX_;
  h = (r.bottom - r.top) * twipsY_;
}

// Maps a dialog template id to the window made from it; unknown ids give null.
HWND MainForm::Page(int dialogId) const {
  switch (dialogId) {
    case IDD_MAIN_WELCOME: return welcome_;
    case IDD_MAIN_FUNCTIONS: return functions_;
    case IDD_MAIN_SERVICES: return services_;
    case IDD_MAIN_OPTIONS: return subPages_[0];
    case IDD_MAIN_BACKUP: return subPages_[1];
    case IDD_MAIN_UPDATE: return subPages_[2];
    case IDD_MAIN_SCRIPTS: return subPages_[3];
  }
  return nullptr;
}

// Searches the pages in a fixed order and returns the first match, so an id used on two pages is
// found on the earlier one only; null when no page has it. Every per-control access in the form
// goes through here.
HWND MainForm::Control(int id) const {
  for (HWND page : {welcome_, functions_, services_, subPages_[0], subPages_[1], subPages_[2],
                    subPages_[3]})
    if (HWND c = page ? ::GetDlgItem(page, id) : nullptr) return c;
  return nullptr;
}

// Whether a visible, enabled control on the page now shown (the function page,
// the welcome page or the settings page on show) has the access key c.
bool MainForm::ShownPageHasAccessKey(wchar_t c) const {
  // The search state reaches the callback through the LPARAM, since EnumChildWindows takes a plain
  // function pointer.
  struct Search {
    wchar_t key;
    bool found;
  } search{c, false};
  // The capture-less lambda converts to the enumeration callback; returning FALSE stops the walk
  // at the first match.
  auto visit = [](HWND control, LPARAM lp) -> BOOL {
    auto* s = reinterpret_cast<Search*>(lp);
    // IsWindowVisible also fails when a parent is hidden, so controls on hidden sub-pages are
    // skipped although EnumChildWindows walks into them.
    if (!::IsWindowVisible(control) || !::IsWindowEnabled(control)) return TRUE;
    wchar_t cls[32] = {};
    ::GetClassNameW(control, cls, 32);
    if (_wcsicmp(cls, WC_TABCONTROLW) == 0) return TRUE;  // the tabs' own keys
    // Statics with SS_NOPREFIX show an ampersand literally, so their text holds no access key.
    if (_wcsicmp(cls, L"Static") == 0 && (::GetWindowLongW(control, GWL_STYLE) & SS_NOPREFIX))
      return TRUE;
    // Only the first 255 characters of a control's text are read.
    wchar_t text[256] = {};
    ::GetWindowTextW(control, text, 256);
    if (AccessKey(text) == s->key) {
      s->found = true;
      return FALSE;
    }
    return TRUE;
  };
  // services_ contains the sub-pages, so the sub-page on show is searched through it; the loop
  // stops after the first page with a match.
  for (HWND page : {welcome_, functions_, services_}) {
    if (page && ::IsWindowVisible(page))
      ::EnumChildWindows(page, visit, reinterpret_cast<LPARAM>(&search));
    if (search.found) return true;
  }
  return false;
}

// Counts by the WS_VISIBLE style bit, not IsWindowVisible, so buttons count as shown even while
// their page is hidden.
int MainForm::VisibleButtons() const {
  int n = 0;
  for (HWND b : buttons_) n += b && (::GetWindowLongW(b, GWL_STYLE) & WS_VISIBLE) ? 1 : 0;
  return n;
}

// ---- window procedure ------------------------------------------------------------------

LRESULT CALLBACK MainForm::Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  // Exceptions stop here: they are reported and the message falls to DefWindowProcW instead of
  // unwinding through the system's callback.
  try {
    // WM_NCCREATE is the first message carrying lpCreateParams; messages arriving before it find
    // no form pointer and go to DefWindowProcW.
    if (msg == WM_NCCREATE) {
      auto* self = static_cast<MainForm*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
      self->hwnd_ = h;
      ::SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<MainForm*>(::GetWindowLongPtrW(h, GWLP_USERDATA));
    // The window's last message: the stored pointer and both handles are cleared, so later calls
    // on the form, the destructor included, see no window.
    if (msg == WM_NCDESTROY) {
      ::SetWindowLongPtrW(h, GWLP_USERDATA, 0);
      if (g_mainHwnd == h) g_mainHwnd = nullptr;
      if (self) self->hwnd_ = nullptr;
      return ::DefWindowProcW(h, msg, wp, lp);
    }
    if (self) return self->OnMessage(msg, wp, lp);
  } catch (...) {
    ReportException("MainForm");
  }
  return ::DefWindowProcW(h, msg, wp, lp);
}

// Messages handled here return 0 without reaching DefWindowProcW; WM_ACTIVATE and unmatched
// notifications fall through to it.
LRESULT MainForm::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CLOSE:
      OnClose();
      return 0;
    case WM_DESTROY:
      ::KillTimer(hwnd_, kTouchTimer);
      // Only with endsProgram_ set does destroying the window end the message loop.
      if (endsProgram_) ::PostQuitMessage(0);
      return 0;
    case WM_TIMER:
      // Timers with other ids are ignored.
      if (wp == kTouchTimer) OnTimer();
      return 0;
    case WM_ACTIVATE:
      // The balloon belongs to the active window: it goes when another window
      // (of this program or another) takes over.
      if (LOWORD(wp) == WA_INACTIVE)
        if (Assistent* a = Assistent::From(assistant_)) a->ShowAssistant(0, 0, 0);
      break;
    case WM_ENABLE:
      // A window that disabled us is about to go (the log window enables us
      // just before it is destroyed): look again once it has gone.
      if (wp) ::PostMessageW(hwnd_, kMsgReactivate, 0, 0);
      return 0;
    case kMsgReactivate:
      OnReactivate();
      return 0;
    case WM_RBUTTONDOWN:
      OnRightButtonDown(wp, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
      return 0;
    case WM_COMMAND:
      return 0;  // Enter and Escape from the pages (IDOK, IDCANCEL) mean nothing here
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(lp);
      // The strip's index is one less than the tab number.
      if (hdr->hwndFrom == tabs_ && hdr->code == TCN_SELCHANGE) {
        SelectTab(TabCtrl_GetCurSel(tabs_) + 1);
        return 0;
      }
      // idFrom is the tab index for the strip's own tooltip; indexes from 6 up leave the text
      // unset.
      if (hdr->code == TTN_GETDISPINFOW && hdr->hwndFrom == TabCtrl_GetToolTips(tabs_)) {
        auto* info = reinterpret_cast<NMTTDISPINFOW*>(lp);
        if (hdr->idFrom < 6) info->lpszText = const_cast<wchar_t*>(kTabs[hdr->idFrom].tooltip);
        return 0;
      }
      break;
    }
  }
  return ::DefWindowProcW(hwnd_, msg, wp, lp);
}

// After a window of ours that had disabled this one has closed, the platform
// leaves the program without an active window (grey caption, no keys): the
// main window takes the activation back unless another window has it.
void MainForm::OnReactivate() {
  // A disabled or hidden window must not take the activation, nor take it from a window that
  // already has it.
  if (!hwnd_ || !::IsWindowEnabled(hwnd_) || !::IsWindowVisible(hwnd_)) return;
  if (::GetActiveWindow() != nullptr) return;
  ::SetForegroundWindow(hwnd_);
  ::SetActiveWindow(hwnd_);
}

// Shutdown: settings back to Varnix.INI, then every window closes.
void MainForm::OnClose() {
  ::KillTimer(hwnd_, kTouchTimer);
  // The position is written only with SavePos set; otherwise X and Y keep their loaded values and
  // are saved unchanged.
  if (g_settings.SavePos) PositionTwips(g_settings.X, g_settings.Y);
  // Settings and the summary are saved while the window still exists; DestroyWindow then leads to
  // WM_DESTROY, which may end the message loop.
  SaveSettings(g_sys.SettingsFile, g_settings);
  SaveBilanz();
  TheUi().ProgressClose();
  ::DestroyWindow(hwnd_);
}

// Shift, Ctrl or Alt with the right button in the top-left corner (30 x 30
// twips of the client area) shows the version.
void MainForm::OnRightButtonDown(WPARAM keys, POINT pt) {
  // wParam carries Shift and Ctrl but not Alt, so Alt is read with GetKeyState, which is negative
  // while the key is down.
  const bool modifier = (keys & (MK_SHIFT | MK_CONTROL)) || ::GetKeyState(VK_MENU) < 0;
  // At 15 twips per pixel only pixels 0 and 1 qualify in each direction: 2 * 15 = 30 is no longer
  // below 30.
  if (modifier && pt.x * twipsX_ < 30 && pt.y * twipsY_ < 30)
    TheUi().Message(L"1.0 vom 6.5.1998", L"Version", MsgIcon::Information);
}

// Returns true when the message is used up here and false to leave it to normal processing; only
// messages for windows under the main window are looked at.
bool MainForm::PreTranslate(const MSG& msg) {
  if (!hwnd_ || !msg.hwnd || ::GetAncestor(msg.hwnd, GA_ROOT) != hwnd_) return false;
  switch (msg.message) {
    case WM_SYSCHAR: {
      // Alt with a letter arrives as WM_SYSCHAR; the letter is lowercased before the comparisons
      // below.
      const wchar_t c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(msg.wParam)));
      // As in a property sheet, a control of the page on show wins over the tabs.
      if (ShownPageHasAccessKey(c)) return false;
      // Captions are matched in order, so if two tabs shared a key the first would win.
      for (int i = 0; i < 6; ++i) {
        if (AccessKey(kTabs[i].caption) == c) {
          SelectTab(i + 1);
          ::SetFocus(tabs_);
          return true;
        }
      }
      // The sub-tab keys count only while the services tab, 6, is shown.
      if (currentTab_ == 6) {
        for (int i = 0; i < 4; ++i) {
          if (AccessKey(kSubTabs[i].caption) == c) {
            SelectSubTab(i);
            ::SetFocus(subTabs_);
            return true;
          }
        }
      }
      return false;
    }
    case WM_KEYDOWN:
      // Ctrl+Tab steps forward, Ctrl+Shift+Tab back, since adding 5 in a ring of six is one step
      // back: from tab 1, (0 + 5) % 6 + 1 = 6; from tab 6 forward, (5 + 1) % 6 + 1 = 1. std::max
      // treats a tab below 1 as tab 1.
      if (msg.wParam == VK_TAB && ::GetKeyState(VK_CONTROL) < 0) {
        const int step = ::GetKeyState(VK_SHIFT) < 0 ? 5 : 1;
        SelectTab((std::max(currentTab_, 1) - 1 + step) % 6 + 1);
        return true;
      }
      // helpContext_ belongs to the touched button while one is touched and to the tab otherwise.
      if (msg.wParam == VK_F1) {
        ShowHelp(helpContext_);
        return true;
      }
      return false;
    // Any key release ends a button's touched state; returning false still lets the key-up
    // through.
    case WM_KEYUP:
    case WM_SYSKEYUP:
      ReleaseCurrentButton();
      return false;
  }
  return false;
}

// ---- tabs and pages ----------------------------------------------------------------------

void MainForm::SelectTab(int tab) {
  // Out-of-range numbers change nothing. The strip's selection is set even for the current tab, so
  // it agrees with currentTab_ again, but the buttons are rebuilt only on a real change.
  if (tab < 1 || tab > 6) return;
  TabCtrl_SetCurSel(tabs_, tab - 1);
  if (tab == currentTab_) return;
  currentTab_ = tab;
  helpContext_ = TabHelpContext(tab);
  SetButtons(tab);
}

// Afterwards exactly one sub-page is visible; out-of-range indexes change nothing.
void MainForm::SelectSubTab(int index) {
  if (index < 0 || index > 3) return;
  TabCtrl_SetCurSel(subTabs_, index);
  for (int i = 0; i < 4; ++i) ::ShowWindow(subPages_[i], i == index ? SW_SHOW : SW_HIDE);
}

// Tabs 2 to 5 share the function page and differ only in its buttons.
void MainForm::ShowPageFor(int tab) {
  ::ShowWindow(welcome_, tab == 1 ? SW_SHOW : SW_HIDE);
  ::ShowWindow(functions_, tab >= 2 && tab <= 5 ? SW_SHOW : SW_HIDE);
  ::ShowWindow(services_, tab == 6 ? SW_SHOW : SW_HIDE);
}

// The buttons of a function tab come from the string table: button i shows the
// text tab * 1000 + i * 10 and carries that id as its tag; the list ends at the
// first missing text. They are stacked at the bottom of the page, one button
// height + 150 twips apart, the last one 30 twips above the page's edge.
void MainForm::SetButtons(int tab) {
  // Counts every call, including those for tabs without buttons.
  ++setButtonsRuns_;
  // Tabs 1 and 6 have no buttons: they only switch pages and leave the function buttons as they
  // are.
  if (tab < 2 || tab > 5) {
    ShowPageFor(tab);
    return;
  }
  int n = 0;
  // The first empty string ends the list, so n is the number of consecutive texts, at most
  // kMaxButtons.
  for (; n < kMaxButtons; ++n) {
    const int id = ButtonTextId(tab, n);
    const std::wstring caption = LoadResString(id);
    if (caption.empty()) break;
    // A slot's button is created once and reused by later tabs, which change only its text, tag
    // and pictures; the first slot starts the group.
    if (!buttons_[n]) {
      // Tab stops, one group: Tab reaches the stack, the arrow keys move in it.
      buttons_[n] = sdButton::Create(functions_, IDC_MAIN_BUTTON0 + n, RECT{0, 0, 10, 10}, caption,
                                     WS_TABSTOP | (n == 0 ? WS_GROUP : 0));
    }
    ::SetWindowTextW(buttons_[n], caption.c_str());
    tags_[n] = id;
    sdButton* b = sdButton::From(buttons_[n]);
    if (!b) continue;
    // The earlier tab's icons for this slot are destroyed before new ones replace them, so each
    // slot holds at most two. For a text id of 2010 the pictures are named I2010 and I2011.
    if (pictures_[n]) ::DestroyIcon(pictures_[n]);
    if (activePictures_[n]) ::DestroyIcon(activePictures_[n]);
    pictures_[n] = LoadPictureIcon(L"I" + std::to_wstring(id), 32);
    activePictures_[n] = LoadPictureIcon(L"I" + std::to_wstring(id + 1), 32);
    b->SetPicture(pictures_[n]);
    b->SetActivePicture(activePictures_[n]);
    // The pattern bitmap loads once, on first need, and is then shared by all buttons.
    if (g_settings.ShowPattern && !buttonBack_) buttonBack_ = LoadPictureBitmap(IDB_BUTTONBACK);
    b->SetBackColor(RaisedFaceColour());
    b->SetBackPicture(g_settings.ShowPattern ? buttonBack_ : nullptr);
  }

  RECT page{};
  ::GetClientRect(functions_, &page);
  // The stack's top is pageH - 30 - n * 840 twips and button i starts i * 840 below it: with n = 3
  // on a 5000-twip page the tops are 2450, 3290 and 4130.
  const int pageH = page.bottom * twipsY_, pageW = page.right * twipsX_;
  const int step = kButtonHeight + kButtonGap;
  const int top = pageH - kButtonBottom - n * step;
  // Slots beyond n, left from a tab with more buttons, are hidden, not destroyed.
  for (int i = 0; i < kMaxButtons; ++i) {
    if (!buttons_[i]) continue;
    if (i < n) {
      ::SetWindowPos(buttons_[i], nullptr, kButtonLeft / twipsX_, (top + i * step) / twipsY_,
                     (pageW - kButtonLeft - kButtonRightMargin) / twipsX_, kButtonHeight / twipsY_,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    } else {
      ::ShowWindow(buttons_[i], SW_HIDE);
    }
  }
  // The page is shown only after its buttons are in place.
  ShowPageFor(tab);
}

// ---- function buttons -----------------------------------------------------------------

bool MainForm::SoundPresent(int& state, const wchar_t* name) {
  // state caches the lookup: 0 not yet checked, 1 present, 2 missing, so the file system is asked
  // once per state variable.
  if (state == 0) state = FileExists(JoinPath(g_sys.ProgramDir, name)) ? 1 : 2;
  return state == 1;
}

// The click sound plays only with TouchSound set and CLICK.WAV present.
void MainForm::OnFunctionButton(int index) {
  if (index < 0 || index >= kMaxButtons || !buttons_[index]) return;
  if (g_settings.TouchSound && SoundPresent(clickSound_, L"CLICK.WAV"))
    Play(JoinPath(g_sys.ProgramDir, L"CLICK.WAV"));
  // The caption is read before the function runs, since the function can end the program and take
  // the button with it.
  const std::wstring caption = Window(buttons_[index]).Text();
  RunFunctionButton(currentTab_, index, caption);
  if (!hwnd_ || !::IsWindow(buttons_[index])) return;  // the function ended the program
  ::PostMessageW(hwnd_, kMsgReactivate, 0, 0);
  // The reactivation just posted runs once the message loop is back; meanwhile the button is
  // treated as left, which stops its timer, balloon and sound.
  OnTouch(index, false);
  if (sdButton* b = sdButton::From(buttons_[index])) b->Flatten();
}

// The pointer came onto a button (touched) or left it. The timer runs while a
// button is touched: its first tick (500 ms) explains the button, the second
// (8 s later) takes the balloon away.
void MainForm::OnTouch(int index, bool touched) {
  // TOUCH.WAV is looked up once, on the first touch or leave, and the cached result is used below.
  SoundPresent(touchSound_, L"TOUCH.WAV");
  if (touched) {
    // touchInterval_ records which tick is pending, kFirstTouchMs or kSecondTouchMs, and 0 when
    // none is; OnTimer reads it to tell the ticks apart.
    touchInterval_ = kFirstTouchMs;
    ::SetTimer(hwnd_, kTouchTimer, kFirstTouchMs, nullptr);
    currentButton_ = index;
    helpContext_ = ButtonHelpContext(currentTab_, index);
    if (g_settings.TouchSound && touchSound_ == 1) Play(JoinPath(g_sys.ProgramDir, L"TOUCH.WAV"));
    return;
  }
  touchInterval_ = 0;
  ::KillTimer(hwnd_, kTouchTimer);
  helpContext_ = TabHelpContext(currentTab_);
  // Playing an empty name stops a touch sound or spoken explanation still running.
  if (g_settings.Talk || g_settings.TouchSound) Play(L"");
  if (g_settings.Assistent) {
    if (Assistent* a = Assistent::From(assistant_)) a->ShowAssistant(0, 0, 0);
    ::RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  }
}

void MainForm::OnTimer() {
  // Any tick other than the first ends the display: the balloon goes and the timer stops.
  if (touchInterval_ != kFirstTouchMs) {
    if (Assistent* a = Assistent::From(assistant_)) a->ShowAssistant(0, 0, 0);
    touchInterval_ = 0;
    ::KillTimer(hwnd_, kTouchTimer);
    return;
  }
  // The second tick is armed before the checks below, so the timer is stopped later even when the
  // first tick shows nothing.
  touchInterval_ = kSecondTouchMs;
  ::SetTimer(hwnd_, kTouchTimer, kSecondTouchMs, nullptr);
  // Nothing is said or shown while another window is active.
  if (::GetActiveWindow() != hwnd_) return;
  const int b = currentButton_;
  if (b < 0 || b >= kMaxButtons || !buttons_[b]) return;
  if (g_settings.Talk) {
    // One spoken file per tab and button, named by TalkFileName, played only if it exists.
    const std::wstring talk = JoinPath(g_sys.ProgramDir, TalkFileName(currentTab_, b));
    if (FileExists(talk)) Play(talk);
  }
  Assistent* a = Assistent::From(assistant_);
  if (!g_settings.Assistent || !a) return;
  // Beside the button: window left + button left + 300, and the balloon's
  // bottom at window top + button top + 900 (twips; button measured in its page).
  RECT window = Window(hwnd_).Rect();
  // Twips add up from three parts: with the window 100 pixels from the left, the button 40 pixels
  // into its page and 15 twips per pixel, x = 1500 + 600 + 300 = 2400.
  const POINT at = OriginIn(buttons_[b], functions_);
  const int x = window.left * twipsX_ + at.x * twipsX_ + 300;
  const int bottom = window.top * twipsY_ + at.y * twipsY_ + 900;
  // The balloon's top is the target bottom minus its height, taken before ShowAssistant sets the
  // new text; if the text changes the height, the balloon is moved again using the new height so
  // its bottom stays in place.
  RECT before = Window(assistant_).Rect();
  a->ShowAssistant(tags_[b] + 1, x, bottom - (before.bottom - before.top) * twipsY_);
  RECT after = Window(assistant_).Rect();
  if (after.bottom - after.top != before.bottom - before.top)
    ::SetWindowPos(assistant_, nullptr, x / twipsX_, (bottom - (after.bottom - after.top) * twipsY_) / twipsY_,
                   0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Only a button that is still touched is released; otherwise nothing changes.
void MainForm::ReleaseCurrentButton() {
  const int b = currentButton_;
  if (b < 0 || b >= kMaxButtons || !buttons_[b]) return;
  sdButton* button = sdButton::From(buttons_[b]);
  if (!button || !button->IsTouched()) return;
  OnTouch(b, false);
  button->Flatten();
}

// The touch ends first, so no timer, balloon or sound runs while the menu is open.
void MainForm::OnButtonMenu(int index, POINT screen) {
  OnTouch(index, false);
  HMENU menu = ::CreatePopupMenu();
  ::AppendMenuW(menu, MF_STRING, IDM_MAIN_HELP, L"&Hilfe!");
  // The settings item appears only where OffersScanSettings says the tab's button has scan
  // settings.
  if (OffersScanSettings(currentTab_, index))
    ::AppendMenuW(menu, MF_STRING, IDM_MAIN_SETTINGS, L"&Einstellungen...");
  g_run.CurrentFunctionTitle = Window(buttons_[index]).Text();
  if (screen.x == -1 && screen.y == -1) {  // from the keyboard: at the button
    RECT r = Window(buttons_[index]).Rect();
    screen = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  // Gives the chosen id, or 0 with TrackSystemMenu when nothing was chosen; the menu is destroyed
  // right after in either case.
  const int command = (g_menuTracker ? g_menuTracker : &TrackSystemMenu)(menu, screen);
  ::DestroyMenu(menu);
  if (sdButton* b = sdButton::From(buttons_[index])) b->Flatten();
  if (command == IDM_MAIN_HELP) ShowHelp(ButtonHelpContext(currentTab_, index));
  if (command == IDM_MAIN_SETTINGS) OpenButtonScanSettings(currentTab_, index);
}

// ---- start-up ----------------------------------------------------------------------------

void MainForm::Prepare() {
  // Readies the window for showing: balloon hidden, welcome text set, ZIP box enabled, background
  // painted.
  if (Assistent* a = Assistent::From(assistant_)) a->ShowAssistant(0, 0, 0);
  welcomeText_ = kWelcomeText;
  ::SetWindowTextW(Control(IDC_MAIN_WELCOME_TEXT), welcomeText_.c_str());
  ::EnableWindow(Control(IDC_BAK_ZIP), TRUE);
  FillBackground();
}

void MainForm::LoadSettingsControls() {
  // While LoadingSettings is set, the EN_CHANGE caused by writing the path fields stores nothing,
  // and the Explorer and start-up boxes do not act on the system.
  g_run.LoadingSettings = true;
  auto check = [this](int id, bool on) {
    if (HWND c = Control(id)) ::SendMessageW(c, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
  };
  check(IDC_BAK_DOBACKUP, g_settings.DoBackUp != 0);
  ::SetWindowTextW(Control(IDC_BAK_PATH), g_settings.BackupPath.c_str());
  check(IDC_BAK_ZIP, g_settings.ZIPBackup != 0);
  ::SetWindowTextW(Control(IDC_BAK_ARCHPATH), g_settings.ArchivPath.c_str());
  // These three boxes reflect the system's present state, not g_settings.
  const ExplorerIntegration system = ReadExplorerIntegration();
  check(IDC_OPT_USAGEVERB, system.usageVerb);
  check(IDC_OPT_UNINSTALLVERB, system.uninstallVerb);
  check(IDC_OPT_AUTOSTART, system.companionAutostart);
  check(IDC_MAIN_SHOWWELCOME, g_settings.ShowWelcome != 0);
  check(IDC_OPT_NOSETTINGS, g_settings.NoSettingsDialog != 0);
  check(IDC_OPT_PATTERN, g_settings.ShowPattern != 0);
  check(IDC_OPT_TOUCHSOUND, g_settings.TouchSound != 0);
  check(IDC_OPT_TALK, g_settings.Talk != 0);
  check(IDC_OPT_ASSISTENT, g_settings.Assistent != 0);
  check(IDC_OPT_SAVEPOS, g_settings.SavePos != 0);
  // The sound options only where their files are.
  ::ShowWindow(Control(IDC_OPT_TOUCHSOUND),
               FileExists(JoinPath(g_sys.ProgramDir, L"TOUCH.WAV")) ? SW_SHOW : SW_HIDE);
  ::ShowWindow(Control(IDC_OPT_TALK),
               FileExists(JoinPath(g_sys.ProgramDir, L"TLK*.WAV")) ? SW_SHOW : SW_HIDE);
  // Runs after the show and hide above, since it works from the boxes' WS_VISIBLE bits.
  CloseSoundOptionGap();
  g_run.LoadingSettings = false;
}

// The controls below the two sound options move up by the rows of the hidden
// ones, so that no gap is left where they would sit. Their places from the
// template are kept, so the layout follows the boxes each time it runs.
void MainForm::CloseSoundOptionGap() {
  // Same order as soundOptionTops_.
  const int below[] = {IDC_OPT_ASSISTENT, IDC_OPT_SAVEPOS, IDC_OPT_DEFAULTS};
  HWND page = subPages_[0];
  if (!page) return;
  auto top = [page](HWND control) {
    RECT r = Window(control).Rect();
    ::MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&r), 2);
    return POINT{r.left, r.top};
  };
  // Positions are captured on the first run only, so later runs start from the template places and
  // not from places already moved.
  if (soundOptionTops_.empty()) {
    for (int id : below)
      if (HWND c = Control(id)) soundOptionTops_.push_back(top(c));
  }
  HWND touch = Control(IDC_OPT_TOUCHSOUND), talk = Control(IDC_OPT_TALK);
  // Needs both sound boxes and all three captured places; otherwise nothing moves.
  if (!touch || !talk || soundOptionTops_.size() != std::size(below)) return;
  // Example: touch at y 40 and talk at y 60 give a step of 20; with both hidden, the three
  // controls below move up 40 pixels.
  const int step = top(talk).y - top(touch).y;
  int hidden = 0;
  for (HWND c : {touch, talk}) hidden += (::GetWindowLongW(c, GWL_STYLE) & WS_VISIBLE) ? 0 : 1;
  // The talk box moves up into the touch box's row when only that one is shown.
  const bool talkOnly = !(::GetWindowLongW(touch, GWL_STYLE) & WS_VISIBLE) &&
                        (::GetWindowLongW(talk, GWL_STYLE) & WS_VISIBLE);
  if (talkOnly) {
    const POINT t = top(touch);
    ::SetWindowPos(talk, nullptr, t.x, t.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  for (size_t i = 0; i < std::size(below); ++i) {
    const POINT p = soundOptionTops_[i];
    ::SetWindowPos(Control(below[i]), nullptr, p.x, p.y - hidden * step, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// Re-applies the window's watermark and the button background, for start-up and changes of the
// pattern setting; the pattern bitmap stays loaded when the setting is off, the buttons just get
// none.
void MainForm::FillBackground() {
  PaintWatermark(hwnd_, IDB_WASSERZEICHEN);
  if (g_settings.ShowPattern && !buttonBack_) buttonBack_ = LoadPictureBitmap(IDB_BUTTONBACK);
  for (HWND button : buttons_) {
    sdButton* b = sdButton::From(button);
    if (!b) continue;
    b->SetBackColor(RaisedFaceColour());
    b->SetBackPicture(g_settings.ShowPattern ? buttonBack_ : nullptr);
  }
  ::RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// ---- what the pages report --------------------------------------------------------------

BOOL MainForm::OnPageCommand(int id, int code, HWND control) {
  // Notifications other than BN_CLICKED from a function button are used up without action.
  if (id >= IDC_MAIN_BUTTON0 && id < IDC_MAIN_BUTTON0 + kMaxButtons) {
    if (code == BN_CLICKED) OnFunctionButton(id - IDC_MAIN_BUTTON0);
    return TRUE;
  }
  switch (id) {
    case IDC_MAIN_WELCOME_BESEN:
    case IDC_MAIN_FUNC_BESEN:
      // Other notification codes from the picture statics are ignored but still count as handled.
      if (code == STN_CLICKED) ShowInfoBox();
      return TRUE;
    case IDC_MAIN_WELCOME_HELP:
    case IDC_MAIN_FUNC_HELP:
      if (code == STN_CLICKED) ShowHelp(helpContext_);
      return TRUE;
    case IDC_SCR_HELP:
      if (code == STN_CLICKED) ShowHelp(kScriptHelpContext);
      return TRUE;
    case IDC_BAK_PATH:
    case IDC_BAK_ARCHPATH:
      // The paths follow every edit of the fields, not only at shutdown.
      if (code == EN_CHANGE) OnPathChanged(id);
      return TRUE;
    // The browse buttons react to any notification code.
    case IDC_BAK_BROWSE:
      OnBrowse(IDC_BAK_PATH, L"Bitte das Verzeichnis für die Sicherheitskopien wählen:");
      return TRUE;
    case IDC_BAK_ARCHBROWSE:
      OnBrowse(IDC_BAK_ARCHPATH, L"Bitte das Verzeichnis für die Archive wählen:");
      return TRUE;
    case IDC_BAK_DEFAULTS:
      OnBackupDefaults();
      return TRUE;
    case IDC_OPT_DEFAULTS:
      OnOptionDefaults();
      return TRUE;
    case IDC_UPD_HOMEPAGE:
      OpenUpdatePage();
      return TRUE;
    case IDC_SCR_START:
      OnStartScript();
      return TRUE;
    case IDC_SCR_EDIT:
    case IDC_SCR_NEW:
      // The third argument tells the editor whether Edit or New was pressed; no file name is
      // passed.
      OpenScriptEditor(hwnd_, L"", id == IDC_SCR_EDIT);
      return TRUE;
  }
  // Any other click from a control goes to OnOptionClicked, which ignores ids it does not know.
  if (code == BN_CLICKED && control) {
    OnOptionClicked(id);
    return TRUE;
  }
  return FALSE;
}

BOOL MainForm::OnPageNotify(NMHDR* hdr) {
  // The button's id comes in idFrom; the index is its offset from IDC_MAIN_BUTTON0.
  if (hdr->code == kSdnTouched) {
    const int index = static_cast<int>(hdr->idFrom) - IDC_MAIN_BUTTON0;
    if (index >= 0 && index < kMaxButtons)
      OnTouch(index, reinterpret_cast<NMSDTOUCH*>(hdr)->touched != FALSE);
    return TRUE;
  }
  if (hdr->hwndFrom == subTabs_ && hdr->code == TCN_SELCHANGE) {
    SelectSubTab(TabCtrl_GetCurSel(subTabs_));
    return TRUE;
  }
  // As for the main strip, with four entries.
  if (hdr->code == TTN_GETDISPINFOW && hdr->hwndFrom == TabCtrl_GetToolTips(subTabs_)) {
    if (hdr->idFrom < 4)
      reinterpret_cast<NMTTDISPINFOW*>(hdr)->lpszText = const_cast<wchar_t*>(kSubTabs[hdr->idFrom].tooltip);
    return TRUE;
  }
  return FALSE;
}

INT_PTR MainForm::OnPageMessage(HWND page, UINT msg, WPARAM wp, LPARAM lp, bool& handled) {
  // handled false leaves the message to the page's own handling.
  handled = false;
  switch (msg) {
    case WM_ERASEBKGND:
      // Without a watermark brush the page erases itself as usual.
      handled = ErasePage(page, reinterpret_cast<HDC>(wp));
      return handled ? 1 : 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      // Statics and buttons paint on the watermark brush, shifted so its pattern continues from
      // the window behind.
      if (HBRUSH b = ControlBackground(reinterpret_cast<HWND>(lp), reinterpret_cast<HDC>(wp))) {
        handled = true;
        return reinterpret_cast<INT_PTR>(b);
      }
      return 0;
    case WM_DRAWITEM: {
      auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
      // Only the welcome text is owner-drawn here.
      if (item->CtlID != IDC_MAIN_WELCOME_TEXT) return 0;
      DrawWelcomeText(*item);
      handled = true;
      return TRUE;
    }
    case WM_CONTEXTMENU:
      // wParam is the window clicked and lParam the screen point, -1, -1 when the menu key was
      // used.
      for (int i = 0; i < kMaxButtons; ++i) {
        if (buttons_[i] && reinterpret_cast<HWND>(wp) == buttons_[i]) {
          OnButtonMenu(i, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
          handled = true;
          return 0;
        }
      }
      return 0;
  }
  return 0;
}

// ---- settings pages ---------------------------------------------------------------------

// A check box of the settings pages was clicked: the setting in memory follows
// it (written at shutdown); the Explorer boxes act on the system at once.
void MainForm::OnOptionClicked(int id) {
  // The box's state after the click is the new setting.
  const bool on = ::SendMessageW(Control(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
  auto uncheck = [this](int other) {
    if (HWND c = Control(other)) ::SendMessageW(c, BM_SETCHECK, BST_UNCHECKED, 0);
  };
  switch (id) {
    case IDC_MAIN_SHOWWELCOME: g_settings.ShowWelcome = on ? 1 : 0; break;
    // NoSettingsDialog, like ZIPBackup below, stores -1 for on rather than 1.
    case IDC_OPT_NOSETTINGS: g_settings.NoSettingsDialog = on ? -1 : 0; break;
    case IDC_OPT_PATTERN:
      g_settings.ShowPattern = on ? 1 : 0;
      FillBackground();
      break;
    // Touch sound and spoken explanations exclude each other: switching one on unchecks and clears
    // the other; switching one off leaves the other alone.
    case IDC_OPT_TOUCHSOUND:
      g_settings.TouchSound = on ? 1 : 0;
      if (on) {
        uncheck(IDC_OPT_TALK);
        g_settings.Talk = 0;
      }
      break;
    case IDC_OPT_TALK:
      g_settings.Talk = on ? 1 : 0;
      if (on) {
        uncheck(IDC_OPT_TOUCHSOUND);
        g_settings.TouchSound = 0;
      }
      break;
    case IDC_OPT_ASSISTENT: g_settings.Assistent = on ? 1 : 0; break;
    case IDC_OPT_SAVEPOS: g_settings.SavePos = on ? 1 : 0; break;
    case IDC_BAK_DOBACKUP: g_settings.DoBackUp = on ? 1 : 0; break;
    case IDC_BAK_ZIP: g_settings.ZIPBackup = on ? -1 : 0; break;
    case IDC_OPT_USAGEVERB:
      // During LoadSettingsControls these boxes only show state; acting then would write back what
      // was just read.
      if (!g_run.LoadingSettings) SwitchUsageVerb(on);
      break;
    case IDC_OPT_UNINSTALLVERB:
      if (!g_run.LoadingSettings) SwitchUninstallVerb(on);
      break;
    case IDC_OPT_AUTOSTART:
      if (g_run.LoadingSettings) break;
      // A start-up shortcut to a program that is not there would fail at every
      // Windows start: switching on needs the companion beside Varnix.
      if (on && !FileExists(JoinPath(g_sys.ProgramDir, L"Vavuduv.Exe"))) {
        uncheck(IDC_OPT_AUTOSTART);
        TheUi().Message(L"Das Begleitprogramm VavuduvVarnix (Vavuduv.Exe) ist im Programmverzeichnis "
                        L"nicht vorhanden." L"\r\n"
                        L"Es kann daher nicht bei Windows-Start eingebunden werden.",
                        L"Varnix", MsgIcon::Information);
        break;
      }
      SwitchCompanionAutostart(on);
      break;
  }
}

// Ignored while LoadSettingsControls fills the fields; otherwise the text, after AddBackslash,
// goes into BackupPath or ArchivPath according to the field.
void MainForm::OnPathChanged(int fieldId) {
  if (g_run.LoadingSettings) return;
  std::wstring path = Window(Control(fieldId)).Text();
  AddBackslash(path);
  (fieldId == IDC_BAK_PATH ? g_settings.BackupPath : g_settings.ArchivPath) = path;
}

void MainForm::OnBrowse(int fieldId, const wchar_t* title) {
  // An empty result leaves the field alone; a chosen folder goes into the field and through
  // EN_CHANGE into the settings.
  const std::wstring dir = TheUi().BrowseForFolder(title);
  if (!dir.empty()) ::SetWindowTextW(Control(fieldId), dir.c_str());
}

// Setting the texts raises EN_CHANGE, which stores both paths; BM_SETCHECK raises no click, so
// OnOptionClicked is called directly for the two boxes.
void MainForm::OnBackupDefaults() {
  ::SetWindowTextW(Control(IDC_BAK_PATH), JoinPath(g_sys.ProgramDir, L"BACKUP\\").c_str());
  ::SetWindowTextW(Control(IDC_BAK_ARCHPATH), JoinPath(g_sys.ProgramDir, L"ARCHIV\\").c_str());
  for (int id : {IDC_BAK_DOBACKUP, IDC_BAK_ZIP}) {
    ::SendMessageW(Control(id), BM_SETCHECK, BST_CHECKED, 0);
    OnOptionClicked(id);
  }
}

// Both Explorer verbs, spoken explanations, position saving and the balloon
// are checked, each acting as if clicked. Spoken explanations stay off where
// the box is hidden for want of TLK*.WAV files: the box would otherwise turn
// off the touch sound for a voice that cannot play.
void MainForm::OnOptionDefaults() {
  // The order counts: checking the talk box clears the touch sound.
  for (int id : {IDC_OPT_UNINSTALLVERB, IDC_OPT_USAGEVERB, IDC_OPT_TALK, IDC_OPT_SAVEPOS,
                 IDC_OPT_ASSISTENT}) {
    HWND box = Control(id);
    if (!box || !(::GetWindowLongW(box, GWL_STYLE) & WS_VISIBLE)) continue;
    ::SendMessageW(box, BM_SETCHECK, BST_CHECKED, 0);
    OnOptionClicked(id);
  }
}

// ---- pictures and boxes -----------------------------------------------------------------

// "&Starten..." of the script page: the chosen file runs as from the command
// line ("Ende" in it ends the program).
void MainForm::OnStartScript() {
  FileDialogSpec spec;
  spec.title = L"Auszuführendes Skript wählen";
  spec.filter = {{L"Varnix-Skripts (*.VXP)", L"*.vxp"}};
  const std::wstring file = TheUi().OpenFileDialog(spec);
  // A cancelled dialog returns an empty name and runs nothing.
  if (!file.empty()) RunScriptFile(file, false);
}

void MainForm::ShowInfoBox() { TheUi().Message(kInfoText, kTitle, MsgIcon::Information); }

// The welcome text in bold, over a white copy of itself 15 twips to the right
// and below, which gives it relief.
void MainForm::DrawWelcomeText(const DRAWITEMSTRUCT& item) {
  HDC dc = item.hDC;
  RECT rc = item.rcItem;
  // The watermark brush is shifted by the control's place in the window so its pattern matches the
  // surroundings; without one, the plain button face is used.
  if (HBRUSH b = WatermarkBrush(hwnd_)) {
    const POINT at = OriginIn(item.hwndItem, hwnd_);
    ::SetBrushOrgEx(dc, -at.x, -at.y, nullptr);
    ::FillRect(dc, &rc, b);
  } else {
    ::FillRect(dc, &rc, ::GetSysColorBrush(COLOR_BTNFACE));
  }
  HGDIOBJ old = ::SelectObject(dc, boldFont_ ? boldFont_ : ::GetStockObject(DEFAULT_GUI_FONT));
  ::SetBkMode(dc, TRANSPARENT);
  // The white copy is drawn first so the black text lands on top of it.
  RECT shadow = rc;
  ::OffsetRect(&shadow, kShadowOffset / twipsX_, kShadowOffset / twipsY_);
  ::SetTextColor(dc, RGB(255, 255, 255));
  ::DrawTextW(dc, welcomeText_.c_str(), -1, &shadow, DT_WORDBREAK | DT_NOPREFIX);
  ::SetTextColor(dc, RGB(0, 0, 0));
  ::DrawTextW(dc, welcomeText_.c_str(), -1, &rc, DT_WORDBREAK | DT_NOPREFIX);
  ::SelectObject(dc, old);
}

// The pages show the window's watermark, lined up with the window's own.
bool MainForm::ErasePage(HWND page, HDC dc) {
  // Returns false without a brush or DC, so the page erases itself normally.
  HBRUSH b = WatermarkBrush(hwnd_);
  if (!b || !dc) return false;
  const POINT at = OriginIn(page, hwnd_);
  RECT rc{};
  ::GetClientRect(page, &rc);
  // The old brush origin is restored afterwards, since the DC is used for more drawing.
  POINT old{};
  ::SetBrushOrgEx(dc, -at.x, -at.y, &old);
  ::FillRect(dc, &rc, b);
  ::SetBrushOrgEx(dc, old.x, old.y, nullptr);
  return true;
}

// Returns null without a watermark, so the control keeps its usual colours; transparent mode and
// the brush origin stay set on the DC the control paints with next.
HBRUSH MainForm::ControlBackground(HWND control, HDC dc) {
  HBRUSH b = WatermarkBrush(hwnd_);
  if (!b || !control) return nullptr;
  const POINT at = OriginIn(control, hwnd_);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetBrushOrgEx(dc, -at.x, -at.y, nullptr);
  return b;
}

}  // namespace vx
