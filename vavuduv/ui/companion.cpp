/*
 * Runs the hidden tray companion window. Create makes an off-screen popup window, reads the menu
 * definition, adds the notification icon and starts a one-second appointment timer. A tray click
 * either opens a popup menu or runs the standard entry; the menu is rebuilt on each showing from
 * fixed items, an optional desktop submenu and the definition's entries. A chosen entry is not run
 * inside the menu: its index is stored in pending_ and run from a short one-shot timer. DoExecute
 * sends each parsed command to the shell, the system seams, the appointment manager or the setup
 * dialog, and reports failures in a message box.
 */
#include "vavuduv/ui/companion.h"

#include <shellapi.h>

#include <algorithm>
#include <utility>

#include "common/ui/window.h"
#include "vavuduv/commands.h"
#include "vavuduv/ui/platform.h"
#include "vavuduv/ui/resource.h"
#include "vavuduv/ui/setupdlg.h"
#include "vavuduv/ui/termindlg.h"

namespace vv {
namespace {

constexpr UINT_PTR kTimerCheck = 1;  // appointment check, every second
constexpr UINT_PTR kTimerRun = 2;    // one-shot: the chosen entry's command
constexpr UINT kTrayId = 1;
// Help context passed with the alarm message box; WM_HELP looks for a page named after the context
// id in the help folder.
constexpr int kHelpAlarm = 10001;

// LR_SHARED icons belong to the system and must not be destroyed, which is why callers pass
// ownsIcon false for them.
HICON ResourceIcon(int id) {
  return static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id),
                                         IMAGE_ICON, 16, 16, LR_SHARED));
}

// The returned icon belongs to the caller, who must destroy it; nullptr when the shell returns
// nothing.
HICON ShellSmallIcon(const std::wstring& path) {
  SHFILEINFOW sfi{};
  if (!::SHGetFileInfoW(path.c_str(), 0, &sfi, sizeof sfi, SHGFI_ICON | SHGFI_SMALLICON)) return nullptr;
  return sfi.hIcon;
}

// The file a command names, found as given or through the system search path.
std::wstring FindCommandFile(const std::wstring& command) {
  if (command.empty()) return {};
  // A command that exists as given is used unchanged; otherwise SearchPathW looks it up, and a
  // result too long for MAX_PATH counts as not found.
  if (::GetFileAttributesW(command.c_str()) != INVALID_FILE_ATTRIBUTES) return command;
  wchar_t buf[MAX_PATH];
  DWORD n = ::SearchPathW(nullptr, command.c_str(), nullptr, MAX_PATH, buf, nullptr);
  return n && n < MAX_PATH ? std::wstring(buf, n) : std::wstring();
}

int ImageOf(CommandKind k) {
  switch (k) {
    case CommandKind::StarteSkript: return IDI_IMG_VARNIX;
    case CommandKind::Termine:
    case CommandKind::TerminNeu: return IDI_IMG_WECKER;
    case CommandKind::Setup: return IDI_IMG_SETUP;
    case CommandKind::About: return IDI_IMG_ABOUT;
    case CommandKind::Ende: return IDI_IMG_ENDE;
    default: return 0;
  }
}

// Caption of a desktop file: its name without the extension and its dot.
std::wstring DesktopCaption(const std::wstring& name) {
  // A leading dot counts as part of the name, so ".profile" stays whole while "notes.txt" becomes
  // "notes".
  const size_t dot = name.find_last_of(L'.');
  return dot == std::wstring::npos || dot == 0 ? name : name.substr(0, dot);
}

// DrawTextW without DT_NOPREFIX hides the mnemonic "&", so the caption is measured without its
// first one.
std::wstring WithoutFirstAmpersand(std::wstring s) {
  const size_t a = s.find(L'&');
  if (a != std::wstring::npos) s.erase(a, 1);
  return s;
}

// Based on the system's menu font; the caller owns the created font and deletes it.
HFONT MenuFont(bool bold) {
  NONCLIENTMETRICSW ncm{};
  ncm.cbSize = sizeof ncm;
  ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0);
  if (bold) ncm.lfMenuFont.lfWeight = FW_BOLD;
  return ::CreateFontIndirectW(&ncm.lfMenuFont);
}

}  // namespace

