/*
 * Runs three modal optimisation windows (disk cache, system start and network/internet), each a
 * Dialog subclass. Each window fills its controls from loaded settings in OnInit and reacts to
 * controls in OnCommand. The cache and boot windows save everything together on OK. The network
 * window instead writes name, auto-logon and network-neighbourhood changes as they happen, and
 * uses loading_ to keep its own filling from being written back. The public Open functions prepare
 * the common controls and run a window modally over the owner or a hidden window; OpenNetSettings
 * also reports whether the uninstall button closed it.
 */
#include "varnix/optimise/ui/optwindows.h"

#include <commctrl.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "common/text.h"
#include "common/ui/controls.h"
#include "common/ui/window.h"
#include "varnix/optimise/bootoptions.h"
#include "varnix/optimise/cachesettings.h"
#include "varnix/optimise/netsettings.h"
#include "varnix/optimise/ui/resource.h"
#include "varnix/shell/fsquery.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/paths.h"
#include "varnix/shell/ui.h"
#include "varnix/shell/ui/pictures.h"
#include "varnix/shell/ui/progresswnd.h"
#include "varnix/shell/ui/winhelpers.h"

namespace vx {
namespace {

// Set only through SetStartupManagerOpener; while it is empty, the boot window's start-up button
// shows NotAvailableYet instead.
std::function<void()> g_startupManager;

void ShowItems(const Window& w, std::initializer_list<int> ids, bool visible) {
  for (int id : ids) ::ShowWindow(w.Item(id), visible ? SW_SHOW : SW_HIDE);
}

// Moves the controls up (negative dy) or down by dy pixels.
void MoveItems(const Window& w, std::initializer_list<int> ids, int dy) {
  // GetWindowRect gives screen coordinates, but SetWindowPos places a child in its parent's client
  // coordinates, so both corners are mapped into the window first.
  for (int id : ids) {
    HWND item = w.Item(id);
    RECT r{};
    ::GetWindowRect(item, &r);
    ::MapWindowPoints(nullptr, w.Handle(), reinterpret_cast<POINT*>(&r), 2);
    ::SetWindowPos(item, nullptr, r.left, r.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// The top edge of a control in the client coordinates of w, comparable with the positions
// MoveItems uses.
int ItemTop(const Window& w, int id) {
  RECT r{};
  ::GetWindowRect(w.Item(id), &r);
  POINT p{r.left, r.top};
  ::ScreenToClient(w.Handle(), &p);
  return p.y;
}

// Both the cache window and the network window end with this when a setting
// that Windows reads at start-up changed.
void ShowRestartHint() {
  TheUi().Message(L"Die vorgenommenen Puffer-Einstellungen werden erst nach einem Neustart wirksam!",
                  L"Hinweis", MsgIcon::Information);
}

// Entering a text field selects its whole text.
bool SelectOnFocus(int code, HWND control) {
  // Any other edit notification returns false, so the dialog reports it as unhandled.
  if (code != EN_SETFOCUS) return false;
  SelectAllText(control);
  return true;
}

// ---- "System optimieren" ----------------------------------------------------------

constexpr ControlTip kCacheTips[] = {
    {IDC_OC_RAM, L"RAM-Speicher insgesamt, der Windows zur Verfügung steht"},
    {IDC_OC_MIN, L"Mindestgröße des für Platteninhalte verwendeten Speichers"},
    {IDC_OC_MAX, L"Maximalgröße des für Platteninhalte verwendeten Speichers"},
    {IDC_OC_CDCACHE, L"Mindestgröße des für Platteninhalte verwendeten Speichers"},
    {IDC_OC_GENEROUS, L"Hoher Speichereinsatz für hohe Geschwindigkeit"},
    {IDC_OC_THRIFTY, L"Geringer Speichereinsatz für gute Geschwindigkeit"},
    {IDC_OC_MISERLY, L"Kein Speichereinsatz auf Kosten der Geschwindigkeit"},
    {IDOK, L"Einstellungen übernehmen"},
};

class F_CacheSettings : public Dialog {
 protected:
  BOOL OnInit() override {
    // Cached once; it decides both the layout below and how LoadCacheSettings and
    // SaveCacheSettings work.
    nt_ = g_sys.IsWindowsNT;
    AddControlTips(hwnd_, kCacheTips);
    PaintWatermark(hwnd_, IDB_WASSERZEICHEN);
    CenterForm(hwnd_, true);
    MEMORYSTATUSEX mem{};
    mem.dwLength = sizeof mem;
    ::GlobalMemoryStatusEx(&mem);
    // Total physical memory in bytes; the field shows it in kilobytes, e.g. 8589934592 bytes shows
    // as 8388608. The presets get the unscaled byte count.
    ram_ = mem.ullTotalPhys;
    SetItemText(IDC_OC_RAM, FormatNumber(static_cast<long long>(ram_ / 1024)));
    if (nt_) {
      const std::initializer_list<int> cacheFrame = {
          IDC_OC_CACHEFRAME, IDC_OC_L_NAMES, IDC_OC_NAMES, IDC_OC_L_PATHS, IDC_OC_PATHS,
          IDC_OC_L_MIN, IDC_OC_MIN, IDC_OC_L_MINUNIT, IDC_OC_L_MAX, IDC_OC_MAX, IDC_OC_L_MAXUNIT,
          IDC_OC_PRESETFRAME, IDC_OC_GENEROUS, IDC_OC_THRIFTY, IDC_OC_MISERLY};
      ShowItems(*this, cacheFrame, false);
      // The distance from the CD frame up to the hidden cache frame's top; tops of 20 and 150 give
      // dy = -130, so the CD group takes the place where the cache frame began.
      const int dy = ItemTop(*this, IDC_OC_CACHEFRAME) - ItemTop(*this, IDC_OC_CDFRAME);
      MoveItems(*this, {IDC_OC_CDFRAME, IDC_OC_AUDIO, IDC_OC_AUTORUN, IDC_OC_L_CDCACHE, IDC_OC_CDCACHE,
                        IDC_OC_L_CDUNIT, IDCANCEL, IDOK},
                dy);
      // The window's height changes by the same dy, so the space freed by the hidden frame is cut
      // off the bottom.
      RECT r = Rect();
      ::SetWindowPos(hwnd_, nullptr, 0, 0, r.right - r.left, r.bottom - r.top + dy,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Kept so that OK can hand SaveCacheSettings both this loaded state and the fields as edited.
    state_ = LoadCacheSettings(nt_);
    Show(state_.fields);
    // Only on non-NT systems, and only when the values PathsExceedNames checks call for a warning.
    if (!nt_ && PathsExceedNames(state_.fields)) {
      const bool faulty = ServerTemplateFaulty();
      const std::wstring text = CacheWarningText(faulty);
      // With a faulty server template the warning becomes a Yes/No question, and Yes runs
      // RepairTemplates; otherwise it is a plain notice.
      if (faulty) {
        if (TheUi().Message(text, L"Wichtiger Hinweis!", MsgIcon::Information, MsgButtons::YesNo) ==
            MsgResult::Yes)
          RepairTemplates();
      } else {
        TheUi().Message(text, L"Wichtiger Hinweis!", MsgIcon::Information);
      }
      ::SetFocus(Item(IDC_OC_THRIFTY));
      // FALSE tells the dialog manager that focus was set here, so it does not move focus to its
      // own first control.
      return FALSE;
    }
    return TRUE;
  }

  BOOL OnCommand(int id, int code, HWND control) override {
    switch (id) {
      case IDC_OC_NAMES: case IDC_OC_PATHS: case IDC_OC_MIN: case IDC_OC_MAX: case IDC_OC_CDCACHE:
        return SelectOnFocus(code, control);
      case IDC_OC_GENEROUS: case IDC_OC_THRIFTY: case IDC_OC_MISERLY: {
        // The preset starts from the fields as shown, so anything ApplyCachePreset leaves alone
        // keeps the user's entries.
        CacheFields f = Read();
        ApplyCachePreset(id == IDC_OC_GENEROUS ? CachePreset::kGenerous
                         : id == IDC_OC_THRIFTY ? CachePreset::kThrifty
                                                : CachePreset::kMiserly,
                         ram_, f);
        Show(f);
        return TRUE;
      }
      case IDOK:
        // The restart hint appears only when SaveCacheSettings reports true; the window closes
        // with IDOK either way.
        if (SaveCacheSettings(state_, Read(), nt_))
          ShowRestartHint();
        End(IDOK);
        return TRUE;
      case IDCANCEL:
        End(IDCANCEL);
        return TRUE;
    }
    return FALSE;
  }

 private:
  // Show and Read cover the same seven controls, so a preset round-trips through Read,
  // ApplyCachePreset and Show.
  void Show(const CacheFields& f) {
    SetItemText(IDC_OC_NAMES, f.nameCache);
    SetItemText(IDC_OC_PATHS, f.pathCache);
    SetItemText(IDC_OC_MIN, f.minCache);
    SetItemText(IDC_OC_MAX, f.maxCache);
    SetItemText(IDC_OC_CDCACHE, f.cdCache);
    SetChecked(IDC_OC_AUDIO, f.audioCdAutoplay);
    SetChecked(IDC_OC_AUTORUN, f.dataCdAutorun);
  }
  CacheFields Read() const {
    CacheFields f;
    f.nameCache = ItemText(IDC_OC_NAMES);
    f.pathCache = ItemText(IDC_OC_PATHS);
    f.minCache = ItemText(IDC_OC_MIN);
    f.maxCache = ItemText(IDC_OC_MAX);
    f.cdCache = ItemText(IDC_OC_CDCACHE);
    f.audioCdAutoplay = IsChecked(IDC_OC_AUDIO);
    f.dataCdAutorun = IsChecked(IDC_OC_AUTORUN);
    return f;
  }

  bool nt_ = false;
  std::uint64_t ram_ = 0;
  CacheState state_;
};

// ---- "Systemstart beschleunigen" ------------------------------------------------

class F_BootOptions : public Dialog {
 protected:
  BOOL OnInit() override {
    CenterForm(hwnd_, true);
    PaintWatermark(hwnd_, IDB_WASSERZEICHEN);
    const BootOptions o = LoadBootOptions();
    // The boot menu entries depend on o.network; the list's order decides what the 1-based
    // bootMenuDefault points at.
    for (const std::wstring& entry : BootMenuEntries(o.network))
      ::SendDlgItemMessageW(hwnd_, IDC_OB_DEFAULT, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
    // A number outside the list selects nothing; saving then leaves the key as it is.
    ::SendDlgItemMessageW(hwnd_, IDC_OB_DEFAULT, CB_SETCURSEL, o.bootMenuDefault - 1, 0);
    SetChecked(IDC_OB_MENU, o.bootMenu);
    SetItemText(IDC_OB_MENUDELAY, std::to_wstring(o.bootMenuDelay));
    // keyWait_ starts false, so a loaded true enables the dual-boot box, while a loaded false
    // leaves the template's state unchanged.
    SetKeyWait(o.bootKeys);
    SetItemText(IDC_OB_KEYDELAY, std::to_wstring(o.bootDelay));
    SetChecked(IDC_OB_MULTI, o.bootMulti);
    SetChecked(IDC_OB_GUI, o.bootGui);
    SetChecked(IDC_OB_LOGO, o.logo);
    SetChecked(IDC_OB_DBLSPACE, o.dblSpace);
    SetChecked(IDC_OB_DRVSPACE, o.drvSpace);
    SetChecked(IDC_OB_BANNER, o.startBanner);
    SetChecked(IDC_OB_TIPS, o.tips);
    return TRUE;
  }

  BOOL OnCommand(int id, int code, HWND control) override {
    switch (id) {
      case IDC_OB_MENUDELAY: case IDC_OB_KEYDELAY:
        return SelectOnFocus(code, control);
      case IDC_OB_KEYS:
        // The box changed by the user: the dual-boot box follows it.
        if (code == BN_CLICKED) Enable(IDC_OB_MULTI, IsChecked(IDC_OB_KEYS));
        // Kept in step with the box for every notification, so that SetKeyWait's comparison sees
        // the real current state.
        keyWait_ = IsChecked(IDC_OB_KEYS);
        return TRUE;
      // Both presets select the first boot entry and check GUI, dual boot and key wait. Fast turns
      // off menu, logo and banner and sets key delay 1, leaving the menu delay text alone. Comfort
      // turns them on with menu delay 5 and key delay 2.
      case IDC_OB_FAST: case IDC_OB_COMFORT: {
        const bool fast = id == IDC_OB_FAST;
        ::SendDlgItemMessageW(hwnd_, IDC_OB_DEFAULT, CB_SETCURSEL, 0, 0);
        SetChecked(IDC_OB_GUI, true);
        SetChecked(IDC_OB_MULTI, true);
        SetKeyWait(true);
        SetChecked(IDC_OB_MENU, !fast);
        if (!fast) SetItemText(IDC_OB_MENUDELAY, L"5");
        SetItemText(IDC_OB_KEYDELAY, fast ? L"1" : L"2");
        SetChecked(IDC_OB_LOGO, !fast);
        SetChecked(IDC_OB_BANNER, !fast);
        return TRUE;
      }
      case IDC_OB_STARTUP:
        // The opener is called while this window stays open.
        if (g_startupManager) g_startupManager();
        else NotAvailableYet(L"Beim Start automatisch aufgerufene Programme");
        return TRUE;
      case IDOK: {
        const BootSaveResult r = SaveBootOptions(Read());
        // On a failed save the error is shown and the window stays open so the entries can be
        // corrected.
        if (r != BootSaveResult::kSaved) {
          TheUi().Message(BootSaveErrorText(r), L"Systemstart beschleunigen", MsgIcon::Exclamation);
          return TRUE;
        }
        End(IDOK);
        return TRUE;
      }
      case IDCANCEL:
        End(IDCANCEL);
        return TRUE;
    }
    return FALSE;
  }

  BOOL OnNotify(NMHDR* hdr) override {
    // Only up-down notifications from the two spin controls are handled; the field each one
    // changes is chosen by its idFrom.
    if (hdr->code != UDN_DELTAPOS) return FALSE;
    const int field = hdr->idFrom == IDC_OB_MENUSPIN ? IDC_OB_MENUDELAY
                      : hdr->idFrom == IDC_OB_KEYSPIN ? IDC_OB_KEYDELAY
                                                      : 0;
    if (!field) return FALSE;
    // The upper arrow adds one, the lower one takes one away; never below 0.
    const int delta = reinterpret_cast<NMUPDOWN*>(hdr)->iDelta;
    // Starts from the leading integer of the field's text: "4" with the upper arrow gives "5",
    // while "0" with the lower arrow gives -1, which beeps and leaves the text as it was.
    const long long value = LeadingInteger(ItemText(field)) + (delta > 0 ? 1 : -1);
    if (value < 0) TheUi().Beep();
    else SetItemText(field, std::to_wstring(value));
    ::SetWindowLongPtrW(hwnd_, DWLP_MSGRESULT, TRUE);  // the control keeps no position of its own
    return TRUE;
  }

 private:
  // Every change of "Warten auf Funktionstaste für" (also by loading or a
  // preset) enables the dual-boot box when it becomes checked and disables it
  // when it becomes unchecked; staying as it was changes nothing.
  void SetKeyWait(bool on) {
    SetChecked(IDC_OB_KEYS, on);
    if (on != keyWait_) Enable(IDC_OB_MULTI, on);
    keyWait_ = on;
  }

  BootOptions Read() const {
    BootOptions o;
    // With no selection, CB_GETCURSEL returns CB_ERR (-1), so bootMenuDefault becomes 0.
    o.bootMenuDefault = static_cast<int>(::SendDlgItemMessageW(hwnd_, IDC_OB_DEFAULT, CB_GETCURSEL, 0, 0)) + 1;
    o.bootMenu = IsChecked(IDC_OB_MENU);
    // Both delays are parsed the same way as the spin handler parses them, from the leading
    // integer of the text.
    o.bootMenuDelay = static_cast<int>(LeadingInteger(ItemText(IDC_OB_MENUDELAY)));
    o.bootKeys = IsChecked(IDC_OB_KEYS);
    o.bootDelay = static_cast<int>(LeadingInteger(ItemText(IDC_OB_KEYDELAY)));
    o.bootMulti = IsChecked(IDC_OB_MULTI);
    o.bootGui = IsChecked(IDC_OB_GUI);
    o.logo = IsChecked(IDC_OB_LOGO);
    o.dblSpace = IsChecked(IDC_OB_DBLSPACE);
    o.drvSpace = IsChecked(IDC_OB_DRVSPACE);
    o.startBanner = IsChecked(IDC_OB_BANNER);
    o.tips = IsChecked(IDC_OB_TIPS);
    return o;
  }

  bool keyWait_ = false;  // the box's state as the template makes it
};

// ---- "Netzwerk/Internet optimieren" -----------------------------------------------

constexpr ControlTip kNetTips[] = {
    {IDC_ON_NAME, L"Bezeichnung dieses Rechners im Netzwerk"},
    {IDC_ON_AUTOLOGON, L"Meldet diesen Rechner automatisch als Netzwerkserver an"},
    {IDC_ON_NETHOOD, L"Zeigt das Symbol \"Netzwerkumgebung\" auf dem Desktop und im Explorer an"},
};

constexpr std::initializer_list<int> kCacheFrame = {IDC_ON_CACHEFRAME,   IDC_ON_L_CACHEDIR, IDC_ON_CACHEDIR,
                                                    IDC_ON_L_CACHEDESC,  IDC_ON_CACHEDESC,  IDC_ON_CACHEDIRSHOW,
                                                    IDC_ON_CACHESHOW,    IDC_ON_CACHEDEL};
constexpr std::initializer_list<int> kHistoryFrame = {IDC_ON_HISTFRAME,  IDC_ON_L_HISTDIR,   IDC_ON_HISTDIR,
                                                      IDC_ON_L_HISTDESC, IDC_ON_HISTDESC,    IDC_ON_HISTDIRSHOW,
                                                      IDC_ON_HISTSHOW,   IDC_ON_HISTDEL};
constexpr std::initializer_list<int> kControlFrame = {IDC_ON_CTLFRAME,   IDC_ON_L_CTLDIR,     IDC_ON_CTLDIR,
                                                      IDC_ON_L_CTLDESC,  IDC_ON_CTLDESC,      IDC_ON_CTLDIRSHOW,
                                                      IDC_ON_CTLLISTTITLE, IDC_ON_CTLLIST,    IDC_ON_FILEINFO,
                                                      IDC_ON_UNINSTALL};

// A failure to start the Explorer is ignored.
void ShowInExplorer(const std::wstring& dir) { StartCommand(ExplorerCommandLine(dir)); }

class F_NetSettings : public Dialog {
 public:
  // Set only by the uninstall button, just before the window ends; OpenNetSettings returns it.
  bool uninstall = false;

 protected:
  BOOL OnInit() override {
    AddControlTips(hwnd_, kNetTips);
    CenterForm(hwnd_, true);
    PaintWatermark(hwnd_, IDB_WASSERZEICHEN);
    // Stays true until Refresh has filled name, auto-logon and network-neighbourhood, so that
    // notifications caused by filling are not written back, and BrowserView returns early until
    // then.
    loading_ = true;
    const BrowserList browsers = DetectBrowsers();
    for (const BrowserEntry& b : browsers.entries) {
      const auto i = ::SendDlgItemMessageW(hwnd_, IDC_ON_BROWSER, CB_ADDSTRING, 0,
                                           reinterpret_cast<LPARAM>(b.name.c_str()));
      ::SendDlgItemMessageW(hwnd_, IDC_ON_BROWSER, CB_SETITEMDATA, i, static_cast<LPARAM>(b.kind));
    }
    Enable(IDC_ON_BROWSER, browsers.choosable);
    // Without browsers, the internet part and all three directory frames are hidden; BrowserView
    // returns early on an empty list, so they stay hidden.
    if (browsers.entries.empty()) {
      ShowItems(*this, {IDC_ON_INETFRAME, IDC_ON_BROWSER, IDC_ON_NOCACHE, IDC_ON_NOHIST}, false);
      ShowItems(*this, kCacheFrame, false);
      ShowItems(*this, kHistoryFrame, false);
      ShowItems(*this, kControlFrame, false);
    } else {
      ::SendDlgItemMessageW(hwnd_, IDC_ON_BROWSER, CB_SETCURSEL, 0, 0);
    }
    Refresh();
    return TRUE;
  }

  BOOL OnCommand(int id, int code, HWND control) override {
    switch (id) {
      case IDC_ON_REFRESH: Refresh(); return TRUE;
      case IDC_ON_BROWSER:
        if (code == CBN_SELCHANGE) BrowserView();
        return TRUE;
      case IDC_ON_NAME:
        // Each edit writes the whole name, upper-cased, at once.
        if (code == EN_CHANGE && !loading_) WriteComputerName(Upper(ItemText(IDC_ON_NAME)));
        return TRUE;
      case IDC_ON_AUTOLOGON:
        if (code == BN_CLICKED && !loading_) WriteAutoLogon(IsChecked(IDC_ON_AUTOLOGON));
        return TRUE;
      case IDC_ON_NETHOOD:
        if (code == BN_CLICKED && !loading_) WriteNetHoodShown(IsChecked(IDC_ON_NETHOOD));
        return TRUE;
      // Only the cache directory is listed with " /S" appended.
      case IDC_ON_CACHEDIRSHOW: ShowDirectoryUsage(dirs_.cache + L" /S", hwnd_); return TRUE;
      case IDC_ON_HISTDIRSHOW: ShowDirectoryUsage(dirs_.history, hwnd_); return TRUE;
      case IDC_ON_CTLDIRSHOW: ShowDirectoryUsage(dirs_.controls, hwnd_); return TRUE;
      case IDC_ON_CACHESHOW: ShowInExplorer(dirs_.cache); return TRUE;
      case IDC_ON_HISTSHOW: ShowInExplorer(dirs_.history); return TRUE;
      case IDC_ON_CACHEDEL: DeleteBrowserCache(dirs_.cache); return TRUE;
      case IDC_ON_FILEINFO: {
        const std::wstring file = SelectedFile();
        // An empty selection is passed on as an empty string. Otherwise the file is joined with
        // shownControls_, the directory the list was actually filled from, which can differ from
        // dirs_.controls.
        ShowFileInfo(file.empty() ? file : JoinPath(shownControls_, file));
        return TRUE;
      }
      case IDC_ON_UNINSTALL: {
        const std::wstring file = SelectedFile();
        if (file.empty()) return TRUE;
        // The selected control file becomes the run target, and closing with uninstall set lets
        // the caller of OpenNetSettings act on it.
        g_run.TargetPath = JoinPath(shownControls_, file);
        g_run.TargetIsDirectory = false;
        uninstall = true;
        End(IDOK);
        return TRUE;
      }
      case IDOK: case IDCANCEL:
        // OK and Cancel both end with IDOK because changes are already written. The hint compares
        // against the values Refresh last loaded.
        if (IsChecked(IDC_ON_NETHOOD) != shownNetHood_ || ItemText(IDC_ON_NAME) != shownName_)
          ShowRestartHint();
        End(IDOK);
        return TRUE;
    }
    (void)control;
    return FALSE;
  }

 private:
  void Refresh() {
    loading_ = true;
    // On NT the auto-logon controls are hidden and nothing is read for them.
    if (g_sys.IsWindowsNT) ShowItems(*this, {IDC_ON_AUTOLOGON, IDC_ON_LOGONNOTE}, false);
    else SetChecked(IDC_ON_AUTOLOGON, ReadAutoLogon());
    shownName_ = ReadComputerName();
    SetItemText(IDC_ON_NAME, shownName_);
    shownNetHood_ = ReadNetHoodShown();
    SetChecked(IDC_ON_NETHOOD, shownNetHood_);
    // Cleared before BrowserView, which does nothing while loading_ is set.
    loading_ = false;
    BrowserView();
    // Shown on every refresh when there is neither a computer name nor any browser.
    if (shownName_.empty() && BrowserCount() == 0)
      TheUi().Message(L"Es wurde weder eine Netzwerk- noch eine Internet-Konfiguration gefunden!",
                      L"Nichts gefunden", MsgIcon::Information);
  }

  int BrowserCount() const {
    return static_cast<int>(::SendDlgItemMessageW(hwnd_, IDC_ON_BROWSER, CB_GETCOUNT, 0, 0));
  }

  void BrowserView() {
    if (loading_ || BrowserCount() == 0) return;
    const auto sel = ::SendDlgItemMessageW(hwnd_, IDC_ON_BROWSER, CB_GETCURSEL, 0, 0);
    const auto kind = static_cast<BrowserKind>(
        ::SendDlgItemMessageW(hwnd_, IDC_ON_BROWSER, CB_GETITEMDATA, sel < 0 ? 0 : sel, 0));
    dirs_ = ReadBrowserDirs(kind);
    // Cleared first so that for Navigator without a version or cache directory the empty text
    // hides the cache frame below.
    SetItemText(IDC_ON_CACHEDIR, L"");
    // History is shown only for non-Navigator browsers and only when DirDescription counts more
    // than zero files there.
    bool historyShown = false;
    if (kind == BrowserKind::kNavigator) {
      if (dirs_.haveVersion) {
        if (!dirs_.cache.empty()) {
          SetItemText(IDC_ON_CACHEDIR, dirs_.cache);
          SetItemText(IDC_ON_CACHEDESC, DirDescription(dirs_.cache));
        }
        ShowControls(L"Plugins:", L"Enthaltene Plugins:", false);
      }
    } else {
      SetItemText(IDC_ON_CACHEDIR, dirs_.cache);
      SetItemText(IDC_ON_CACHEDESC, DirDescription(dirs_.cache));
      ShowControls(L"ActiveX-Cache:", L"Enthaltene OCXe:", true);
      long long historyFiles = 0;
      SetItemText(IDC_ON_HISTDIR, dirs_.history);
      SetItemText(IDC_ON_HISTDESC, DirDescription(dirs_.history, &historyFiles));
      historyShown = historyFiles > 0;
    }
    const bool cacheShown = !ItemText(IDC_ON_CACHEDIR).empty();
    ShowItems(*this, kCacheFrame, cacheShown);
    ShowItems(*this, {IDC_ON_NOCACHE}, !cacheShown);
    ShowItems(*this, kHistoryFrame, historyShown);
    ShowItems(*this, {IDC_ON_NOHIST}, !historyShown);
    // The buttons follow the list's count, which may still hold files from an earlier directory
    // when the current one is missing.
    const bool haveFiles = ListBox(Item(IDC_ON_CTLLIST)).Count() > 0;
    Enable(IDC_ON_UNINSTALL, haveFiles);
    Enable(IDC_ON_FILEINFO, haveFiles);
  }

  // The control frame: title, directory, its description when it exists (for
  // the plug-ins kept from before otherwise), and its files. When the directory
  // is missing the list is disabled but keeps what it showed.
  void ShowControls(const wchar_t* frameTitle, const wchar_t* listTitle, bool alwaysDescribe) {
    SetItemText(IDC_ON_CTLFRAME, frameTitle);
    SetItemText(IDC_ON_CTLLISTTITLE, listTitle);
    SetItemText(IDC_ON_CTLDIR, dirs_.controls);
    // An empty path counts as missing without asking the file system.
    const bool exists = !dirs_.controls.empty() && DirExists(dirs_.controls);
    if (alwaysDescribe || exists) SetItemText(IDC_ON_CTLDESC, DirDescription(dirs_.controls));
    if (exists) {
      ListBox list(Item(IDC_ON_CTLLIST));
      list.Clear();
      for (const std::wstring& f : ControlFiles(dirs_.controls)) list.Add(f);
      // The first file is preselected so that file info and uninstall have a target at once.
      if (list.Count() > 0) ::SendMessageW(list.Handle(), LB_SETCURSEL, 0, 0);
      shownControls_ = dirs_.controls;
    }
    Enable(IDC_ON_CTLDIRSHOW, exists);
    Enable(IDC_ON_CTLLIST, exists);
  }

  // Empty when the list has no selection, which the callers treat as nothing to act on.
  std::wstring SelectedFile() const {
    ListBox list(Item(IDC_ON_CTLLIST));
    const auto i = ::SendMessageW(list.Handle(), LB_GETCURSEL, 0, 0);
    return i < 0 ? std::wstring() : list.ItemText(static_cast<int>(i));
  }

  bool loading_ = false;
  std::wstring shownName_;
  // Overwritten by every Refresh before it is compared at close.
  bool shownNetHood_ = true;
  BrowserDirs dirs_;
  std::wstring shownControls_;  // the directory whose files the list shows
};

}  // namespace

void OpenCacheSettings(HWND owner) {
  EnsureCommonControls();
  F_CacheSettings window;
  // OwnerOrHidden supplies a hidden owner when owner is not usable, so the window still runs
  // modally.
  window.DoModal(OwnerOrHidden(owner), IDD_OPT_CACHE);
}

void OpenBootOptions(HWND owner) {
  EnsureCommonControls();
  F_BootOptions window;
  window.DoModal(OwnerOrHidden(owner), IDD_OPT_BOOT);
}

bool OpenNetSettings(HWND owner) {
  EnsureCommonControls();
  F_NetSettings window;
  window.DoModal(OwnerOrHidden(owner), IDD_OPT_NET);
  // True only when the uninstall button ended the window, after g_run was set.
  return window.uninstall;
}

// An empty opener restores the NotAvailableYet message in the boot window.
void SetStartupManagerOpener(std::function<void()> opener) { g_startupManager = std::move(opener); }

}  // namespace vx
