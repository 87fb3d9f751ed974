#pragma once
// The options dialog "Zelvin:Einstellungen": drive mode and drives, additional
// INI or text files to monitor, registry keys to monitor (Zelvin.INI).
#include <windows.h>

#include <string>

#include "common/ui/window.h"
#include "zelvin/options.h"

namespace vx::zelvin {

class OptionsDialog : public Dialog {
 public:
  explicit OptionsDialog(ZelvinPaths paths) : paths_(std::move(paths)) {}
  INT_PTR Run(HWND owner) { return DoModal(owner, IDD); }
  static constexpr int IDD = 200;  // IDD_ZELVIN_OPTIONS

 protected:
  BOOL OnInit() override;
  BOOL OnCommand(int id, int code, HWND ctl) override;
  BOOL OnNotify(NMHDR* hdr) override;
  INT_PTR OnMessage(UINT msg, WPARAM wp, LPARAM lp, bool& handled) override;

 private:
  void ShowTab(int tab);
  void SetMode(const std::wstring& mode);
  void EnableDrives();
  void Changed();
  bool Save();
  void Finish(bool save);
  void AddDrive();
  void RemoveDrive();
  void FillDriveCombo();
  void OpenDirectory(const std::wstring& dir);
  void AddIniFile();
  void RemoveIniFile();
  void CollectFromControls();

  ZelvinPaths paths_;
  ScanOptions options_;
  std::wstring currentDir_;  // with trailing "\"
  bool saveOnClose_ = true;
};

void ShowOptionsDialog(HWND owner, const ZelvinPaths& paths);

}  // namespace vx::zelvin