Companion::Companion(CompanionEnv env) : env_(std::move(env)) {}

// unloading_ is set before the window is destroyed, so ShowMenu skips its follow-up steps; drawn
// items and entry icons are freed once the window is gone.
Companion::~Companion() {
  if (hwnd_) {
    unloading_ = true;
    ::DestroyWindow(hwnd_);
  }
  ClearDrawnItems();
  for (HICON i : entryIcons_)
    if (i) ::DestroyIcon(i);
}

bool Companion::Create() {
  // `this` travels in lpCreateParams, so WndProc can attach the object at WM_NCCREATE, before
  // CreateWindowExW returns.
  vx::RegisterWindowClass(kCompanionClass, &Companion::WndProc, ResourceIcon(IDI_VAVUDUV));
  hwnd_ = ::CreateWindowExW(WS_EX_TOOLWINDOW, kCompanionClass, L"VavuduvVarnix", WS_POPUP, 0, 0, 1,
                            1, nullptr, nullptr, ::GetModuleHandleW(nullptr), this);
  if (!hwnd_) return false;
  // The definition is read before the icon is added because the icon's tip names the standard
  // entry.
  ReadDefinition();
  callbackMsg_ = ::RegisterWindowMessageW(L"VavuduvVarnix");
  taskbarCreatedMsg_ = ::RegisterWindowMessageW(L"TaskbarCreated");
  AddTrayIcon();
  // Appointments are loaded from their file only when none are present yet.
  if (appointments_.empty()) appointments_ = LoadAppointments(AppointmentFile());
  ::SetTimer(hwnd_, kTimerCheck, 1000, nullptr);
  return true;
}

// The icon is removed and added again so that it carries the new tip.
void Companion::Reload() {
  DeleteTrayIcon();
  ReadDefinition();
  AddTrayIcon();
}

void Companion::ReadDefinition() {
  // Icons from the previous read are destroyed first; entryIcons_ is then sized to match entries,
  // so BuildMenu can index it by entry position.
  for (HICON i : entryIcons_)
    if (i) ::DestroyIcon(i);
  entryIcons_.clear();
  std::optional<std::wstring> text = ReadTextFile(MenuFile());
  def_ = text ? ParseMenuDefinition(*text) : MenuDefinition{};
  entryIcons_.resize(def_.entries.size());
  if (def_.icons)
    for (size_t i = 0; i < def_.entries.size(); ++i) {
      const MenuEntry& e = def_.entries[i];
      // Only File commands that resolve to an existing file get a shell icon; other entries keep
      // nullptr and may get a built-in image in BuildMenu.
      if (e.separator || ParseCommand(e.command).kind != CommandKind::File) continue;
      const std::wstring file = FindCommandFile(e.command);
      if (!file.empty()) entryIcons_[i] = ShellSmallIcon(file);
    }
  tip_ = L"VavuduvVarnix";
  if (def_.standard >= 0) tip_ += L": " + def_.entries[def_.standard].caption;
  // 63 characters plus the terminator fill the 64-character tip buffer.
  if (tip_.size() > 63) tip_.resize(63);
}

void Companion::AddTrayIcon() {
  NOTIFYICONDATAW nid{};
  nid.cbSize = NOTIFYICONDATAW_V1_SIZE;  // the form every shell since 1995 knows
  nid.hWnd = hwnd_;
  nid.uID = kTrayId;
  nid.uFlags = NIF_ICON | NIF_MESSAGE | NIF_TIP;
  nid.uCallbackMessage = callbackMsg_;
  nid.hIcon = ResourceIcon(IDI_VAVUDUV);
  lstrcpynW(nid.szTip, tip_.c_str(), 64);
  // trayAdded_ lets DeleteTrayIcon remove only an icon that exists; after a failed add, the next
  // TaskbarCreated message tries again.
  trayAdded_ = ::Shell_NotifyIconW(NIM_ADD, &nid) != FALSE;
}

void Companion::DeleteTrayIcon() {
  NOTIFYICONDATAW nid{};
  nid.cbSize = NOTIFYICONDATAW_V1_SIZE;
  nid.hWnd = hwnd_;
  nid.uID = kTrayId;
  if (trayAdded_) ::Shell_NotifyIconW(NIM_DELETE, &nid);
  trayAdded_ = false;
}

