#pragma once
// The monitored installation, Varnix's side, without windows: the scanner's
// working directories and result files, the step-2 shortcut, the drive list
// written for step 1. The windows and the message protocol are in
// ui/monitorwnd.h.
//
// The scanner (Zelvin.exe beside Varnix.exe) keeps its working directories in
// the program directory ("Drive", "Copy", "Save", "Scans", named by the
// installed Zelvin.INI); its monitoring result files are "Scans\<n>.mrb" with
// [Application] Title, Date and ScanStep (1 while step 1 waits for step 2).
#include <string>

namespace vx {

inline constexpr wchar_t kStep2Label[] = L"#2";

// What the scanner reported: "<Title>;<Date>;<result file>".
struct ScanInfo {
  std::wstring title, date, resultFile;
};
ScanInfo SplitScanInfo(const std::wstring& text);

// [Application] ScanStep of a result file; 0 when the file or the value is missing.
int ScanStepOf(const std::wstring& mrbFile);

// The newest result file as the monitor dialog sees it: "Scans\<n>.mrb" where
// n is the number of .mrb files there. Empty when there are none.
std::wstring NewestMonitorFile();

// A step 1 waiting for its step 2: the newest result file has ScanStep 1.
// Fills title and date (at most 99 characters each) when it does.
bool WaitingStep1(std::wstring& title, std::wstring& date);

// Zelvin.INI's [SelectedDrives] rewritten: the roots of the fixed local drives
// that are not excluded, "0", "1", ... in letter order.
void WriteSelectedDrives();

// Creates or removes the desktop shortcut "Installations- Überwachung
// Schritt 2.LNK" (Varnix.EXE /I#2). Removing it makes no backup and no record.
void SetStep2Shortcut(bool create);
std::wstring Step2ShortcutFile();

// Deletes the scanner's four working directories with all they hold (no
// confirmation, no balance, no log); a failure is shown and the next one is
// still deleted.
void DeleteMonitorDirs();

// The system's text for an error number, without its line break.
std::wstring SystemErrorText(unsigned long code);

}  // namespace vx
