/*
 * Runs the hidden scanner window that the partner program drives. OnInit looks for the partner's
 * window, announces itself with WM_GETHANDLE and sends the scan information. The partner answers
 * with the handles of its status and progress fields, sends the title by WM_COPYDATA and asks for
 * the scan with WM_SCANBEGIN. A one-second timer turns that request into BtnWeiterClick, which
 * runs the scan through FinishScan and closes the window. During the scan, the Scanner calls back
 * through the ScanHost methods to write texts into the partner's fields and let messages through.
 */
#include "zelvin/ui/mainwnd.h"

#include <string>

#include "common/filebytes.h"
#include "common/win1252.h"
#include "common/win1252ref.h"
#include "zelvin/ui/optionsdlg.h"
#include "zelvin/ui/protocol.h"
#include "zelvin/ui/resource.h"

namespace vx::zelvin {
namespace {

// Id of the one-second timer set in OnInit; it polls scanRequested_.
constexpr UINT_PTR kTimer1 = 1;
// Window work during a scan is paced: messages are let through at most every
// 30 ms and the progress field changes at most every 50 ms (a text into the
// partner's field is a call into another process).
constexpr ULONGLONG kPumpMs = 30;
constexpr ULONGLONG kProgressMs = 50;

// Unused slots hold 0, which ShowPage skips.
struct PageControls { MainWindow::Page page; int ids[3]; };
constexpr PageControls kPages[] = {
    {MainWindow::Page::Title, {IDC_PAGE00_HEAD, IDC_TITLE_LABEL, IDC_TITLE}},
    {MainWindow::Page::Options, {IDC_PAGE04_HEAD, IDC_OPTIONS_TEXT, 0}},
    {MainWindow::Page::Result, {IDC_PAGE07_HEAD, IDC_RESULT_TEXT, 0}},
};

void Box(const wchar_t* text) { ::MessageBoxW(nullptr, text, L"", MB_OK | MB_SETFOREGROUND); }

}  // namespace

MainWindow::MainWindow(ZelvinPaths paths, bool debug, DWORD parentPid)
    : scanner_(std::move(paths), *this), debug_(debug), parentPid_(parentPid) {}

HWND MainWindow::CreateHidden() { return Create(nullptr, IDD_ZELVIN_MAIN); }

// The zero size keeps the dialog out of sight; only debug mode gives it a size (340 by 300) and
// shows it. Step 1 starts at the title page. Any other step loads the current result file and
// shows the result page, whose Weiter later runs the check after the scan.
BOOL MainWindow::OnInit() {
  ::SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE);
  FindClient();
  scanRequested_ = false;
  ::SetTimer(hwnd_, kTimer1, 1000, nullptr);
  SetText(L"Zelvin");
  scanner_.DetermineStep();
  LoadFileInto(IDC_OPTIONS_TEXT, scanner_.Paths().OptionsFile);
  if (scanner_.Step() == 1) {
    ShowPage(Page::Title);
  } else {
    scanner_.DetermineStep();
    LoadFileInto(IDC_RESULT_TEXT, scanner_.CurrentResultFile());
    ShowPage(Page::Result);
  }
  if (debug_) {
    ::SetWindowPos(hwnd_, nullptr, 0, 0, 340, 300, SWP_NOZORDER | SWP_NOMOVE);
    Show(SW_SHOW);
  }
  return TRUE;
}

