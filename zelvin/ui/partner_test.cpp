// Zelvin.exe driven as Varnix drives it: the test is the partner (a window
// titled "Varnix" with a status and a progress field) and starts the scanner as
// its child; both steps run on a sandbox with a scripted change in between.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <functional>

#include "common/text.h"
#include "common/ui/window.h"
#include "common/win1252ref.h"
#include "tests/support/sandbox.h"
#include "tests/support/uidriver.h"
#include "zelvin/inidoc.h"
#include "zelvin/ui/protocol.h"
#include "zelvin/walk.h"

namespace vx::zelvin {
namespace {

// Pumps this thread's messages until done() or the time is up.
bool PumpUntil(const std::function<bool()>& done, DWORD ms) {
  // Waits at most 50 ms per round for input, so done() is checked again at least that often. It
  // returns false when time runs out, so with a done() that is always false it simply pumps for
  // the given time.
  const ULONGLONG end = ::GetTickCount64() + ms;
  while (!done()) {
    const ULONGLONG now = ::GetTickCount64();
    if (now >= end) return false;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(std::min<ULONGLONG>(end - now, 50)),
                                QS_ALLINPUT);
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }
  return true;
}

// The partner's side of the protocol, as Varnix's monitor speaks it.
class Partner {
 public:
  // The window is titled kClientTitle so that Zelvin's FindClient finds it. The test process is
  // Zelvin's parent, as BelongsToPartner requires.
  Partner() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &Partner::Proc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"VxZelvinPartnerTest";
    ::RegisterClassW(&wc);
    main = ::CreateWindowW(wc.lpszClassName, kClientTitle, WS_OVERLAPPEDWINDOW, 0, 0, 300, 200,
                           nullptr, nullptr, wc.hInstance, nullptr);
    ::SetWindowLongPtrW(main, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // The fields start with "Status" and "Fortschritt" so a test can see whether Zelvin wrote into
    // them.
    status = ::CreateWindowW(L"EDIT", L"Status", WS_CHILD, 0, 0, 200, 20, main, nullptr, nullptr, nullptr);
    progress = ::CreateWindowW(L"EDIT", L"Fortschritt", WS_CHILD | ES_MULTILINE, 0, 30, 200, 60, main,
                               nullptr, nullptr, nullptr);
  }
  ~Partner() { ::DestroyWindow(main); }

  // lParam names Zelvin's window, as its forMe check expects; wParam carries the handle the
  // message is about.
  void Send(UINT msg, HWND wp) const {
    ::SendMessageW(zelvin, msg, reinterpret_cast<WPARAM>(wp), reinterpret_cast<LPARAM>(zelvin));
  }
  void SendTitle(const std::wstring& title) const {
    std::string bytes = EncodeCp1252Ref(title);
    // Terminated with a zero byte, as Zelvin's own WM_COPYDATA is.
    bytes.push_back('\0');
    COPYDATASTRUCT cds{0, static_cast<DWORD>(bytes.size()), bytes.data()};
    ::SendMessageW(zelvin, WM_COPYDATA, reinterpret_cast<WPARAM>(main), reinterpret_cast<LPARAM>(&cds));
  }
  std::wstring Text(HWND h) const { return Window(h).Text(); }

  HWND main = nullptr, status = nullptr, progress = nullptr;
  HWND zelvin = nullptr;
  std::wstring scanInfo;
  int scanEnds = 0;

 private:
  static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<Partner*>(::GetWindowLongPtrW(h, GWLP_USERDATA));
    // During WM_GETHANDLE, the field handles are sent back before the call returns, so Zelvin
    // takes them while it is still inside FindClient.
    if (self && msg == WM_GETHANDLE) {
      self->zelvin = reinterpret_cast<HWND>(wp);
      self->Send(WM_SENDSTATUSHANDLE, self->status);
      self->Send(WM_SENDPROGRESSHANDLE, self->progress);
    } else if (self && msg == WM_SCANEND) {
      ++self->scanEnds;
    } else if (self && msg == WM_COPYDATA && reinterpret_cast<HWND>(wp) == self->zelvin) {
      const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lp);
      std::string_view bytes(static_cast<const char*>(cds->lpData), cds->cbData);
      // The last byte, Zelvin's terminating zero, is dropped.
      self->scanInfo = DecodeCp1252Ref(bytes.substr(0, bytes.size() - 1));
      return TRUE;
    }
    return ::DefWindowProcW(h, msg, wp, lp);
  }
};

