/*
 * Runs the scanner's two-step installation monitoring from Varnix's side. OpenMonitorDialog shows
 * MonitorDialog, where the user picks step 1 with a label or step 2 for a waiting step 1; on OK,
 * StartMonitor runs ProgressWindow modally. Its Run starts Zelvin.Exe hidden, subclasses the main
 * window so the scanner's messages reach MonitorHook, then sends the title with WM_COPYDATA and
 * WM_SCANBEGIN. MonitorHook records the scanner's window and scan information in g_mon and, on
 * WM_SCANEND, starts a timer whose tick evaluates the result file. EndMonitor undoes it all: it
 * cancels the scan, waits for or ends the process, and unhooks.
 */
#include "varnix/monitor/ui/monitorwnd.h"

#include <string>

#include "common/monitorproto.h"
#include "common/text.h"
#include "common/ui/window.h"
#include "common/win1252ref.h"
#include "varnix/monitor/evaluate.h"
#include "varnix/monitor/monitor.h"
#include "varnix/monitor/ui/resource.h"
#include "varnix/shell/fsquery.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/paths.h"
#include "varnix/shell/ui.h"
#include "varnix/shell/ui/pictures.h"
#include "varnix/shell/ui/resource.h"
#include "varnix/shell/ui/winhelpers.h"

namespace vx {
namespace {

// One-shot timer that moves Evaluate out of MonitorHook's handling of WM_SCANEND and into the
// progress window's own message loop, 50 ms later.
constexpr UINT_PTR kEvaluateTimer = 1;
// Posted from OnInit, so Run starts only after the dialog exists and its loop is pumping.
constexpr UINT kStartMessage = WM_APP + 1;

class ProgressWindow;

// One monitoring per program run.
struct MonitorState {
  // Set only when MonitorHook accepts a window that belongs to the process we started; EndMonitor
  // clears it.
  HWND zelvin = nullptr;       // the scanner's window, from WM_GETHANDLE
  HWND main = nullptr;         // hooked main window
  WNDPROC previous = nullptr;  // its procedure before the hook
  // Set after BeginScan's sends, so a WM_SCANEND arriving earlier starts no evaluation.
  bool scanning = false;       // WM_SCANBEGIN sent; only then WM_SCANEND counts
  std::wstring scanInfo;       // "<Title>;<Date>;<result file>"
  // pid is what FromOurScanner compares windows against; both are reset together in EndMonitor.
  HANDLE process = nullptr;    // the scanner process started by us
  DWORD pid = 0;
  // Set in ProgressWindow::OnInit and cleared on WM_DESTROY; while it is set, StartMonitor refuses
  // a second monitoring.
  ProgressWindow* progress = nullptr;
  // Upper bound for StartScanner's wait; SetScannerWaitMs changes it.
  DWORD waitMs = 15000;
};
// Global because MonitorHook is a plain window procedure with no context pointer of its own.
MonitorState g_mon;

// Copies the main window's big and small icons; does nothing when there is no main window or it
// has no icon.
void TakeOverMainIcon(HWND window) {
  if (HWND main = MainWindow()) {
    if (HICON icon = reinterpret_cast<HICON>(::SendMessageW(main, WM_GETICON, ICON_BIG, 0)))
      ::SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    if (HICON icon = reinterpret_cast<HICON>(::SendMessageW(main, WM_GETICON, ICON_SMALL, 0)))
      ::SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  }
}

// Does nothing unless a hook is in place, so EndMonitor and BeginScan may both call it.
void UnhookMainWindow() {
  if (!g_mon.main || !g_mon.previous) return;
  ::SetWindowLongPtrW(g_mon.main, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_mon.previous));
  g_mon.main = nullptr;
  g_mon.previous = nullptr;
}

// False before a process is started or after EndMonitor resets pid, so stray senders are ignored.
bool FromOurScanner(HWND window) {
  if (!window || !g_mon.pid || !::IsWindow(window)) return false;
  DWORD pid = 0;
  ::GetWindowThreadProcessId(window, &pid);
  return pid == g_mon.pid;
}

LRESULT CALLBACK MonitorHook(HWND h, UINT msg, WPARAM wp, LPARAM lp);

// Unhooks first so that previous can never be MonitorHook itself, which would make the hook call
// itself for every message.
void HookMainWindow() {
  UnhookMainWindow();
  g_mon.main = MainWindow();
  if (!g_mon.main) return;
  g_mon.previous = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrW(g_mon.main, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&MonitorHook)));
}