HWND Companion::ManagerWindow() const { return manager_ ? manager_->Handle() : nullptr; }
HWND Companion::SetupWindow() const { return setup_ ? setup_->Handle() : nullptr; }

LRESULT CALLBACK Companion::WndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  try {
    if (msg == WM_NCCREATE) {
      auto* self = static_cast<Companion*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
      self->hwnd_ = h;
      ::SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    // Messages that arrive before WM_NCCREATE find no user data and get default handling; any
    // exception is reported and swallowed, so none crosses the system callback.
    auto* self = reinterpret_cast<Companion*>(::GetWindowLongPtrW(h, GWLP_USERDATA));
    if (self) return self->Proc(msg, wp, lp);
  } catch (...) {
    vx::ReportException("Vavuduv");
  }
  return ::DefWindowProcW(h, msg, wp, lp);
}

LRESULT Companion::Proc(UINT msg, WPARAM wp, LPARAM lp) {
  // The nonzero test matters because both ids are still zero while CreateWindowExW runs, and
  // message 0 must not be taken for a tray click.
  if (msg == callbackMsg_ && callbackMsg_) {
    OnTrayMouse(static_cast<UINT>(lp));
    return 0;
  }
  if (msg == taskbarCreatedMsg_ && taskbarCreatedMsg_) {  // the shell was restarted
    AddTrayIcon();
    return 0;
  }
  switch (msg) {
    case WM_COMMAND:
      OnCommand(LOWORD(wp));
      return 0;
    case WM_TIMER:
      OnTimer(wp);
      return 0;
    case WM_INITMENUPOPUP:
      // HIWORD(lp) is nonzero for the window menu, so only ordinary popups reach onMenuOpen.
      if (onMenuOpen && !HIWORD(lp)) onMenuOpen(reinterpret_cast<HMENU>(wp));
      return 0;
    case WM_MEASUREITEM:
      return OnMeasureItem(reinterpret_cast<MEASUREITEMSTRUCT*>(lp));
    case WM_DRAWITEM:
      return OnDrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lp));
    case WM_HELP: {
      // The alarm message's Help button: the help page of its context.
      const auto* hi = reinterpret_cast<HELPINFO*>(lp);
      const std::wstring dir = env_.programDir + L"\\Hilfe\\";
      std::wstring page = dir + std::to_wstring(hi->dwContextId) + L".htm";
      // Falls back to index.htm when no page exists for the context.
      if (::GetFileAttributesW(page.c_str()) == INVALID_FILE_ATTRIBUTES) page = dir + L"index.htm";
      DoShellExec(page);
      return TRUE;
    }
    case WM_QUERYENDSESSION:
      // Windows shuts down or the user logs off: the definition's shutdown list.
      RunShutdownCommands();
      return TRUE;
    case WM_ENDSESSION:
      // Only when the session really ends; a cancelled end (wp zero) keeps the icon.
      if (wp) {
        unloading_ = true;
        DeleteTrayIcon();
      }
      return 0;
    case WM_CLOSE:
      End();
      return 0;
    case WM_DESTROY:
      unloading_ = true;
      ::KillTimer(hwnd_, kTimerCheck);
      ::KillTimer(hwnd_, kTimerRun);
      DeleteTrayIcon();
      // The modeless manager and setup dialogs are destroyed here, while the companion object
      // still exists.
      if (manager_ && manager_->Handle()) ::DestroyWindow(manager_->Handle());
      if (setup_ && setup_->Handle()) ::DestroyWindow(setup_->Handle());
      return 0;
    case WM_NCDESTROY:
      // Cleared so that End and the destructor see the window is gone and do not destroy it again.
      hwnd_ = nullptr;
      break;
  }
  return ::DefWindowProcW(hwnd_, msg, wp, lp);
}

void Companion::OnTrayMouse(UINT mouseMsg) {
  // With leftMenu set the buttons swap: a left release opens the menu and a right press runs the
  // standard entry; without it, the reverse.
  const UINT menuMsg = def_.leftMenu ? WM_LBUTTONUP : WM_RBUTTONDOWN;
  const UINT standardMsg = def_.leftMenu ? WM_RBUTTONDOWN : WM_LBUTTONUP;
  if (mouseMsg == menuMsg) ShowMenu();
  else if (mouseMsg == standardMsg) StandardAction();
}

