#pragma once
// The deletion confirmation F_AskDel ("Wirklich löschen?"): the question, the
// session description, the backup check box and the confirming button. Opened
// modally by WinUi::ConfirmDelete for AskDelete, which fills and reads the args.
#include <windows.h>

#include "common/ui/window.h"
#include "varnix/shell/ui.h"

namespace vx {

// The session description field: light yellow with dark blue text.
inline constexpr COLORREF kSessionFieldBack = RGB(255, 255, 192);
inline constexpr COLORREF kSessionFieldText = RGB(0, 0, 128);

class F_AskDel : public Dialog {
 public:
  explicit F_AskDel(ConfirmDeleteArgs& args) : args_(args) {}
  ~F_AskDel() override;
  // Modal. True when the user confirmed; args then hold the check box state and
  // the text left in the session field. Cancelled: args stay as they were.
  bool Run(HWND owner);

 protected:
  BOOL OnInit() override;
  BOOL OnCommand(int id, int code, HWND ctl) override;

 private:
  static LRESULT CALLBACK ColourProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id,
                                     DWORD_PTR self);
  ConfirmDeleteArgs& args_;
  HFONT questionFont_ = nullptr;
  HBRUSH fieldBrush_ = nullptr;
};

}  // namespace vx
