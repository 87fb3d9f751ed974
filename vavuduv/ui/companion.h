#pragma once
// Vavuduv's hidden main window: the tray icon, its menu, the commands, the
// appointment check and the windows it opens.
//
// Tray protocol: one icon (id 1) whose callback message is the window message
// registered as "VavuduvVarnix"; its lParam is the mouse message. Without
// "=LeftMenu" a released left button (WM_LBUTTONUP) runs the standard action and
// a pressed right button (WM_RBUTTONDOWN) opens the menu; with it the other way
// round. Chosen user entries run from a 10 ms one-shot timer, after the menu
// has closed. A second timer checks the appointments every second.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vavuduv/menudef.h"
#include "vavuduv/seams.h"
#include "vavuduv/wecker.h"

namespace vv {

class TerminDialog;
class SetupDialog;

struct CompanionEnv {
  std::wstring programDir;  // no trailing "\"; Vavuduv.DEF, Wecker.DEF, Varnix.Exe live here
  std::wstring desktopDir;  // the user's desktop folder
  bool isNT = false;
  Clock* clock = nullptr;
  SystemRequests* system = nullptr;
  Prompter* prompter = nullptr;
};

// Menu command ids.
enum : UINT {
  kCmdStartVarnix = 1,
  kCmdInstall = 2,
  kCmdAbout = 3,
  kCmdSetup = 4,
  kCmdEnd = 5,
  kCmdUserBase = 100,      // + entry index
  kCmdDesktopBase = 10000  // + desktop entry index
};

inline constexpr wchar_t kCompanionClass[] = L"VavuduvVarnixWnd";
inline constexpr int kMaxDesktopEntries = 101;

// One owner-drawn menu item (with "=ZeigeIcons").
struct DrawnItem {
  std::wstring caption;
  HICON icon = nullptr;
  bool ownsIcon = false;
};

class Companion {
 public:
  explicit Companion(CompanionEnv env);
  ~Companion();
  Companion(const Companion&) = delete;
  Companion& operator=(const Companion&) = delete;

  // Creates the hidden window, reads the definition, adds the tray icon, loads
  // the appointments and starts the check. False when the window cannot be made.
  bool Create();
  HWND Handle() const { return hwnd_; }

  // Reads Vavuduv.DEF again and re-adds the tray icon (after the settings were saved).
  void Reload();
  void DoExecute(const std::wstring& command, int index);
  void DoShellExec(const std::wstring& file);
  void OpenManager(bool newAppointment);
  void OpenSetup(bool modal);
  void End();

  const MenuDefinition& Definition() const { return def_; }
  std::vector<Appointment>& Appointments() { return appointments_; }
  const CompanionEnv& Env() const { return env_; }
  UINT CallbackMessage() const { return callbackMsg_; }
  const std::wstring& TrayTip() const { return tip_; }
  HWND ManagerWindow() const;
  HWND SetupWindow() const;
  std::wstring MenuFile() const { return env_.programDir + L"\\" + kMenuFileName; }
  std::wstring AppointmentFile() const { return env_.programDir + L"\\" + kAppointmentFileName; }
  // The names of the desktop submenu, in menu order (after the last opening).
  const std::vector<std::wstring>& DesktopNames() const { return desktopNames_; }

  // Called with the popup menu when it is about to show (tests read it there).
  std::function<void(HMENU)> onMenuOpen;
  // Called when the program ends (#ENDE, the fixed entry, a confirmed shutdown);
  // the program posts WM_QUIT here.
  std::function<void()> onEnded;

 private:
  static LRESULT CALLBACK WndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT Proc(UINT msg, WPARAM wp, LPARAM lp);
  void ReadDefinition();
  void AddTrayIcon();
  void DeleteTrayIcon();
  void OnTrayMouse(UINT mouseMsg);
  void StandardAction();
  void ShowMenu();
  HMENU BuildMenu();
  void FillDeskMenu(HMENU sub);
  void AppendItem(HMENU menu, UINT flags, UINT id, const std::wstring& caption, HICON icon,
                  bool ownsIcon);
  void OnCommand(UINT id);
  void OnTimer(UINT_PTR id);
  void CheckAppointments();
  void ShowAbout();
  void ShowFailure(const std::wstring& command, DWORD error);
  void RunShutdownCommands();
  void ClearDrawnItems();
  LRESULT OnMeasureItem(MEASUREITEMSTRUCT* mi);
  LRESULT OnDrawItem(DRAWITEMSTRUCT* di);

  CompanionEnv env_;
  HWND hwnd_ = nullptr;
  UINT callbackMsg_ = 0;
  UINT taskbarCreatedMsg_ = 0;
  bool trayAdded_ = false;
  std::wstring tip_;
  MenuDefinition def_;
  std::vector<Appointment> appointments_;
  std::vector<std::wstring> desktopNames_;
  std::vector<std::unique_ptr<DrawnItem>> drawn_;
  std::vector<HICON> entryIcons_;  // per user entry, nullptr = none (owned)
  int pending_ = -1;               // the user entry whose command waits for the timer
  bool unloading_ = false;
  std::unique_ptr<TerminDialog> manager_;
  std::unique_ptr<SetupDialog> setup_;
};

}  // namespace vv