void Companion::StandardAction() {
  if (def_.standard < 0) {
    OnCommand(kCmdStartVarnix);
    return;
  }
  // The standard entry goes through the same one-shot timer as a menu choice.
  pending_ = def_.standard;
  ::SetTimer(hwnd_, kTimerRun, 10, nullptr);
}

void Companion::ShowMenu() {
  HMENU menu = BuildMenu();
  POINT pt{};
  ::GetCursorPos(&pt);
  // The menu needs a foreground window of ours to close when the user clicks
  // elsewhere: the hidden window is shown far off-screen meanwhile.
  ::SetWindowPos(hwnd_, nullptr, -10000, -10000, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ::ShowWindow(hwnd_, SW_SHOW);
  ::SetForegroundWindow(hwnd_);
  ::TrackPopupMenuEx(menu, TPM_RIGHTBUTTON | TPM_LEFTALIGN, pt.x, pt.y, hwnd_, nullptr);
  // The window may have been destroyed while the menu loop ran, so it is only hidden while it
  // still exists.
  if (!unloading_ && hwnd_) {
    ::PostMessageW(hwnd_, WM_USER, 0, 0);
    ::ShowWindow(hwnd_, SW_HIDE);
  }
  ::DestroyMenu(menu);
  // Owner-drawn items are read through the menu, so their data is freed only after DestroyMenu.
  ClearDrawnItems();
}

void Companion::AppendItem(HMENU menu, UINT flags, UINT id, const std::wstring& caption, HICON icon,
                           bool ownsIcon) {
  // Without icon mode or without an icon, the item is plain text; an owned icon is destroyed at
  // once because nothing will draw it.
  if (!def_.icons || !icon) {
    ::AppendMenuW(menu, MF_STRING | flags, id, caption.c_str());
    if (ownsIcon && icon) ::DestroyIcon(icon);
    return;
  }
  // The DrawnItem pointer becomes the item data that WM_MEASUREITEM and WM_DRAWITEM read; drawn_
  // keeps it alive until ClearDrawnItems.
  drawn_.push_back(std::make_unique<DrawnItem>(DrawnItem{caption, icon, ownsIcon}));
  ::AppendMenuW(menu, MF_OWNERDRAW | flags, id, reinterpret_cast<LPCWSTR>(drawn_.back().get()));
}

HMENU Companion::BuildMenu() {
  ClearDrawnItems();
  HMENU m = ::CreatePopupMenu();
  // A fixed item is left out when some entry already has the same command kind, so that command
  // does not appear twice.
  bool hide[3] = {};  // about, setup, end
  for (const auto& e : def_.entries) {
    const CommandKind k = ParseCommand(e.command).kind;
    hide[0] |= k == CommandKind::About;
    hide[1] |= k == CommandKind::Setup;
    hide[2] |= k == CommandKind::Ende;
  }
  AppendItem(m, 0, kCmdStartVarnix, L"&Varnix starten", ResourceIcon(IDI_IMG_VARNIX), false);
  AppendItem(m, 0, kCmdInstall,
             def_.icons ? L"&Installationsüberwachung" : L"&Installation überwachen...",
             ResourceIcon(IDI_IMG_INSTWATCH), false);
  if (!hide[0]) AppendItem(m, 0, kCmdAbout, L"&Über VavuduvVarnix", ResourceIcon(IDI_IMG_ABOUT), false);
  if (!hide[1])
    AppendItem(m, 0, kCmdSetup, L"VavuduvVarnix &einstellen...", ResourceIcon(IDI_IMG_SETUP), false);
  if (def_.desktop) {
    HMENU sub = ::CreatePopupMenu();
    FillDeskMenu(sub);
    ::AppendMenuW(m, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), def_.icons ? L"&Desktop " : L"&Desktop");
  }
  ::AppendMenuW(m, MF_SEPARATOR, 0, nullptr);
  const bool saverOn = env_.system->ScreenSaverActive();
  for (size_t i = 0; i < def_.entries.size(); ++i) {
    const MenuEntry& e = def_.entries[i];
    if (e.separator) {
      ::AppendMenuW(m, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    const CommandKind k = ParseCommand(e.command).kind;
    UINT flags = e.disabled ? MF_GRAYED : 0;
    if (k == CommandKind::BildschirmschonerAnAus && saverOn) flags |= MF_CHECKED;
    // A copy is handed out because the drawn item destroys its icon when the menu closes, while
    // entryIcons_ keeps the original for the next showing; built-in images are shared and so not
    // owned.
    HICON icon = entryIcons_[i] ? ::CopyIcon(entryIcons_[i]) : nullptr;
    const bool owns = icon != nullptr;
    if (!icon && ImageOf(k)) icon = ResourceIcon(ImageOf(k));
    // The command id is kCmdUserBase plus the entry index, which OnCommand turns back into the
    // index.
    AppendItem(m, flags, kCmdUserBase + static_cast<UINT>(i), e.caption, icon, owns);
  }
  if (!hide[2]) AppendItem(m, 0, kCmdEnd, L"VavuduvVarnix &beenden", ResourceIcon(IDI_IMG_ENDE), false);
  ::SetMenuDefaultItem(m, def_.standard >= 0 ? kCmdUserBase + def_.standard : kCmdStartVarnix, FALSE);
  return m;
}

void Companion::FillDeskMenu(HMENU sub) {
  desktopNames_.clear();
  WIN32_FIND_DATAW fd;
  HANDLE f = ::FindFirstFileW((env_.desktopDir + L"\\*.*").c_str(), &fd);
  if (f != INVALID_HANDLE_VALUE) {
    do {
      // Directories, hidden files and system files are skipped.
      if (fd.dwFileAttributes &
          (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM))
        continue;
      desktopNames_.push_back(fd.cFileName);
    } while (::FindNextFileW(f, &fd));
    ::FindClose(f);
  }
  std::sort(desktopNames_.begin(), desktopNames_.end());  // by character code
  // Names are truncated after sorting, so the first kMaxDesktopEntries names in code order remain.
  if (desktopNames_.size() > kMaxDesktopEntries) desktopNames_.resize(kMaxDesktopEntries);
  for (size_t i = 0; i < desktopNames_.size(); ++i) {
    // Each desktop icon is owned by its drawn item; with icons off it is nullptr, and AppendItem
    // adds plain text.
    HICON icon = def_.icons ? ShellSmallIcon(env_.desktopDir + L"\\" + desktopNames_[i]) : nullptr;
    AppendItem(sub, 0, kCmdDesktopBase + static_cast<UINT>(i), DesktopCaption(desktopNames_[i]), icon,
               true);
  }
}

void Companion::ClearDrawnItems() {
  for (auto& d : drawn_)
    if (d->ownsIcon && d->icon) ::DestroyIcon(d->icon);
  drawn_.clear();
}

LRESULT Companion::OnMeasureItem(MEASUREITEMSTRUCT* mi) {
  if (mi->CtlType != ODT_MENU || !mi->itemData) return FALSE;
  const auto* d = reinterpret_cast<const DrawnItem*>(mi->itemData);
  HDC dc = ::GetDC(hwnd_);
  HFONT font = MenuFont(true);  // measured bold, so that the default entry fits too
  HGDIOBJ old = ::SelectObject(dc, font);
  const std::wstring text = WithoutFirstAmpersand(d->caption);
  SIZE sz{};
  ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &sz);
  ::SelectObject(dc, old);
  ::DeleteObject(font);
  ::ReleaseDC(hwnd_, dc);
  // 25 pixels leave room for the 16-pixel icon drawn at left + 2, matching the text offset in
  // OnDrawItem; a height of 22 holds the icon drawn at top + 3.
  mi->itemWidth = sz.cx + 25;
  mi->itemHeight = 22;
  return TRUE;
}

LRESULT Companion::OnDrawItem(DRAWITEMSTRUCT* di) {
  if (di->CtlType != ODT_MENU || !di->itemData) return FALSE;
  const auto* d = reinterpret_cast<const DrawnItem*>(di->itemData);
  const bool selected = di->itemState & ODS_SELECTED;
  ::FillRect(di->hDC, &di->rcItem, ::GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_MENU));
  if (d->icon)
    ::DrawIconEx(di->hDC, di->rcItem.left + 2, di->rcItem.top + 3, d->icon, 16, 16, 0, nullptr,
                 DI_NORMAL);
  HFONT font = MenuFont(di->itemState & ODS_DEFAULT);
  HGDIOBJ old = ::SelectObject(di->hDC, font);
  ::SetBkMode(di->hDC, TRANSPARENT);
  ::SetTextColor(di->hDC, ::GetSysColor(di->itemState & ODS_GRAYED ? COLOR_GRAYTEXT
                                        : selected                ? COLOR_HIGHLIGHTTEXT
                                                                  : COLOR_MENUTEXT));
  RECT r = di->rcItem;
  r.left += 25;
  r.top += 3;
  ::DrawTextW(di->hDC, d->caption.c_str(), -1, &r, DT_SINGLELINE | DT_LEFT);
  ::SelectObject(di->hDC, old);
  ::DeleteObject(font);
  return TRUE;
}

