#pragma once
// The appointment manager "VavuduvVarnix-Terminmanager", modeless. It edits a
// copy of the companion's table in its list (one row per appointment, the
// Alarmed flag in the row's data) and replaces the table only on "&OK".
#include "common/ui/window.h"

namespace vv {

class Companion;

class TerminDialog : public vx::Dialog {
 public:
  explicit TerminDialog(Companion& owner) : owner_(owner) {}
  // "&Hinzufügen".
  void Add();

 protected:
  BOOL OnInit() override;
  BOOL OnCommand(int id, int code, HWND ctl) override;
  BOOL OnNotify(NMHDR* hdr) override;
  INT_PTR OnMessage(UINT msg, WPARAM wp, LPARAM lp, bool& handled) override;

 private:
  int Selected() const;
  void Select(int row);
  void CopyRowToFields(int row);
  void FieldChanged(int column, const std::wstring& value);
  void Sort();
  void Delete();
  void Save();
  void Close();

  Companion& owner_;
  int sortColumn_ = 0;
  bool filling_ = false;  // fields are being set from a row
};

}  // namespace vv