// Counter that makes each fixture's registry key name unique within the process.
std::atomic<int> g_keys{0};

std::string Ansi(const std::wstring& s) { return EncodeCp1252Ref(s); }

class ZelvinProgram : public ::testing::Test {
 protected:
  // Builds the sandbox: a copy of the program, a drive directory with one subdirectory, an INI
  // file with one entry, an empty registry key, and an options file that selects only these.
  void SetUp() override {
    test::MakeDirs(prog);
    test::MakeDirs(drive + L"alt");
    ASSERT_TRUE(::CopyFileW((test::ThisExeDir() + L"\\Zelvin.exe").c_str(), exe.c_str(), FALSE));
    test::WriteFileBytes(ini, "[abschnitt]\r\nalt=1\r\n");
    HKEY k;
    ::RegCreateKeyExW(HKEY_CURRENT_USER, keySub.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                      nullptr);
    ::RegCloseKey(k);
    test::WriteFileBytes(prog + L"\\Zelvin.ini",
                         "[Dir]\r\nScanDir=Scans\r\nDriveDir=Drive\r\nCopyDir=Copy\r\nSaveDir=Save\r\n"
                         "[ScanOptions]\r\nDrivesScanMode=SelectDrives\r\n[SelectedDrives]\r\n0=" +
                             Ansi(drive) + "\r\n[INI-Files]\r\n0=" + Ansi(ini) +
                             "\r\n[Registry]\r\nScanKey1=" + Ansi(KeyPath()) + "\r\n");
  }
  void TearDown() override { ::RegDeleteTreeW(HKEY_CURRENT_USER, keySub.c_str()); }
  std::wstring KeyPath() const { return L"HKEY_CURRENT_USER\\" + keySub; }

  // One step as Varnix runs it; returns the scan information Zelvin sent at its start.
  std::wstring RunStep(const std::wstring& title) {
    Partner partner;
    // The first argument is "Varnix", so Zelvin starts in normal mode.
    test::Program p(exe, L"Varnix ");
    // Waits until Zelvin has announced itself and sent its scan information.
    EXPECT_TRUE(PumpUntil([&] { return partner.zelvin && !partner.scanInfo.empty(); }, 20000));
    const std::wstring first = partner.scanInfo;
    EXPECT_EQ(partner.Text(partner.status), kStatusGreeting);
    EXPECT_EQ(partner.Text(partner.progress), kProgressGreeting);
    // Handles that do not match are ignored: a begin naming another window, a
    // status field of another process.
    partner.Send(WM_SCANBEGIN, partner.status);
    // The desktop window belongs to another process, so this status handle is refused. The
    // WM_SCANBEGIN before it names the status field in wParam, not the partner window, and is
    // ignored too.
    partner.Send(WM_SENDSTATUSHANDLE, ::GetDesktopWindow());
    PumpUntil([] { return false; }, 1500);
    // Neither message started a scan.
    EXPECT_EQ(partner.scanEnds, 0);
    partner.SendTitle(title);
    partner.Send(WM_SCANBEGIN, partner.main);
    // Four WM_SCANEND messages: one from FinishScan, two from WM_CLOSE, one from WM_DESTROY.
    EXPECT_TRUE(PumpUntil([&] { return partner.scanEnds >= 4; }, 120000));
    EXPECT_EQ(p.Wait(), 0);
    EXPECT_EQ(partner.scanEnds, 4);
    EXPECT_EQ(partner.Text(partner.status), L"Die Ermittlung der Daten ist abgeschlossen");
    EXPECT_EQ(partner.Text(partner.progress), L"");
    lastInfo = partner.scanInfo;
    return first;
  }

