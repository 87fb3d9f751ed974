#pragma once
// The shortcut scan over the Start menu and desktop folders, and the shortcut
// tests of the application scan.
//
// ScanLinkFolders walks StartMenuDir, CommonStartMenuDir, DesktopDir and
// CommonDesktopDir (the common ones only when set), each folder before its
// subfolders. For every ".lnk"/".pif" file it tests target, working directory
// and icon location in this order; the first that is a finding ends the test
// and the shortcut becomes a record with flag 0. A folder without subfolders
// whose shortcuts were all findings gives a folder record after its shortcuts:
// -1 when it holds shortcuts, -2 when it holds none.
//
// References are compared as whole paths: a list entry that names a path (it
// holds a "\") matches only as MentionsPath finds it, so C:\Apps\Tool does not
// claim the shortcuts of C:\Apps\Toolbox. An entry without "\" is a search
// word and matches anywhere.
#include <string>
#include <string_view>
#include <vector>

#include "varnix/apps/shelllink.h"

namespace vx {

enum class LinkScanMode {
  InvalidReferences,  // a reference whose file or directory is missing (network
                      // paths "\\server\..." and drives that are not fixed are
                      // never taken as missing)
  References,         // a reference that names one of the list's entries
};

// Records in walk order. Stops early when CancelRequested is set (the progress
// window is closed then).
std::vector<LinkRecord> ScanLinkFolders(LinkScanMode mode, std::vector<std::wstring> list);

// Does text name path (ignoring case), by the rule above?
bool NamesPath(std::wstring_view text, std::wstring_view path);

// Adds the Start-menu and desktop shortcuts that refer to target as kind 3
// entries (name = shortcut file, path = its folder in profile-relative form,
// content = its target), and each folder whose shortcuts all refer to it as a
// kind 4 entry "Löschen, wenn leer" after them. The Start-menu and desktop
// folders themselves, the start-up folders and the programs folder above them
// are never offered. A shortcut already in the result list (found by another
// walk of the scan) is not added twice. A cancel adds nothing.
void SearchLinksTo(const std::wstring& target, bool isDirectory);

// After a walk that listed shortcuts (kind 3) of the application: each
// Start-menu or desktop folder below the roots that holds nothing but listed
// shortcuts is added as a kind 4 entry "Löschen, wenn leer" (after them), so
// that no empty folder of the application is left behind. The roots, the
// start-up and programs folders are never offered.
void AddEmptiedLinkFolders();

}  // namespace vx
