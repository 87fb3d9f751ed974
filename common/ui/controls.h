#pragma once
// Non-owning wrappers of the list controls: a report-view list view and a list
// box, each a Window whose methods are one or two messages. Rows and columns are
// 0-based; "none" is -1. Texts of any length are read (no 260-character cut).
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <string_view>
#include <vector>

#include "common/ui/window.h"

namespace vx {

enum class ControlKind { Other, ListBox, ListView, Edit, Static, Toolbar };

// By window class name, so that it also holds for controls made from .rc
// templates. The drop-down part of a combo box counts as a list box.
ControlKind KindOf(HWND control);

// Switches redrawing off for its lifetime and repaints the control at the end.
class RedrawOff {
 public:
  explicit RedrawOff(HWND h);
  ~RedrawOff();
  RedrawOff(const RedrawOff&) = delete;
  RedrawOff& operator=(const RedrawOff&) = delete;

 private:
  HWND hwnd_;
  bool wasVisible_;
};

class ListView : public Window {
 public:
  using Window::Window;

  int Count() const;
  // Columns of the report view (0 when it has none).
  int ColumnCount() const;
  int InsertColumn(int col, std::wstring_view title, int width) const;
  std::wstring ColumnTitle(int col) const;
  int ColumnWidth(int col) const;
  void SetColumnWidth(int col, int width) const;

  // Appends a row with the cells from column 0 on; returns its index or -1.
  int AddRow(const std::vector<std::wstring>& cells, LPARAM data = 0) const;
  std::wstring CellText(int row, int col) const;
  void SetCellText(int row, int col, std::wstring_view text) const;
  LPARAM Data(int row) const;
  void SetData(int row, LPARAM data) const;
  void DeleteRow(int row) const;
  void Clear() const;

  bool IsSelected(int row) const;
  void SetSelected(int row, bool on) const;  // row -1: every row
  int SelectedCount() const;
  int NextSelected(int after = -1) const;  // -1 when none follows

  // Width in pixels of the text in the control's font, without the label margins.
  int StringWidth(std::wstring_view text) const;
};

// Keeps the last column of a report-view list view as wide as the room the
// other columns leave (at least minWidth), also when a vertical scroll bar
// comes or goes: no empty header segment after it, no horizontal scroll bar
// for it. Call once the columns are there; it lasts for the control's life.
void FillWithLastColumn(HWND listView, int minWidth = 40);

class ListBox : public Window {
 public:
  using Window::Window;

  int Count() const;
  int Add(std::wstring_view text) const;  // index of the new item
  std::wstring ItemText(int index) const;
  void Delete(int index) const;
  void Clear() const;

  // LBS_MULTIPLESEL or LBS_EXTENDEDSEL; a plain list box has one current item.
  bool IsMultiSelect() const;
  bool IsSelected(int index) const;
  // Multi-select: index -1 means every item. Single-select: on makes the item
  // the current one, off clears the current item when it is this one (or any for -1).
  void SetSelected(int index, bool on) const;
  int SelectedCount() const;
  int FirstSelected() const;  // -1 when none
};

}  // namespace vx
