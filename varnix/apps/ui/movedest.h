#pragma once
// F_MoveDest, the window "Anwendung verschieben": the destination of a move.
// The rules it applies are plain functions of varnix/apps/moveapp.h.
#include <windows.h>

#include <string>

#include "common/ui/window.h"

namespace vx {

class F_MoveDest : public Dialog {
 public:
  ~F_MoveDest() override;
  // Modal, owned by owner (the main window when nullptr). The destination
  // without trailing "\"; empty when cancelled (CancelRequested is then set).
  std::wstring Run(HWND owner, const std::wstring& targetPath);

 protected:
  BOOL OnInit() override;
  BOOL OnCommand(int id, int code, HWND ctl) override;
  INT_PTR OnMessage(UINT msg, WPARAM wp, LPARAM lp, bool& handled) override;

 private:
  void OnBrowse();
  void OnMove();

  std::wstring target_;
  std::wstring result_;
  HBRUSH fieldBrush_ = nullptr;
  HWND tips_ = nullptr;
};

// What MoveApplication asks through SetMoveDestinationAsker.
std::wstring AskMoveDestination(const std::wstring& targetPath);

}  // namespace vx