  test::TempDir dir;
  std::wstring prog = dir / L"prog", exe = prog + L"\\Zelvin.exe";
  std::wstring drive = dir / L"D\\", ini = dir / L"test.ini";
  std::wstring keySub = L"Software\\ZelvinTest\\e2e" + std::to_wstring(::GetCurrentProcessId()) +
                        L"_" + std::to_wstring(++g_keys);
  std::wstring lastInfo;
};

TEST_F(ZelvinProgram, BothStepsDrivenByThePartnerGiveTheExpectedResultFile) {
  const std::wstring mrb = prog + L"\\Scans\\1.mrb";
  // The first step starts with placeholder information and ends having sent title, date and result
  // file path. Its 1.mrb records step 1.
  EXPECT_EQ(RunStep(L"Testinstallation"), L"unbekannt;unbekannt;");
  const IniDoc step1 = IniDoc::Parse(test::ReadFileBytes(mrb));
  const std::wstring date = step1.Get(L"Application", L"Date", L"");
  EXPECT_EQ(lastInfo, L"Testinstallation;" + date + L";" + mrb);
  EXPECT_EQ(step1.Get(L"Application", L"ScanStep", L""), L"1");

  // The "installation": a directory with a file, a line, a registry value.
  test::MakeDirs(drive + L"neu");
  test::WriteFileBytes(drive + L"neu\\datei.txt", "x");
  test::WriteFileBytes(ini, "[abschnitt]\r\nalt=1\r\nneu=1\r\n");
  const wchar_t one[] = L"1";
  ::RegSetKeyValueW(HKEY_CURRENT_USER, keySub.c_str(), L"Neu", REG_SZ, one, sizeof one);

  // The second step starts with the information left by the first and writes its differences into
  // the same 1.mrb.
  EXPECT_EQ(RunStep(L"egal"), L"Testinstallation;" + date + L";" + mrb);
  const std::string d = Ansi(LowerPath(drive));
  // The expected file holds the copied options, then one entry per change: the new directory and
  // its file, the new INI line and the new registry value.
  const std::string expected =
      "[Application]\r\nTitle=Testinstallation\r\nDate=" + Ansi(date) + "\r\nScanStep=2\r\n"
      "[ScanOptions]\r\nDrivesScanMode=SelectDrives\r\n[SelectedDrives]\r\n0=" + Ansi(drive) + "\r\n"
      "[INI-Files]\r\n0=" + Ansi(ini) + "\r\n[Registry]\r\nScanKey1=" + Ansi(KeyPath()) + "\r\n"
      "[NewDirectory]\r\n0=" + d + "neu\\\r\n[" + d + "neu\\]\r\n0=datei.txt\r\n"
      "[New\\" + Ansi(ini) + "]\r\n3_MRB_abschnitt=neu=1\r\n"
      "\r\n[RegVal]\r\n2[" + Ansi(KeyPath()) + "]\"Neu\"=\"1\"\r\n";
  EXPECT_EQ(test::ReadFileBytes(mrb), expected);
}

