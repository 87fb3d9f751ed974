#pragma once
// The optimisation windows of the main window's optimisation page. Each runs
// modally over its owner; every setting it changes lands where Windows reads it.
#include <windows.h>

#include <functional>
#include <string>

namespace vx {

// "System optimieren": file-system and CD-ROM caches.
void OpenCacheSettings(HWND owner);
// "Systemstart beschleunigen": MSDOS.SYS [Options] and two Explorer settings
// (Windows 95/98).
void OpenBootOptions(HWND owner);
// "Netzwerk/Internet optimieren". True when the user chose "Datei
// deins&tallieren": g_run.TargetPath then names the file, and the caller starts
// the removal of an application without asking for one.
bool OpenNetSettings(HWND owner);

// What "Beim Start automatisch aufgerufene &Programme..." of the boot options
// opens (modally); the top installs the start-up program manager at start-up.
// Until then the button says that it is not there yet.
void SetStartupManagerOpener(std::function<void()> opener);

}  // namespace vx