// ---- the progress window "Prüfung läuft" ------------------------------------------------

class ProgressWindow : public Dialog {
 public:
  explicit ProgressWindow(std::wstring label) : label_(std::move(label)) {}
  HWND Status() const { return Item(IDC_MP_STATUS); }
  HWND ProgressField() const { return Item(IDC_MP_PROGRESS); }
  void StartTimer() { ::SetTimer(hwnd_, kEvaluateTimer, 50, nullptr); }
  void Close() {
    if (hwnd_ && !closed_) {
      closed_ = true;
      End(IDCANCEL);
    }
  }

 protected:
  // Registers itself before the scanner starts, so MonitorHook can pass the Status and
  // ProgressField handles on WM_GETHANDLE.
  BOOL OnInit() override {
    g_mon.progress = this;
    TakeOverMainIcon(hwnd_);
    CenterForm(hwnd_, true);
    SetItemText(IDC_MP_STATUS, L"Status");
    SetItemText(IDC_MP_PROGRESS, L"Fortschritt");
    static const ControlTip kTips[] = {{IDCANCEL, L"Funktion abbrechen"}};
    AddControlTips(hwnd_, kTips);
    ::PostMessageW(hwnd_, kStartMessage, 0, 0);
    return TRUE;
  }
  BOOL OnCommand(int id, int code, HWND) override {
    if (id == IDCANCEL && code == BN_CLICKED) {
      AskCancel();
      return TRUE;
    }
    return FALSE;
  }
  // WM_DESTROY also goes on to the base class; EndMonitor there stops the scanner however the
  // window closes.
  INT_PTR OnMessage(UINT msg, WPARAM wp, LPARAM, bool& handled) override {
    handled = true;
    if (msg == kStartMessage) {
      Run();
    } else if (msg == WM_TIMER && wp == kEvaluateTimer) {
      ::KillTimer(hwnd_, kEvaluateTimer);
      Evaluate();
    } else if (msg == WM_CLOSE) {
      AskCancel();
    } else if (msg == WM_DESTROY) {
      ::KillTimer(hwnd_, kEvaluateTimer);
      EndMonitor();
      g_mon.progress = nullptr;
      handled = false;
    } else {
      handled = false;
    }
    return 0;
  }

 private:
  // StartMonitor's steps once the window shows.
  void Run() {
    // Any label other than kStep2Label means step 1, with the label as its title.
    step1_ = label_ != kStep2Label;
    // A failed start has already been reported and EndMonitor called.
    if (!StartScanner()) return Close();
    const ScanInfo info = SplitScanInfo(g_mon.scanInfo);
    std::wstring title;
    if (step1_) {
      SetText(L"Prüfung läuft: Schritt 1 (Bestandsaufnahme)");
      WriteSelectedDrives();
      title = label_;
    } else {
      // (Without a scanner that announced itself BeginScan tells so.)
      if (g_mon.zelvin && info.date == L"unbekannt") {
        TheUi().Message(L"Es liegt kein Ergebnis des 1. Schrittes der Überwachung vor!",
                        L"1. Schritt fehlt!", MsgIcon::Stop);
        EndMonitor();
        DeleteMonitorDirs();
        return Close();
      }
      SetText(L"Prüfung läuft: Schritt 2 (Systemvergleich)");
      // Step 2 takes its title from the scanner's report, not from the label.
      title = info.title;
    }
    SetItemText(IDC_MP_TITLE, title);
    if (!BeginScan(title)) Close();
  }

