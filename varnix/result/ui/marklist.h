#pragma once
// A dialog built around one list view whose rows carry a mark shown by the
// yellow class's icon ("Gelb0" unmarked, "Gelb1" marked, see resultwnd.h): a
// left click on a row's icon area toggles its mark, a click on a column header
// sorts by that column, one button (the deletion) is enabled while a row is
// marked, the window can be sized down to 5000 x 3000 twips (Layout places
// the controls), and Cancel closes it, modal or modeless. The uninstall-list
// window and the start-up program manager are such dialogs.
#include <windows.h>

#include "common/ui/window.h"

namespace vx {

class MarkListDialog : public Dialog {
 public:
  ~MarkListDialog() override;
  // Modal over owner.
  void Run(HWND owner);
  // Modeless (tests drive it with messages).
  HWND Open(HWND owner);

  HWND List() const { return Item(listId_); }
  bool IsMarked(int row) const;
  // What a left click at x (pixels from the list's left edge) on the row does.
  void ClickRow(int row, int x);

 protected:
  // Space between the window's edge and its controls.
  static constexpr int kMarginTwips = 120;

  MarkListDialog(int templateId, int listId, int deleteButtonId)
      : templateId_(templateId), listId_(listId), deleteButtonId_(deleteButtonId) {}
  // For OnInit: full-row selection and the mark icons on the list.
  void PrepareList();
  void SetMark(int row, bool on);
  void UpdateDeleteButton();
  virtual void Layout() = 0;

  // Cancel closes; the list's clicks and column clicks; sizing.
  BOOL OnCommand(int id, int code, HWND ctl) override;
  BOOL OnNotify(NMHDR* hdr) override;
  INT_PTR OnMessage(UINT msg, WPARAM wp, LPARAM lp, bool& handled) override;

 private:
  const int templateId_, listId_, deleteButtonId_;
  void* images_ = nullptr;  // HIMAGELIST
  bool modeless_ = false;
};

}  // namespace vx
