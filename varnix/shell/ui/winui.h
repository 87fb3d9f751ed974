#pragma once
// The real windows behind the Ui seam: message boxes, the input box, the common
// dialogs and the progress window.
#include <windows.h>

#include "varnix/shell/ui.h"

namespace vx {

class WinUi : public Ui {
 public:

  MsgResult Message(std::wstring_view text, std::wstring_view title, MsgIcon icon,
                    MsgButtons buttons, bool secondDefault) override;
  std::wstring InputBox(std::wstring_view prompt, std::wstring_view title,
                        std::wstring_view preset) override;
  std::wstring BrowseForFolder(std::wstring_view title) override;
  bool ConfirmDelete(ConfirmDeleteArgs& args) override;
  void ShowTextFile(const std::wstring& path, const std::wstring& entry,
                    const std::wstring& section) override;
  std::wstring OpenFileDialog(const FileDialogSpec& spec) override;
  std::wstring SaveFileDialog(const FileDialogSpec& spec) override;
  void ProgressBegin(std::wstring_view caption, bool stopEnabled,
                     const std::vector<std::wstring>& steps) override;
  void ProgressUpdate(const ProgressArgs& args) override;
  void ProgressHit(bool reset) override;
  void ProgressClose() override;
  void DoEvents() override;
  void SetBusy(bool busy) override;
  void Beep() override;
  bool OpenDocument(const std::wstring& path) override;

 private:
  // Owner of boxes: the active window, else the main window (vx::MainWindow).
  HWND Owner() const;
  int busy_ = 0;
};

// Style bits of a message box for the seam's icon and buttons.
UINT MessageBoxStyle(MsgIcon icon, MsgButtons buttons, bool secondDefault);

}  // namespace vx
