#pragma once
// The common start of the application functions (delete, move, archive,
// monitored installation): StartAppFunction settles the target, asks for the
// scan settings and runs the application scan, the registry search and the
// association search before the result window opens.
//
// What it calls goes through g_appFunctionHooks: the target check, the scans
// and the association search are set to the real functions from the start
// (tests put recorders in their place); the selection window and the main
// window's switch are windows above this layer and are installed at start-up
// (varnix/app/ui/app.cpp). The installation monitor is a later module: while
// its member is unset StartAppFunction says that it is not available yet.
//
// Every way in refuses bare drives, the Windows, system, Start-menu and desktop
// folders and the program's own directory: the selection window through the
// full target check, the command line (/D, also from the Explorer verb) and
// scripts through IsProtectedTarget before anything is scanned.
#include <string>

#include "varnix/apps/selection.h"

namespace vx {

inline constexpr int kAppDelete = 0;
inline constexpr int kAppMove = 1;
inline constexpr int kAppArchive = 2;
inline constexpr int kAppInstall = 3;

struct AppFunctionHooks {
  // Opens the selection window modally with that caption; the check box
  // "&Nur diese Datei löschen!" is offered only when offerOnlyThisFile is set.
  // Unset (no window): nothing is chosen.
  AppChoice (*selectApplication)(const std::wstring& caption, bool offerOnlyThisFile) = nullptr;
  // False when the path is one that must not be worked on (the function then
  // stops; the check reports the reason itself).
  bool (*checkApplicationTarget)(const std::wstring& path);
  // True when a target given directly must be refused (reported by the check).
  bool (*isProtectedTarget)(const std::wstring& path);
  // Fills the result list for TargetPath; leaves CancelRequested set when stopped.
  void (*scanApplication)();
  // Adds the registry values naming the path; leaves CancelRequested set when stopped.
  void (*searchRegistryFor)(const std::wstring& path, int mode);
  // Adds the file-type associations of the application's programs.
  void (*addAssociationEntries)();
  // Opens the installation monitor's window, owned by the main window.
  void (*openInstallMonitor)() = nullptr;
  // Disables (and redraws) or enables the main window; the main window
  // registers it when it is created.
  void (*enableMainWindow)(bool enabled) = nullptr;
};
extern AppFunctionHooks g_appFunctionHooks;

// The German name under which the unset monitor is reported.
inline constexpr wchar_t kNameInstallMonitor[] = L"Installationsüberwachung";

// function: kAppDelete .. kAppInstall. withoutAsking: the target is TargetPath
// as it stands (command line /D, script commands): the selection window and
// the full target check are skipped, the protected folders are still refused.
void StartAppFunction(int function, bool withoutAsking);

// The caption of the selection window: "Bitte die zu " + title + "de Anwendung
// auswählen!".
std::wstring SelectionCaption(const std::wstring& functionTitle);

}  // namespace vx