// A window titled "Varnix" that does not belong to the process which started the
// scanner is not its partner: Zelvin started through another program stays
// silent towards it and waits, invisible, until it is closed.
TEST_F(ZelvinProgram, AWindowOfAnotherProcessIsNotThePartner) {
  Partner partner;
  // cmd.exe starts Zelvin and waits for it. So Zelvin's parent is cmd, not this process, and the
  // "Varnix" window here fails BelongsToPartner.
  test::Program starter(L"C:\\windows\\system32\\cmd.exe",
                        L"/c start \"\" /wait \"" + exe + L"\" Varnix");
  HWND zelvin = nullptr;
  PumpUntil([&] {
    ::EnumWindows([](HWND h, LPARAM lp) -> BOOL {
      wchar_t t[16] = L"";
      ::GetWindowTextW(h, t, 16);
      DWORD pid = 0;
      ::GetWindowThreadProcessId(h, &pid);
      if (std::wstring(t) == L"Zelvin" && pid != ::GetCurrentProcessId()) {
        *reinterpret_cast<HWND*>(lp) = h;
        return FALSE;
      }
      return TRUE;
    }, reinterpret_cast<LPARAM>(&zelvin));
    return zelvin != nullptr;
  }, 20000);
  ASSERT_NE(zelvin, nullptr);
  PumpUntil([] { return false; }, 2500);
  EXPECT_EQ(partner.zelvin, nullptr);
  EXPECT_TRUE(partner.scanInfo.empty());
  // The status field keeps its initial text, because no handle was taken.
  EXPECT_EQ(partner.Text(partner.status), L"Status");
  // Even told its handle, it takes no orders from this window.
  partner.zelvin = zelvin;
  partner.SendTitle(L"fremd");
  partner.Send(WM_SCANBEGIN, partner.main);
  PumpUntil([] { return false; }, 2500);
  EXPECT_EQ(partner.scanEnds, 0);
  // No scan ran, so no result file exists.
  EXPECT_EQ(::GetFileAttributesW((prog + L"\\Scans\\1.mrb").c_str()), INVALID_FILE_ATTRIBUTES);
  ::PostMessageW(zelvin, WM_CLOSE, 0, 0);
  // The start command returns once Zelvin has closed.
  EXPECT_EQ(starter.Wait(), 0);
}

TEST_F(ZelvinProgram, CommandLineWithoutPartnerArgumentAndOptions) {
  // No argument at all, and a first argument other than the client title, both end in the refusal
  // box.
  for (const wchar_t* args : {L"", L"Irgendwas"}) {
    test::Program p(exe, args);
    HWND box = test::WaitForWindow(p.Pid(), L"", L"#32770");
    ASSERT_NE(box, nullptr) << WideToUtf8(args);
    EXPECT_EQ(test::MessageBoxText(box), kOnlyWithVarnix);
    test::PressButton(box, IDOK);
    EXPECT_EQ(p.Wait(), 0);
  }
  // "Optionen" comes before the first argument's test; cancelling still records
  // the drives.
  test::Program p(exe, L"x optionen");
  // "optionen" in second place opens the dialog, matched without case, though "x" is not the
  // client title.
  HWND dlg = test::WaitForWindow(p.Pid(), L"Zelvin:Einstellungen");
  ASSERT_NE(dlg, nullptr);
  test::PressButton(dlg, IDCANCEL);
  EXPECT_EQ(p.Wait(), 0);
  // Even after Cancel, the options file holds the drive survey and still keeps the registry key.
  EXPECT_NE(test::ReadFileBytes(prog + L"\\Zelvin.ini").find("[availableDrives]\r\n0=C:\\"),
            std::string::npos);
  EXPECT_NE(test::ReadFileBytes(prog + L"\\Zelvin.ini").find("ScanKey1="), std::string::npos);
}

TEST_F(ZelvinProgram, DebugModeShowsTheWindowAndClosingEndsIt) {
  // Arguments are matched without case, so this starts debug mode.
  test::Program p(exe, L"varnix debuginformationen");
  HWND main = test::WaitForWindow(p.Pid(), L"Zelvin");
  ASSERT_NE(main, nullptr);
  RECT r{};
  ::GetWindowRect(main, &r);
  // The size set by OnInit in debug mode.
  EXPECT_EQ(r.right - r.left, 340);
  EXPECT_EQ(r.bottom - r.top, 300);
  ::PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(p.Wait(), 0);
}

TEST_F(ZelvinProgram, ASecondStartEndsAtOnceAndLeavesTheFirstRunning) {
  test::Program first(exe, L"Varnix");
  // The first start holds the mutex, so the second exits with 0 at once. The first, having no
  // partner, keeps waiting.
  test::Program second(exe, L"Varnix");
  EXPECT_EQ(second.Wait(), 0);
  EXPECT_EQ(first.Wait(500), -1);
}

}  // namespace
}  // namespace vx::zelvin