  // Starts "Zelvin.Exe Varnix " hidden and waits (bounded, letting messages
  // through) until it has announced itself and reported its scan information.
  bool StartScanner() {
    // The hook goes in before CreateProcessW, so a scanner that announces itself quickly is not
    // missed.
    HookMainWindow();
    const std::wstring exe = JoinPath(g_sys.ProgramDir, L"Zelvin.Exe");
    // CreateProcessW may modify the command line, hence the mutable std::wstring buffer.
    std::wstring cmd = L"\"" + exe + L"\" Varnix ";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          g_sys.ProgramDir.c_str(), &si, &pi)) {
      const DWORD err = ::GetLastError();
      TheUi().Message(L"Fehler beim Scanner-Start:\r\n" + SystemErrorText(err), L"Fehler",
                      MsgIcon::Stop);
      EndMonitor();
      return false;
    }
    ::CloseHandle(pi.hThread);
    g_mon.process = pi.hProcess;
    g_mon.pid = pi.dwProcessId;
    // Waits until both the window and the scan information are known, in 50 ms slices: the default
    // 15000 ms gives about 300 rounds. A timeout still returns true; BeginScan then catches a
    // missing window.
    const ULONGLONG until = ::GetTickCount64() + g_mon.waitMs;
    while ((!g_mon.zelvin || g_mon.scanInfo.empty()) && ::GetTickCount64() < until) {
      if (::MsgWaitForMultipleObjects(1, &g_mon.process, FALSE, 50, QS_ALLINPUT) == WAIT_OBJECT_0)
        break;  // the scanner ended by itself (another instance, no partner)
      PumpMessages();
    }
    return true;
  }

  // The title goes as 1252 bytes with a trailing NUL counted in cbData, e.g. "Demo" is 5 bytes;
  // MonitorHook drops the last byte of incoming data by the same convention.
  bool BeginScan(const std::wstring& title) {
    if (!g_mon.zelvin) {
      UnhookMainWindow();
      TheUi().Message(L"Überwachung nicht initialisiert!", L"", MsgIcon::None);
      return false;
    }
    if (g_mon.main) ::EnableWindow(g_mon.main, FALSE);
    std::string bytes = EncodeCp1252Ref(title);
    bytes.push_back('\0');
    COPYDATASTRUCT cds{};
    cds.cbData = static_cast<DWORD>(bytes.size());
    cds.lpData = bytes.data();
    ::SendMessageW(g_mon.zelvin, WM_COPYDATA, reinterpret_cast<WPARAM>(g_mon.main),
                   reinterpret_cast<LPARAM>(&cds));
    ::SendMessageW(g_mon.zelvin, WM_SCANBEGIN, reinterpret_cast<WPARAM>(g_mon.main),
                   reinterpret_cast<LPARAM>(g_mon.zelvin));
    g_mon.scanning = true;
    return true;
  }

  // One tick after WM_SCANEND.
  void Evaluate() {
    // EndMonitor comes first, so the scanner has ended and closed its files before its result is
    // read or its directories deleted.
    EndMonitor();
    const ScanInfo info = SplitScanInfo(g_mon.scanInfo);
    if (info.resultFile.empty() || !FileExists(info.resultFile)) {
      TheUi().Message(L"Es liegen keine Prüfungsergebnisse vor!", L"Nichts zu tun!",
                      MsgIcon::Exclamation);
    } else {
      // ScanStep 1 means step 1 finished: the desktop shortcut is made and the early return keeps
      // the working directories for step 2. ScanStep 0 means a missing or unreadable value; any
      // other step is evaluated.
      const int step = ScanStepOf(info.resultFile);
      if (step == 1) {
        TheUi().Message(L"Erster Durchlauf abgeschlossen!\r\n"
                        L"Bitte starten Sie nun das Installationsprogramm,\r\n"
                        L"starten einmal das installierte Programm und\r\n"
                        L"aktivieren danach den Schritt 2,\r\n"
                        L"für den ein Symbol auf dem Desktop bereitliegt!",
                        L"Schritt 1 fertig", MsgIcon::Information);
        SetStep2Shortcut(true);
        return Close();
      }
      if (step == 0) {
        TheUi().Message(L"Prüfungsergebnis ungültig!", L"Fehler!", MsgIcon::Exclamation);
      } else {
        // Hidden while EvaluateMonitorResult asks its questions.
        Show(SW_HIDE);
        EvaluateMonitorResult(info.resultFile, info.title);
      }
    }
    // Every path except a finished step 1 removes the shortcut and the working directories.
    SetStep2Shortcut(false);
    DeleteMonitorDirs();
    Close();
  }

  void AskCancel() {
    if (TheUi().Message(L"Möchten Sie die Prüfung wirklich abbrechen?", L"Abbruch?",
                        MsgIcon::Question, MsgButtons::YesNo, true) != MsgResult::Yes)
      return;
    // Directories go when the result file still shows ScanStep 1, or in step 1 when no step is
    // readable; any other state keeps them.
    const ScanInfo info = SplitScanInfo(g_mon.scanInfo);
    const int step = ScanStepOf(info.resultFile);
    EndMonitor();
    // A step 1 that never began its file leaves working directories too.
    if (step == 1 || (step1_ && step == 0)) DeleteMonitorDirs();
    Close();
  }

  std::wstring label_;
  bool step1_ = true;
  bool closed_ = false;
};

