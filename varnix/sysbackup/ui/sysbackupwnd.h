#pragma once
// "System-Sicherung" (F_SysSave): the saved backups of ProgramDir\SysSave with
// save, delete and restore, and the files that take part. A left click on a
// file row's icon (its first 300 twips) selects or deselects a standard file;
// user files cannot be deselected. The file selection is written to [SysSave]
// when the window closes and it was changed.
#include <windows.h>

#include <string>
#include <vector>

#include "common/ui/window.h"
#include "varnix/sysbackup/sysbackup.h"

namespace vx {

class F_SysSave : public Dialog {
 public:
  ~F_SysSave() override;
  void Run(HWND owner);
  // Modeless (tests drive it with messages).
  HWND Open(HWND owner);

  HWND Backups() const { return Item(18000); }  // IDC_SS_BACKUPS
  HWND Files() const { return Item(18006); }    // IDC_SS_FILES
  const SysSaveSelection& Selection() const { return selection_; }
  bool IsFileSelected(int row) const;  // the icon's check mark
  // What a left click at x (pixels from the list's left edge) on a file row does.
  void ClickFileRow(int row, int x);

 protected:
  BOOL OnInit() override;
  BOOL OnCommand(int id, int code, HWND ctl) override;
  BOOL OnNotify(NMHDR* hdr) override;

 private:
  void FillBackups();
  void FillFiles();
  int SelectedBackup() const;
  void SaveNow();
  void DeleteBackup();
  void Restore();
  void AddFile();
  void RemoveFile();
  void Close();

  SysSaveSelection selection_;
  std::vector<SysBackup> backups_;
  bool changed_ = false;
  bool modeless_ = false;
  void* images_ = nullptr;  // HIMAGELIST
};

// Opens the window modally over the main window.
void OpenSystemBackup();

// How the window asks the platform to restart Windows once a restore is
// prepared; tests replace it. The default restarts Windows.
using RestartRequest = void (*)();
void SetRestartRequest(RestartRequest request);

}  // namespace vx