void Companion::OnCommand(UINT id) {
  switch (id) {
    case kCmdStartVarnix:
      DoShellExec(env_.programDir + L"\\Varnix.Exe");
      return;
    case kCmdInstall:  // a failure is ignored
      env_.system->StartProgram(QuoteIfBlank(env_.programDir + L"\\Varnix.Exe") + L" /IAUTO",
                                SW_SHOWNORMAL);
      return;
    case kCmdAbout:
      ShowAbout();
      return;
    case kCmdSetup:
      OpenSetup(true);
      return;
    case kCmdEnd:
      End();
      return;
  }
  // Ids from kCmdDesktopBase up go to the desktop list; an index past the current names is
  // ignored.
  if (id >= kCmdDesktopBase) {
    const size_t i = id - kCmdDesktopBase;
    if (i < desktopNames_.size()) DoShellExec(env_.desktopDir + L"\\" + desktopNames_[i]);
  } else if (id >= kCmdUserBase && id - kCmdUserBase < def_.entries.size()) {
    // The entry is not run here but from the one-shot timer, after this message has been handled.
    pending_ = static_cast<int>(id - kCmdUserBase);
    ::SetTimer(hwnd_, kTimerRun, 10, nullptr);
  }
}

void Companion::OnTimer(UINT_PTR id) {
  if (id == kTimerCheck) {
    CheckAppointments();
  } else if (id == kTimerRun) {
    ::KillTimer(hwnd_, kTimerRun);
    // exchange clears pending_ before the command runs, so the same index cannot run twice; the
    // bounds test guards against a reload that shrank the entries.
    const int i = std::exchange(pending_, -1);
    if (i >= 0 && i < static_cast<int>(def_.entries.size())) DoExecute(def_.entries[i].command, i);
  }
}