void MainWindow::FindClient() {
  try {
    // The partner is the window titled exactly "Varnix" of the process that
    // started us; a window of another process with that title is not asked.
    struct Search { MainWindow* self; HWND found; } s{this, nullptr};
    ::EnumWindows(
        [](HWND h, LPARAM lp) -> BOOL {
          auto* s = reinterpret_cast<Search*>(lp);
          wchar_t buf[16] = L"";
          const int n = ::GetWindowTextW(h, buf, 16);
          // GetWindowTextW keeps at most 15 characters here, and the whole text must equal
          // kClientTitle.
          if (n > 0 && std::wstring(buf, n) == kClientTitle && s->self->BelongsToPartner(h)) {
            s->found = h;
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&s));
    if (!s.found) return;
    ::SendMessageW(s.found, WM_GETHANDLE, reinterpret_cast<WPARAM>(hwnd_),
                   reinterpret_cast<LPARAM>(s.found));
    // The partner may answer WM_GETHANDLE within that call by sending its field handles. TakeField
    // checks only the process, not client_, so those handles are taken although client_ is set
    // only here.
    client_ = s.found;
    scanner_.DetermineStep();
    SendScanInfo();
  } catch (...) {
    Box(L"Fehler beim Suchen von Clientfenster");
  }
}

bool MainWindow::BelongsToPartner(HWND h) const {
  // A parent id of 0 matches no window, so without a known parent no partner is ever found.
  if (!h || !parentPid_ || !::IsWindow(h)) return false;
  DWORD pid = 0;
  ::GetWindowThreadProcessId(h, &pid);
  return pid == parentPid_;
}

void MainWindow::SendScanInfo() {
  if (!client_) return;
  std::string bytes = EncodeCp1252Ref(scanner_.ScanInfo());
  // Cut to 255 bytes plus the terminating zero, so the partner receives at most 256 bytes.
  if (bytes.size() > 255) bytes.resize(255);
  bytes.push_back('\0');
  COPYDATASTRUCT cds{};
  cds.cbData = static_cast<DWORD>(bytes.size());
  cds.lpData = bytes.data();
  ::SendMessageW(client_, WM_COPYDATA, reinterpret_cast<WPARAM>(hwnd_),
                 reinterpret_cast<LPARAM>(&cds));
}

void MainWindow::SendScanEnd(bool withHandles) {
  // Without a partner nothing is sent. With handles, wParam and lParam name this window and the
  // partner; FinishScan sends zeros instead.
  if (!client_) return;
  ::SendMessageW(client_, WM_SCANEND, withHandles ? reinterpret_cast<WPARAM>(hwnd_) : 0,
                 withHandles ? reinterpret_cast<LPARAM>(client_) : 0);
}

void MainWindow::ShowPage(Page p) {
  page_ = p;
  for (const auto& pc : kPages)
    for (int id : pc.ids)
      if (id) ::ShowWindow(Item(id), pc.page == p ? SW_SHOW : SW_HIDE);
}

void MainWindow::LoadFileInto(int id, const std::wstring& path) {
  auto bytes = ReadBytes(path);
  SetItemText(id, bytes ? DecodeCp1252Ref(*bytes) : std::wstring());
}

BOOL MainWindow::OnCommand(int id, int code, HWND) {
  // Only button clicks are handled; other notifications fall through to the default handling.
  if (code != BN_CLICKED) return FALSE;
  switch (id) {
    case IDC_WEITER:
      BtnWeiterClick();
      return TRUE;
    case IDCANCEL:
      Close();
      return TRUE;
    case IDC_OPTIONEN:
      ShowOptionsDialog(hwnd_, scanner_.Paths());
      LoadFileInto(IDC_OPTIONS_TEXT, scanner_.Paths().OptionsFile);
      return TRUE;
  }
  return FALSE;
}

void MainWindow::BtnWeiterClick() {
  // From the title page, one click stores the title, switches to the options page and then falls
  // into the options branch, so the scan runs at once. An empty title keeps the page and either
  // asks again or, on cancel, closes.
  if (page_ == Page::Title) {
    const std::wstring t = ItemText(IDC_TITLE);
    if (t.empty()) {
      const int r = ::MessageBoxW(
          hwnd_,
          L"Die Eingabe ist zwingend erforderlich. Wenn sie die Installationsüberwachung "
          L"durchführen wollen, geben Sie einen Titel ein. Wenn Sie die Installationshilfe "
          L"abbrechen wollen, klicken Sie auf \"Abbrechen\".",
          L"Eingabe fehlt", MB_ICONINFORMATION | MB_OKCANCEL | MB_SETFOREGROUND);
      if (r == IDCANCEL)
        Close();
      else
        ::SetFocus(Item(IDC_TITLE));
      return;
    }
    title_ = t;
    ShowPage(Page::Options);
  }
  if (page_ == Page::Options)
    FinishScan(false);
  else if (page_ == Page::Result)
    FinishScan(true);
}

void MainWindow::FinishScan(bool check) {
  try {
    scanner_.StartScan(title_);
  } catch (...) {
    // The partner waits for the end of the scan: it hears of it also now.
    ReportException("Zelvin");
    // A failed scan is still reported: check is cleared so no result listing runs, and WM_SCANEND,
    // the final status and the cleared progress field follow anyway before the window closes.
    check = false;
  }
  SendScanEnd(false);
  Status(L"Die Ermittlung der Daten ist abgeschlossen");
  if (progress_) ::SetWindowTextW(progress_, L"");
  // Listing happens only for a scan started from the result page.
  if (check) scanner_.ListResult();
  Close();
}

void MainWindow::Close() {
  if (hwnd_) ::SendMessageW(hwnd_, WM_CLOSE, 0, 0);
}

void MainWindow::OnCopyData(WPARAM wp, const COPYDATASTRUCT* cds) {
  // Data is taken only from the known partner, named in wParam. The text stops at the first zero
  // byte, or at cbData when there is none.
  if (!client_ || reinterpret_cast<HWND>(wp) != client_ || !cds || !cds->lpData) return;
  std::string_view bytes(static_cast<const char*>(cds->lpData), cds->cbData);
  bytes = bytes.substr(0, bytes.find('\0'));
  SetItemText(IDC_TITLE, DecodeCp1252Ref(bytes));
}

INT_PTR MainWindow::OnMessage(UINT msg, WPARAM wp, LPARAM lp, bool& handled) {
  // The partner passes this window's handle in lParam and its own or a field handle in wParam.
  // Messages naming another window in lParam are ignored.
  const bool forMe = reinterpret_cast<HWND>(lp) == hwnd_;
  const bool fromClient = client_ && reinterpret_cast<HWND>(wp) == client_;
  const wchar_t* failure = nullptr;
  try {
    switch (msg) {
      case WM_SENDSTATUSHANDLE:
        failure = L"Fehler beim Empfangen der Botschaft WM_SENDSTATUSHANDLE";
        if (forMe) TakeField(status_, wp, kStatusGreeting);
        break;
      case WM_SENDPROGRESSHANDLE:
        failure = L"Fehler beim Empfangen der Botschaft WM_SENDPROGRESSHANDLE";
        if (forMe) TakeField(progress_, wp, kProgressGreeting);
        break;
      case WM_SCANBEGIN:
        failure = L"Fehler beim empfangen der Botschaft WM_SCANBEGIN";
        // The scan is not run inside the partner's SendMessage. Only the flag is set, and the next
        // timer tick, at most a second later, starts it.
        if (forMe && fromClient) scanRequested_ = true;
        break;
      case WM_SCANCANCEL:
        failure = L"Fehler beim Empfangen der Botschaft WM_SCANCANCEL";
        // Ends the process at once, without any WM_SCANEND.
        if (forMe && fromClient) ::ExitProcess(0);
        break;
      case WM_COPYDATA:
        failure = L"Fehler beim Empfangen der Botschaft WM_COPYDATA";
        OnCopyData(wp, reinterpret_cast<const COPYDATASTRUCT*>(lp));
        handled = true;
        return TRUE;
      case WM_TIMER:
        // The timer is killed before the click, so the scan starts only once.
        if (wp == kTimer1 && scanRequested_) {
          ::KillTimer(hwnd_, kTimer1);
          BtnWeiterClick();
        }
        handled = true;
        return 0;
      case WM_CLOSE:
        // Closing is never refused; the partner hears of it as the window is
        // asked to close, closes and goes away.
        SendScanEnd(true);
        // Together with the one from FinishScan and the one from WM_DESTROY, the partner hears
        // WM_SCANEND four times in a normal run.
        SendScanEnd(true);
        ::DestroyWindow(hwnd_);
        handled = true;
        return 0;
      case WM_DESTROY:
        SendScanEnd(true);
        ::PostQuitMessage(0);
        // With hwnd_ cleared, a later Close sends nothing.
        hwnd_ = nullptr;
        handled = true;
        return 0;
    }
  } catch (...) {
    // The failure text is shown only when handling threw.
    if (failure) Box(failure);
  }
  handled = false;
  return 0;
}

// A text field of the partner's window: taken only when it belongs to the
// partner's process, so that nobody can make the scanner write elsewhere.
void MainWindow::TakeField(HWND& field, WPARAM wp, const wchar_t* greeting) {
  HWND h = reinterpret_cast<HWND>(wp);
  if (!h || !BelongsToPartner(h)) return;
  field = h;
  ::SetWindowTextW(field, greeting);
}

void MainWindow::Status(const std::wstring& text) {
  if (status_) ::SetWindowTextW(status_, text.c_str());
  // A status change always pumps and restarts the 30 ms pump interval.
  PumpMessages();
  lastPump_ = ::GetTickCount64();
}

void MainWindow::Progress(const std::wstring& text) {
  const ULONGLONG now = ::GetTickCount64();
  // Example: calls at 0, 30 and 60 ms write the texts of 0 and 60 ms; the text of 30 ms is
  // dropped.
  if (!progress_ || now - lastProgress_ < kProgressMs) return;
  lastProgress_ = now;
  ::SetWindowTextW(progress_, text.c_str());
}

void MainWindow::Pump() {
  const ULONGLONG now = ::GetTickCount64();
  // The scan calls Pump often; messages get through at most once every 30 ms.
  if (now - lastPump_ < kPumpMs) return;
  lastPump_ = now;
  PumpMessages();
}

void MainWindow::Message(const std::wstring& text, const std::wstring& title, bool info) {
  ::MessageBoxW(nullptr, text.c_str(), title.c_str(),
                MB_OK | MB_SETFOREGROUND | (info ? MB_ICONINFORMATION : 0));
}

void MainWindow::ScanInfoChanged() { SendScanInfo(); }

void MainWindow::SetBusy(bool busy) {
  ::SetCursor(::LoadCursorW(nullptr, busy ? IDC_WAIT : IDC_ARROW));
}

}  // namespace vx::zelvin
