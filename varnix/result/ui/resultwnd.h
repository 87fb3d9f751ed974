#pragma once
// The result window "Suchergebnisse": the global result list kind by kind, marks
// (singly, by kind, by colour class), the filters of the duplicate search and the
// Windows cleanup, font activation, copy and save, and "&Weiter >>" to execute.
// Modal over the main window; ShowResultWindow (resultshow.h) opens it.
//
// The list shows an entry's colour and mark as its icon (image list index
// colour * 2 + mark: "Grün0", "Grün1", "Gelb0", ...). The entry list holds no
// rows of its own (owner data): the window keeps the entry index of every row
// and answers the control's questions for texts, icons and item data (the
// entry's index in the result list) from the result list when a row is drawn
// or read, so a list of tens of thousands of entries opens at once. Sorting
// sorts that row table.
#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

#include "common/ui/window.h"
#include "varnix/result/resultlist.h"
#include "varnix/result/ui/fontsample.h"

namespace vx {

// The entry icons, 16 x 16: a coloured disc per colour class, with a tick when
// marked, at index colour * 2 + mark ("Grün0", "Grün1", "Gelb0", "Gelb1",
// "Rot0", "Rot1"). The caller destroys the list.
HIMAGELIST ResultEntryIcons();

// ---- what the window shows, as plain functions ------------------------------------

struct ResultColumn {
  const wchar_t* title;
  int twips;
  bool right;
};
// The columns of a kind; "Beschreibung" is always last.
std::vector<ResultColumn> ResultColumns(int kind);
// The cells of an entry in the order of ResultColumns(entry.Kind).
std::vector<std::wstring> ResultCells(const ResultEntry& entry);

// Status-bar panels "Einträge" and "Größe markiert" over the shown entries.
std::wstring EntriesPanelText();
std::wstring MarkedPanelText();
// The overview "Gesamt-Übersicht"; rowsInList = rows of the entry list.
std::wstring OverviewText(int rowsInList);

// Filter bits of the duplicate search: 1 same size, 2 same date and time, 4 same
// version. With any bit set an entry stays shown only when another entry has the
// same Name (ignoring case) and agrees in every checked criterion.
void ApplyDuplicateFilter(int bits);
// Filter bits of the Windows cleanup: 1 hides entries whose Content (Path when
// empty) starts with "X:\" of a drive that is not a fixed disk; 2 hides entries
// whose Content (Name when empty) ends in ".tmp". No bit: every entry shown.
void ApplyCleanupFilter(int bits);

// ---- the window --------------------------------------------------------------------

// What "&Weiter >>" runs once an entry is marked and shown. It gets a function
// that closes the window; returning without calling it leaves the window open
// (the user cancelled the confirmation). The default asks, records and executes
// (ConfirmAndExecuteResult); an empty handler puts that back.
using ResultContinueHandler = std::function<void(const std::function<void()>& closeWindow)>;
void SetResultContinueHandler(ResultContinueHandler handler);

class ResultWindow : public Dialog {
 public:
  explicit ResultWindow(std::wstring title) : title_(std::move(title)) {}
  // Modal; returns when the window has closed.
  void Run(HWND owner);

  // For tests and the commands: the kind listed (-1 none) and the filter bits.
  int ListedKind() const { return listedKind_; }
  int FilterBits() const { return filterBits_; }

 protected:
  BOOL OnInit() override;
  BOOL OnCommand(int id, int code, HWND ctl) override;
  BOOL OnNotify(NMHDR* hdr) override;
  INT_PTR OnMessage(UINT msg, WPARAM wp, LPARAM lp, bool& handled) override;

 private:
  void CreateBars();
  void Layout();
  int ToolbarHeightAt(int width);
  void FillTypes();
  void SelectKind(int kind, bool force = false);
  void FillEntries();
  void RefreshIcons();
  void UpdateStatusBar();
  int SelectedEntry() const;  // index in g_result, -1 when none
  void ToggleMark(int row);
  void ShowEntryInfo();
  void OnInfo();
  void OnView();
  void OnDirInfo();
  // which: the toolbar button whose menu opens (the options menu for
  // IDC_RES_OPTIONS); it opens over the button, or at the mouse pointer.
  void ShowMenu(int which, bool atCursor = false);
  void OnMark(int id);
  void OnFilter(int bit);
  void OnFontToggle();
  void CopyToClipboard();
  void SaveAs();
  void OnContinue();
  void OnSampleClick();
  void SetToolState();
  void Close(INT_PTR result);
  // Owner data: the row table and the control's questions.
  void SetRows(std::vector<size_t> rows);
  void AnswerDisplayInfo(NMLVDISPINFOW* info);
  void SortRows(int column);
  void RedrawRows(int row = -1);  // -1: every row
  friend int ResultRowEntry(HWND entryList, int row);
  void SizeColumns();
  int EntryOfRow(int row) const;  // -1 outside the table

  std::wstring title_;
  int listedKind_ = -1;
  int filterBits_ = 0;
  bool flatToolbar_ = true;
  HIMAGELIST entryIcons_ = nullptr;
  HIMAGELIST typeIcons_ = nullptr;
  FontSample sample_;
  HWND toolbar_ = nullptr;
  HWND status_ = nullptr;
  HWND hint_ = nullptr;  // what to do while nothing is marked
  std::vector<size_t> rows_;  // entry index of each row of the entry list
  int sortColumn_ = -1;
  bool sortDescending_ = false;
  // The cells of the row drawn last: the control asks column by column.
  int cachedRow_ = -1;
  std::vector<std::wstring> cachedCells_;
};

// The entry (index in the result list) that a row of an open result window's
// entry list shows, -1 for none. The list holds no item data of its own (owner
// data): tests and other windows ask this instead of reading item data.
int ResultRowEntry(HWND entryList, int row);

// Lists of other windows whose rows are marked by the yellow class's icon of
// ResultEntryIcons ("Gelb0" unmarked, "Gelb1" marked), toggled by a left click
// on the icon area (the first 300 twips of the row).
bool IsYellowRowMarked(HWND list, int row);
void SetYellowRowMark(HWND list, int row, bool on);
bool AnyYellowRowMarked(HWND list);
// For NM_CLICK of such a list: the row under the click (-1 for none) and the
// click's distance from the list's left edge in pixels.
int ClickedListRow(const NMHDR* hdr, int& x);
bool OnMarkArea(int x);

// The result window for the global list, modal; installed with
// SetResultWindowOpener at start-up.
void OpenResultWindow(const std::wstring& title);

}  // namespace vx
