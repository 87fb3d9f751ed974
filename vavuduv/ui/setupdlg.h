#pragma once
// The settings dialog "VavuduvVarnix-Einstellungen": edits Vavuduv.DEF in two
// list boxes (menu lines "caption<TAB>command", shutdown lines) and three
// options; "&OK" writes the file and reloads the companion. Modal from the fixed
// menu entry, modeless for #SETUP.
#include <string>

#include "common/ui/window.h"

namespace vv {

class Companion;

class SetupDialog : public vx::Dialog {
 public:
  SetupDialog(Companion& owner, bool modal) : owner_(owner), modal_(modal) {}

  // The tab shown: 0 menu, 1 shutdown list, 2 options.
  void ShowTab(int tab);

 protected:
  BOOL OnInit() override;
  BOOL OnCommand(int id, int code, HWND ctl) override;
  BOOL OnNotify(NMHDR* hdr) override;
  INT_PTR OnMessage(UINT msg, WPARAM wp, LPARAM lp, bool& handled) override;

 private:
  HWND ActiveList() const;
  bool MenuActive() const { return activeList_ == 0; }
  void UpdateButtons();
  void LineSelected(int list);
  void Insert();
  void StandardClicked();
  void NewLine();
  void DeleteLine();
  void MoveLine(int delta);
  void Browse();
  void ShowCommandHelp();
  void SetCommandText(const std::wstring& text);
  void Save();
  void Close(INT_PTR result);
  void AddTooltips();

  Companion& owner_;
  bool modal_;
  int activeList_ = 0;  // 0 menu list, 1 shutdown list
  bool filling_ = false;
  HWND tips_ = nullptr;
};

}  // namespace vv