// Read once before handling, so the final call chains to the procedure that was in place when the
// message arrived. Every message, the protocol ones included, is passed on, and no exception
// leaves the callback.
LRESULT CALLBACK MonitorHook(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  const WNDPROC previous = g_mon.previous;
  try {
    if (msg == WM_GETHANDLE) {
      HWND zelvin = reinterpret_cast<HWND>(wp);
      if (FromOurScanner(zelvin) && g_mon.progress) {
        g_mon.zelvin = zelvin;
        ::SendMessageW(zelvin, WM_SENDSTATUSHANDLE,
                       reinterpret_cast<WPARAM>(g_mon.progress->Status()),
                       reinterpret_cast<LPARAM>(zelvin));
        ::SendMessageW(zelvin, WM_SENDPROGRESSHANDLE,
                       reinterpret_cast<WPARAM>(g_mon.progress->ProgressField()),
                       reinterpret_cast<LPARAM>(zelvin));
      }
    } else if (msg == WM_SCANEND) {
      const HWND from = reinterpret_cast<HWND>(wp);
      // A null sender is accepted as well as the recorded scanner window.
      if (g_mon.scanning && g_mon.progress && (!from || from == g_mon.zelvin))
        g_mon.progress->StartTimer();
    } else if (msg == WM_COPYDATA && g_mon.zelvin && reinterpret_cast<HWND>(wp) == g_mon.zelvin) {
      const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lp);
      if (cds && cds->lpData && cds->cbData > 0) {
        // cbData is checked above 0, so cbData - 1 cannot wrap; it drops the trailing NUL.
        std::string bytes(static_cast<const char*>(cds->lpData), cds->cbData - 1);
        g_mon.scanInfo = DecodeCp1252Ref(bytes);
      }
    }
  } catch (...) {
    ReportException("Überwachung");
  }
  return previous ? ::CallWindowProcW(previous, h, msg, wp, lp) : ::DefWindowProcW(h, msg, wp, lp);
}

// ---- the monitor dialog "Installations-Überwachung" ----------------------------------------

class MonitorDialog : public Dialog {
 public:
  std::wstring label;  // what StartMonitor gets, after "&Start"

 protected:
  BOOL OnInit() override {
    TakeOverMainIcon(hwnd_);
    CenterForm(hwnd_, true);
    PaintWatermark(hwnd_, IDB_WASSERZEICHEN);
    static const ControlTip kTips[] = {{IDCANCEL, L"Funktion abbrechen"},
                                       {IDOK, L"Prüfung beginnen"}};
    AddControlTips(hwnd_, kTips);
    std::wstring title, date;
    // Step 2 is offered only when the newest result file has ScanStep 1; otherwise today's date
    // shows without leading zeros, e.g. 1.2.2026 for February 1.
    step2Available_ = WaitingStep1(title, date);
    if (step2Available_) {
      pending_ = title;
      SetItemText(IDC_MON_TITLE, title);
      SetItemText(IDC_MON_DATE, date);
      SelectStep(2);
    } else {
      Enable(IDC_MON_STEP2, false);
      SetItemText(IDC_MON_TITLE, L"Installation");
      SYSTEMTIME t{};
      ::GetLocalTime(&t);
      SetItemText(IDC_MON_DATE, std::to_wstring(t.wDay) + L"." + std::to_wstring(t.wMonth) + L"." +
                                    std::to_wstring(t.wYear));
      SelectStep(1);
    }
    return TRUE;
  }
  BOOL OnCommand(int id, int code, HWND) override {
    if ((id == IDC_MON_STEP1 || id == IDC_MON_STEP2) && code == BN_CLICKED) {
      SelectStep(id == IDC_MON_STEP1 ? 1 : 2);
      return TRUE;
    }
    if (id == IDC_MON_TITLE && code == EN_SETFOCUS) {
      ::SendDlgItemMessageW(hwnd_, IDC_MON_TITLE, EM_SETSEL, 0, -1);
      return TRUE;
    }
    if (id == IDOK && code == BN_CLICKED) {
      OnStart();
      return TRUE;
    }
    if (id == IDCANCEL) {
      End(IDCANCEL);
      return TRUE;
    }
    return FALSE;
  }

