#pragma once
// The common start of the application functions (delete, move, archive,
// monitored installation): StartAppFunction settles the target, asks for the
// scan settings and runs the application scan, the registry search and the
// association search before the result window opens.
//
// The parts it calls that live in later modules (the application selection
// window, the target check, the scans, the installation monitor) are reached
// through g_appFunctionHooks. A module registers its member when it is linked
// in; while a member is unset StartAppFunction tells the user that the function
// is not available yet at that point and stops there.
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
  AppChoice (*selectApplication)(const std::wstring& caption, bool offerOnlyThisFile) = nullptr;
  // False when the path is one that must not be worked on (the function then
  // stops; the check reports the reason itself).
  bool (*checkApplicationTarget)(const std::wstring& path) = nullptr;
  // Fills the result list for TargetPath; leaves CancelRequested set when stopped.
  void (*scanApplication)() = nullptr;
  // Adds the registry values naming the path; leaves CancelRequested set when stopped.
  void (*searchRegistryFor)(const std::wstring& path, int mode) = nullptr;
  // Adds the file-type associations of the application's programs.
  void (*addAssociationEntries)() = nullptr;
  // Opens the installation monitor's window, owned by the main window.
  void (*openInstallMonitor)() = nullptr;
  // Disables (and redraws) or enables the main window; the main window
  // registers it when it is created.
  void (*enableMainWindow)(bool enabled) = nullptr;
};
extern AppFunctionHooks g_appFunctionHooks;

// The German names under which an unset hook is reported.
inline constexpr wchar_t kNameSelectApplication[] = L"Anwendung auswählen";
inline constexpr wchar_t kNameCheckTarget[] = L"Anwendung prüfen";
inline constexpr wchar_t kNameScanApplication[] = L"Anwendung durchsuchen";
inline constexpr wchar_t kNameSearchRegistry[] = L"Registrierungs-Datenbank durchsuchen";
inline constexpr wchar_t kNameAssociations[] = L"Dateitypen-Zuordnungen suchen";
inline constexpr wchar_t kNameInstallMonitor[] = L"Installationsüberwachung";

// function: kAppDelete .. kAppInstall. withoutAsking: the target is TargetPath
// as it stands (command line /D, script commands) and the selection window and
// the target check are skipped.
void StartAppFunction(int function, bool withoutAsking);

// The caption of the selection window: "Bitte die zu " + title + "de Anwendung
// auswählen!".
std::wstring SelectionCaption(const std::wstring& functionTitle);

}  // namespace vx
