#pragma once
// F_FileSize, the window "Varnix Verzeichnis-Info": how much space the files
// of a directory or a tree take and how much is lost to partly used clusters
// (the figures: varnix/info/dirusage.h). From its rows the user opens file
// information, deletes a file or directory (with backup and log record), or
// starts the application removal for it.
#include <windows.h>

#include <string>
#include <vector>

#include "common/ui/window.h"
#include "varnix/info/dirusage.h"

namespace vx {

class F_FileSize : public Dialog {
 public:
  ~F_FileSize() override;
  // Modal, owned by owner. argument: the start argument (dirusage.h), empty
  // for the current drive. A bad start path is reported and no window opens.
  // True when the user chose to uninstall a row: TargetPath and
  // TargetIsDirectory then name the target and the caller starts the removal.
  bool Run(HWND owner, const std::wstring& argument);

 protected:
  BOOL OnInit() override;
  BOOL OnCommand(int id, int code, HWND ctl) override;
  BOOL OnNotify(NMHDR* hdr) override;
  INT_PTR OnMessage(UINT msg, WPARAM wp, LPARAM lp, bool& handled) override;

 private:
  void FillDrives();
  void ChooseDrive(const std::wstring& root);
  void SetShownPath(const std::wstring& dir, bool show);
  void FillDirectoryList();
  void SetColumns(const wchar_t* first, const wchar_t* second);
  void OnShow();
  void OnScan();
  void ShowTotals();
  void OnLevels(int code, int pos);
  int Depth() const;
  void OnRowChosen(int row);
  void OnPopup(int x, int y);
  std::wstring RowPath(int row) const;
  void DeleteFileRow(int row);
  void DeleteDirectoryRow(int row);
  void Uninstall(const std::wstring& target, bool directory);

  std::wstring argument_;
  std::wstring shown_;  // with trailing "\"
  std::int64_t cluster_ = 1;
  bool noRemoval_ = false;
  bool uninstall_ = false;
  DirectoryUsageScan scan_{1};
  std::vector<std::wstring> dirItems_;  // full path per item of the directory list
  HWND tips_ = nullptr;
};

// Opens the window modally (owner: the active window) and, when a row was
// chosen for uninstalling, starts the application removal through the
// starter the top installs.
void OpenDirectoryUsage(const std::wstring& argument, HWND owner);
using UninstallStarter = void (*)();
void SetUninstallStarter(UninstallStarter starter);

}  // namespace vx
