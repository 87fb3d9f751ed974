#pragma once
// The application scan: everything that belongs to an application directory
// (or one program file) and everything that refers to it, gathered into the
// result list before the application is deleted, moved or archived.
// FunctionState (0 delete, 1 move, 2 archive), CurrentFunctionTitle,
// TargetPath and TargetIsDirectory come from RunState.
#include <string>
#include <vector>

namespace vx {

// The Start-menu and desktop search (shortcuts and submenus that point to the
// target, as kind-3 and kind-4 entries) lives with the shortcut module and is
// installed here at start-up; nullptr = that phase finds nothing.
using LinkSearchFunction = void (*)(const std::wstring& target, bool isDirectory);
extern LinkSearchFunction g_linkSearch;

// The refusal rules. 1: a bare drive, the Windows, system, Start-menu or
// desktop folder (also the common ones) -> "<path>\r\nkann nicht deinstalliert
// werden!"; 2: the program's own directory -> the self-uninstall message; both
// refuse. 3: a directory excluded by the current template -> the user decides.
// Only equality counts for rules 1 and 2: a directory below them is accepted.
bool CheckApplicationTarget(const std::wstring& path);
// Rules 1 and 2 alone (with their messages): the check for the ways in that
// give the target directly (command line /D, script commands). True = refused.
bool IsProtectedTarget(const std::wstring& path);

// Fills the result list for TargetPath (see appscan.cpp for the phases).
// Leaves CancelRequested set when the user stopped; the result is then to be
// discarded. A target that IsProtectedTarget refuses is not scanned (the user
// is told, CancelRequested is set), however it was given.
void ScanApplication();

// After a delete or archive scan: for every program identifier whose
// "HCR\<id>\shell\open\command" the registry search found, each extension key
// of HKEY_CLASSES_ROOT whose default value is that identifier becomes a kind-9
// entry ("Dateitypen-Zuordnung *.<ext>-Dateien mit <id>").
void AddAssociationEntries();

// The first of the shortcut's target, working directory and icon location
// that contains TargetPath (ignoring case), in that order of preference; empty
// when the file does not exist or none does.
std::wstring LinkReferenceTo(const std::wstring& linkFile);

// Libraries of the Windows and system directories the application imports
// (SystemComponents entries: "W"/"S" + lower-case name without ".dll"), as the
// last scan left them.
extern std::vector<std::wstring> g_appLibraries;

// The roots ScanReferences walks; empty = every fixed drive ("C:", ...).
// Tests and the benchmark set it to their trees.
extern std::vector<std::wstring> g_referenceRoots;

}  // namespace vx