 private:
  void SelectStep(int step) {
    SetChecked(IDC_MON_STEP1, step == 1);
    SetChecked(IDC_MON_STEP2, step == 2);
    // The title is editable only for step 1; step 2 shows the waiting step's title.
    Enable(IDC_MON_TITLE, step == 1);
    if (step == 2) SetItemText(IDC_MON_TITLE, pending_);
  }
  void OnStart() {
    std::wstring title = Trim(ItemText(IDC_MON_TITLE));
    // An invalid title leaves the dialog open.
    if (!title.empty() && !IsValidName(title, true)) return;
    const bool step1 = IsChecked(IDC_MON_STEP1);
    // Choosing step 1 while a step 1 waits asks first: No switches back to step 2, Yes deletes the
    // working directories and so the waiting results.
    if (step1 && step2Available_) {
      if (TheUi().Message(L"Möchten Sie die Ergebnisse der letzten Bestandsaufnahme wirklich verwerfen?",
                          L"Schritt 1 wiederholen?", MsgIcon::Question, MsgButtons::YesNo,
                          true) != MsgResult::Yes) {
        SelectStep(2);
        return;
      }
      DeleteMonitorDirs();
    }
    if (title.empty()) title = L"Installation";
    // kStep2Label is what ProgressWindow::Run compares against to pick step 2.
    label = step1 ? title : std::wstring(kStep2Label);
    End(IDOK);
  }

  std::wstring pending_;
  bool step2Available_ = false;
};

}  // namespace

void OpenMonitorDialog() {
  HWND main = MainWindow();
  if (main) ::EnableWindow(main, FALSE);
  MonitorDialog dlg;
  const INT_PTR r = dlg.DoModal(main, IDD_MONITOR);
  if (main) ::EnableWindow(main, TRUE);
  if (r == IDOK) StartMonitor(dlg.label);
}

void StartMonitor(const std::wstring& label) {
  // A second call while a progress window exists returns at once.
  if (g_mon.progress) return;  // one monitoring at a time
  g_mon.scanInfo.clear();
  ProgressWindow progress(label.empty() ? std::wstring(L"Installation") : label);
  HWND main = MainWindow();
  if (main) ::EnableWindow(main, FALSE);
  progress.DoModal(main, IDD_MONITOR_PROGRESS);
  if (main) ::EnableWindow(main, TRUE);
}

// Each part is guarded by its own state, so calling this again after it ran does nothing further.
void EndMonitor() {
  if (g_mon.main) ::EnableWindow(g_mon.main, TRUE);
  if (g_mon.zelvin) {
    g_mon.scanning = false;
    for (int i = 0; i < 2; ++i)
      ::SendMessageW(g_mon.zelvin, WM_SCANCANCEL, reinterpret_cast<WPARAM>(g_mon.main),
                     reinterpret_cast<LPARAM>(g_mon.zelvin));
    g_mon.zelvin = nullptr;
  }
  if (g_mon.process) {
    // Its files must be closed before its directories can go.
    if (::WaitForSingleObject(g_mon.process, 5000) == WAIT_TIMEOUT) ::TerminateProcess(g_mon.process, 1);
    ::CloseHandle(g_mon.process);
    g_mon.process = nullptr;
    g_mon.pid = 0;
  }
  UnhookMainWindow();
}

// Null when no monitoring is running.
HWND MonitorProgressWindow() { return g_mon.progress ? g_mon.progress->Handle() : nullptr; }
void SetScannerWaitMs(DWORD ms) { g_mon.waitMs = ms; }

}  // namespace vx