void Companion::CheckAppointments() {
  if (appointments_.empty()) return;
  const SYSTEMTIME now = env_.clock->Now();
  const std::vector<std::wstring> texts = CollectDue(appointments_, now);
  if (texts.empty()) return;
  // Asks Yes/No with No as the default; only Yes opens the appointment manager.
  if (env_.prompter->Message(AlarmText(ShortTime(now), texts), L"VavuduvVarnix-Terminalarm!",
                             MsgIcon::Information, MsgButtons::YesNo, true,
                             kHelpAlarm) == MsgResult::Yes)
    OpenManager(false);
}

void Companion::ShowAbout() {
  env_.prompter->Message(L"Varnix-Unterstützung in der Vavuduv\r\nmit freier Konfigurierbarkeit",
                         L"VavuduvVarnix", MsgIcon::Information);
}

void Companion::ShowFailure(const std::wstring& command, DWORD error) {
  env_.prompter->Message(command + L"\r\n" + SystemErrorText(error), L"Fehler!", MsgIcon::Stop);
}

void Companion::DoShellExec(const std::wstring& file) {
  if (env_.system->ShellOpen(hwnd_, file) != 0)
    env_.prompter->Message(L"Programm konnte nicht gestartet werden:\r\n" + file,
                           L"Start fehlgeschlagen!", MsgIcon::Stop);
}

