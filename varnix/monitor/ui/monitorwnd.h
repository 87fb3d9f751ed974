#pragma once
// The monitored installation's windows and Varnix's side of the scanner's
// message protocol (common/monitorproto.h).
//
// StartMonitor shows the progress window "Prüfung läuft", starts
// Zelvin.exe beside Varnix.exe and hooks the main window, which the scanner
// finds by its title "Varnix". The scanner announces itself (WM_GETHANDLE),
// gets the progress window's status and progress fields, reports title, date
// and result file (WM_COPYDATA), is given the title and told to begin
// (WM_SCANBEGIN); when it is done (WM_SCANEND) a 50 ms timer of the progress
// window ends it (WM_SCANCANCEL) and evaluates the result file: after step 1
// the desktop shortcut for step 2 appears; after step 2 the result becomes a
// saved result list and the working directories go.
//
// Only the scanner process started here is a partner: a WM_GETHANDLE naming a
// window of another process, and WM_COPYDATA from any window but the
// partner's, are passed on untouched.
#include <windows.h>

#include <string>

namespace vx {

// The monitor dialog "Installations-Überwachung" over the main window (the
// main window's "Überwachte Installation" after the scan settings).
void OpenMonitorDialog();

// Starts a monitoring step: "#2" is step 2, any other label the title of a
// new step 1 (empty: "Installation"). Returns when the monitoring has ended.
void StartMonitor(const std::wstring& label);

// Ends a running monitoring: the scanner is told to quit, the main window is
// unhooked and enabled. Nothing towards the scanner when none is known.
void EndMonitor();

// For tests: the progress window while a monitoring runs (else nullptr), and
// how long StartMonitor waits for the scanner to announce itself.
HWND MonitorProgressWindow();
void SetScannerWaitMs(DWORD ms);

}  // namespace vx
