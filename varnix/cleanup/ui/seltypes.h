#pragma once
// F_SelFileTypes, the settings window "Dateitypen auswählen" shown before a scan:
// the template of the current kind, its file types (check list on the left, the
// standard and user types on the right), the user's own types, and the excluded
// drives and directories. It works on the scan settings in memory
// (g_currentTemplate, g_templateTypes, g_excludedDirs) and the settings file.
//
// The caption is CurrentFunctionTitle + ": Einstellungen wählen". While
// FunctionState is neither 3 nor 4 only the excluded directories are shown.
#include <windows.h>

#include <string>
#include <vector>

#include "common/ui/window.h"
#include "varnix/cleanup/templates.h"

namespace vx {

class F_SelFileTypes : public Dialog {
 public:
  // Modal. True when "&Weiter  >>" closed the window: g_templateTypes and
  // g_excludedDirs then hold the lists as shown, and the template is saved.
  bool Run(HWND owner);

 protected:
  BOOL OnInit() override;
  BOOL OnCommand(int id, int code, HWND ctl) override;
  BOOL OnNotify(NMHDR* hdr) override;

 private:
  // ---- filling ----
  void FillTemplateCombo();
  void FillStandardList();
  void FillCheckList();
  void FillExcludedList();
  void UpdateDeleteTemplateButton();
  void ShowOnlyExcludedDirectories();
  void AddTooltips();

  // ---- reading back ----
  std::vector<std::wstring> CheckListTypes() const;
  std::vector<std::wstring> ExcludedListDirs() const;
  std::vector<FileTypeRow> StandardListRows() const;
  int StandardRowOf(const std::wstring& ext) const;
  bool IsUserTypeRow(int row) const;

  // ---- actions ----
  void SelectTemplate(int index, bool saveCurrent);
  void OnTemplateChosen();
  void OnNewTemplate();
  void OnDeleteTemplate();
  void AddTypeToCheckList(const std::wstring& ext);
  void OnAddTypes();
  void OnRemoveTypes();
  void StandardRowClicked(int row);
  void SelectOnlyStandardRow(int row);
  void OnExtensionChanged();
  void OnInsertType();
  void OnDeleteType();
  void OnAddExcluded();
  void OnRemoveExcluded();
  void OnContinue();
  void Close(bool proceed);

  wchar_t kind_ = kTemplateKindDelete;
  bool userTypesChanged_ = false;
  bool selecting_ = false;  // our own changes of the standard list's selection
  HWND tips_ = nullptr;
};

// Puts the real settings window and the main-window switch into
// g_cleanupWindows; the program does this at start-up.
void InstallCleanupWindows();

}  // namespace vx