void Companion::DoExecute(const std::wstring& command, int index) {
  const Command c = ParseCommand(command);
  DWORD error = 0;
  switch (c.kind) {
    case CommandKind::File:
      // DoShellExec shows its own message on failure; the cases that break instead reach
      // ShowFailure with the seam's error code.
      DoShellExec(command);
      return;
    case CommandKind::About:
      ShowAbout();
      return;
    case CommandKind::Ende:
      End();
      return;
    case CommandKind::Setup:
      OpenSetup(false);
      return;
    case CommandKind::StarteSkript:
      error = env_.system->StartProgram(ScriptCommandLine(env_.programDir, c.argument),
                                        SW_SHOWMINNOACTIVE);
      break;
    case CommandKind::WindowsEnde:
    case CommandKind::WindowsNeustart: {
      // If ExitQuestion supplies a question, anything but Yes cancels; without a question the exit
      // is requested at once.
      if (auto q = ExitQuestion(c.argument);
          q && env_.prompter->Message(*q, L"Ende", MsgIcon::Stop, MsgButtons::YesNo) != MsgResult::Yes)
        return;
      // Without the shutdown privilege an NT session can only be ended by logging off.
      const ExitKind kind = env_.isNT ? ExitKind::Logoff
                            : c.kind == CommandKind::WindowsEnde ? ExitKind::Shutdown
                                                                 : ExitKind::Restart;
      error = env_.system->RequestExit(kind);
      // A successful exit request also ends the companion.
      if (!error) {
        End();
        return;
      }
      break;
    }
    case CommandKind::Bildschirmschoner:
      error = env_.system->StartScreenSaver(hwnd_);
      break;
    case CommandKind::BildschirmschonerAnAus:
      error = env_.system->SetScreenSaverActive(
          ScreenSaverTarget(c.argument, env_.system->ScreenSaverActive()));
      break;
    case CommandKind::Termine:
      OpenManager(false);
      return;
    case CommandKind::TerminNeu:
      OpenManager(true);
      return;
    case CommandKind::Beep:
      env_.system->Beep();
      return;
    case CommandKind::Edit:
      // Opens the menu definition file itself for editing.
      error = env_.system->StartProgram(L"Notepad " + QuoteIfBlank(MenuFile()), SW_SHOWNORMAL);
      break;
    case CommandKind::Unknown:
      return;
  }
  (void)index;
  if (error) ShowFailure(command, error);
}

void Companion::RunShutdownCommands() {
  // Each shutdown line runs in file order with index -1, and failures report like any other
  // command.
  for (const auto& cmd : def_.shutdown) DoExecute(cmd, -1);
}

void Companion::OpenManager(bool newAppointment) {
  // A manager whose window was closed is created again; an open one is reused and brought to the
  // front.
  if (!manager_ || !manager_->Handle()) {
    manager_ = std::make_unique<TerminDialog>(*this);
    manager_->Create(hwnd_, IDD_TERMINE);
  }
  ::ShowWindow(manager_->Handle(), SW_SHOW);
  ::SetForegroundWindow(manager_->Handle());
  if (newAppointment) manager_->Add();
}

void Companion::OpenSetup(bool modal) {
  // An open modeless setup dialog is brought forward even when a modal one was asked for.
  if (setup_ && setup_->Handle()) {
    ::SetForegroundWindow(setup_->Handle());
    return;
  }
  if (modal) {
    // The modal dialog lives on the stack and DoModal returns only once it is closed.
    SetupDialog dlg(*this, true);
    dlg.DoModal(hwnd_, IDD_SETUP);
    return;
  }
  setup_ = std::make_unique<SetupDialog>(*this, false);
  setup_->Create(hwnd_, IDD_SETUP);
  ::ShowWindow(setup_->Handle(), SW_SHOW);
}

void Companion::End() {
  // Does nothing once ended and the window is gone; otherwise the window is destroyed, WM_DESTROY
  // does the cleanup, and onEnded is called last.
  if (unloading_ && !hwnd_) return;
  unloading_ = true;
  if (hwnd_) ::DestroyWindow(hwnd_);
  if (onEnded) onEnded();
}

}  // namespace vv
