// Vavuduv.exe entry point: one instance per session, the hidden main window
// with its tray icon, and the message loop (which also serves the modeless
// dialogs' keyboard).
#include <windows.h>
#include <commctrl.h>
#include <ole2.h>
#include <shlobj.h>

#include "common/unique.h"
#include "vavuduv/ui/companion.h"
#include "vavuduv/ui/platform.h"

namespace {

std::wstring ProgramDir() {
  wchar_t buf[MAX_PATH];
  DWORD n = ::GetModuleFileNameW(nullptr, buf, MAX_PATH);
  std::wstring p(buf, n);
  return p.substr(0, p.find_last_of(L'\\'));
}

std::wstring DesktopDir() {
  wchar_t buf[MAX_PATH] = L"";
  ::SHGetSpecialFolderPathW(nullptr, buf, CSIDL_DESKTOPDIRECTORY, FALSE);
  return buf;
}

bool IsDialog(HWND h) {
  wchar_t cls[16] = L"";
  return h && ::GetClassNameW(h, cls, 16) && lstrcmpW(cls, L"#32770") == 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // A second start makes no second icon: it ends at once.
  vx::UniqueHandle mutex(::CreateMutexW(nullptr, FALSE, L"VavuduvVarnix"));
  if (mutex && ::GetLastError() == ERROR_ALREADY_EXISTS) return 0;
  if (::FindWindowW(vv::kCompanionClass, nullptr)) return 0;

  ::OleInitialize(nullptr);
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_LISTVIEW_CLASSES | ICC_TAB_CLASSES | ICC_WIN95_CLASSES};
  ::InitCommonControlsEx(&icc);

  OSVERSIONINFOW v{};
  v.dwOSVersionInfoSize = sizeof v;
  ::GetVersionExW(&v);

  vv::LocalClock clock;
  vv::RealSystem system;
  vv::BoxPrompter prompter;
  vv::Companion companion(
      {ProgramDir(), DesktopDir(), v.dwPlatformId == VER_PLATFORM_WIN32_NT, &clock, &system, &prompter});
  companion.onEnded = [] { ::PostQuitMessage(0); };
  if (!companion.Create()) return 1;
  prompter.SetOwner(companion.Handle());

  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    HWND top = msg.hwnd ? ::GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
    if (IsDialog(top) && ::IsDialogMessageW(top, &msg)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  ::OleUninitialize();
  return static_cast<int>(msg.wParam);
}
