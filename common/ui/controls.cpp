/*
 * Thin wrappers over list-view and list-box messages, plus detection of common controls by class
 * name, a redraw guard, and a subclass that keeps a list view's last column filling the client
 * width. ListView and ListBox work through the handle hwnd_, and each call turns into one or a few
 * SendMessageW calls. String views are copied into owned buffers because the messages need
 * writable or NUL-terminated text. Where the control does not report a text's length, reads loop
 * with growing buffers. FillWithLastColumn installs the subclass and fits the column once; after
 * that each WM_SIZE fits it again until WM_NCDESTROY removes the subclass.
 */
#include "common/ui/controls.h"

#include <algorithm>

namespace vx {

ControlKind KindOf(HWND control) {
  wchar_t name[64] = {};
  // A null handle or a failed class lookup gives Other. The 64-character buffer holds the short
  // class names compared below.
  if (!control || ::GetClassNameW(control, name, 64) == 0) return ControlKind::Other;
  struct Entry {
    const wchar_t* cls;
    ControlKind kind;
  };
  static constexpr Entry kClasses[] = {
      {WC_LISTVIEWW, ControlKind::ListView}, {L"ListBox", ControlKind::ListBox},
      {L"ComboLBox", ControlKind::ListBox},  {L"Edit", ControlKind::Edit},
      {L"Static", ControlKind::Static},      {TOOLBARCLASSNAMEW, ControlKind::Toolbar},
  };
  for (const Entry& e : kClasses) {
    // The match ignores case. ComboLBox, the drop-down list of a combo box, counts as a list box.
    if (::lstrcmpiW(name, e.cls) == 0) return e.kind;
  }
  return ControlKind::Other;
}

// WM_SETREDRAW TRUE sets WS_VISIBLE as a side effect, so a hidden control is left alone.
RedrawOff::RedrawOff(HWND h) : hwnd_(h), wasVisible_(h && ::IsWindowVisible(h)) {
  if (wasVisible_) ::SendMessageW(hwnd_, WM_SETREDRAW, FALSE, 0);
}

// Redraw is turned back on only if the constructor turned it off. The full invalidate repaints
// everything that was skipped while it was off.
RedrawOff::~RedrawOff() {
  if (!wasVisible_) return;
  ::SendMessageW(hwnd_, WM_SETREDRAW, TRUE, 0);
  ::InvalidateRect(hwnd_, nullptr, TRUE);
}

// ---- ListView -------------------------------------------------------------------

int ListView::Count() const {
  return static_cast<int>(::SendMessageW(hwnd_, LVM_GETITEMCOUNT, 0, 0));
}

int ListView::ColumnCount() const {
  HWND header = reinterpret_cast<HWND>(::SendMessageW(hwnd_, LVM_GETHEADER, 0, 0));
  if (!header) return 0;
  int n = static_cast<int>(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
  // HDM_GETITEMCOUNT gives -1 on failure, which becomes 0.
  return n < 0 ? 0 : n;
}

int ListView::InsertColumn(int col, std::wstring_view title, int width) const {
  // LVCOLUMNW takes a mutable NUL-terminated pointer, so the view is copied.
  std::wstring text(title);
  LVCOLUMNW c{};
  c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
  c.pszText = text.data();
  c.cx = width;
  c.iSubItem = col;
  return static_cast<int>(
      ::SendMessageW(hwnd_, LVM_INSERTCOLUMNW, col, reinterpret_cast<LPARAM>(&c)));
}

std::wstring ListView::ColumnTitle(int col) const {
  // LVM_GETCOLUMN does not tell the length: grow until the text leaves room.
  for (size_t cap = 256;; cap *= 4) {
    std::wstring buf(cap, L'\0');
    LVCOLUMNW c{};
    c.mask = LVCF_TEXT;
    c.pszText = buf.data();
    c.cchTextMax = static_cast<int>(cap);
    if (!::SendMessageW(hwnd_, LVM_GETCOLUMNW, col, reinterpret_cast<LPARAM>(&c))) return {};
    size_t n = buf.find(L'\0');
    // No NUL means the buffer was filled to the end.
    if (n == std::wstring::npos) n = cap;
    // The control may hand back a pointer of its own instead of filling ours.
    if (c.pszText != buf.data()) return c.pszText ? std::wstring(c.pszText) : std::wstring();
    // Room left over means the whole text fit. Sizes run 256, 1024, 4096, 16384 and 65536, and at
    // 65536 a possibly cut text is returned anyway.
    if (n + 1 < cap || cap >= 65536) return buf.substr(0, n);
  }
}

int ListView::ColumnWidth(int col) const {
  return static_cast<int>(::SendMessageW(hwnd_, LVM_GETCOLUMNWIDTH, col, 0));
}

void ListView::SetColumnWidth(int col, int width) const {
  ::SendMessageW(hwnd_, LVM_SETCOLUMNWIDTH, col, MAKELPARAM(width, 0));
}

namespace {

constexpr UINT_PTR kFillSubclassId = 0x464C;  // "FL"

// Example: with a client width of 500 and other columns of 120 and 180, the last column gets
// max(minWidth, 200). A list view without columns is left as it is.
void FitLastColumn(HWND list, int minWidth) {
  const ListView lv(list);
  const int last = lv.ColumnCount() - 1;
  if (last < 0) return;
  RECT client{};
  ::GetClientRect(list, &client);
  int others = 0;
  for (int c = 0; c < last; ++c) others += lv.ColumnWidth(c);
  const int want = std::max(minWidth, static_cast<int>(client.right) - others);
  if (lv.ColumnWidth(last) != want) lv.SetColumnWidth(last, want);
}

// A vertical scroll bar that comes or goes changes the client width: the
// control gets WM_SIZE then.
LRESULT CALLBACK FillProc(HWND list, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
  switch (msg) {
    case WM_SIZE: {
      // Default handling runs first so that the client rectangle already has the new size when the
      // column is fitted.
      const LRESULT r = ::DefSubclassProc(list, msg, wp, lp);
      // ref carries the minWidth given when the subclass was installed.
      FitLastColumn(list, static_cast<int>(ref));
      return r;
    }
    case WM_NCDESTROY:
      ::RemoveWindowSubclass(list, &FillProc, kFillSubclassId);
      break;
  }
  return ::DefSubclassProc(list, msg, wp, lp);
}

}  // namespace

void FillWithLastColumn(HWND listView, int minWidth) {
  ::SetWindowSubclass(listView, &FillProc, kFillSubclassId, static_cast<DWORD_PTR>(minWidth));
  FitLastColumn(listView, minWidth);
}

int ListView::AddRow(const std::vector<std::wstring>& cells, LPARAM data) const {
  // An empty cell list inserts a row with empty text.
  std::wstring first = cells.empty() ? std::wstring() : cells[0];
  LVITEMW it{};
  it.mask = LVIF_TEXT | LVIF_PARAM;
  // Asks for the end of the list. A sorting list view may place the row elsewhere, so the subitems
  // use the index that comes back.
  it.iItem = Count();
  it.pszText = first.data();
  it.lParam = data;
  int row = static_cast<int>(::SendMessageW(hwnd_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it)));
  if (row < 0) return -1;
  for (size_t c = 1; c < cells.size(); ++c) SetCellText(row, static_cast<int>(c), cells[c]);
  return row;
}

std::wstring ListView::CellText(int row, int col) const {
  // LVM_GETITEMTEXT returns the number of characters copied; a full buffer may
  // mean the text was cut, so read again with a larger one.
  for (size_t cap = 264;; cap *= 4) {
    std::wstring buf(cap, L'\0');
    LVITEMW it{};
    it.iSubItem = col;
    it.pszText = buf.data();
    it.cchTextMax = static_cast<int>(cap);
    auto n = static_cast<size_t>(
        ::SendMessageW(hwnd_, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&it)));
    // n + 1 < cap means room was left, so the text is whole; the clamp below keeps n within the
    // buffer.
    if (n + 1 < cap || cap >= (1u << 20)) {
      buf.resize(n < cap ? n : cap - 1);
      return buf;
    }
  }
}

void ListView::SetCellText(int row, int col, std::wstring_view text) const {
  std::wstring t(text);
  LVITEMW it{};
  it.iSubItem = col;
  it.pszText = t.data();
  ::SendMessageW(hwnd_, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&it));
}

LPARAM ListView::Data(int row) const {
  LVITEMW it{};
  it.mask = LVIF_PARAM;
  it.iItem = row;
  // A failed read, such as one for a row out of range, gives 0, the same as a row whose data is 0.
  if (!::SendMessageW(hwnd_, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it))) return 0;
  return it.lParam;
}

void ListView::SetData(int row, LPARAM data) const {
  LVITEMW it{};
  it.mask = LVIF_PARAM;
  it.iItem = row;
  it.lParam = data;
  ::SendMessageW(hwnd_, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&it));
}

void ListView::DeleteRow(int row) const { ::SendMessageW(hwnd_, LVM_DELETEITEM, row, 0); }

void ListView::Clear() const { ::SendMessageW(hwnd_, LVM_DELETEALLITEMS, 0, 0); }

bool ListView::IsSelected(int row) const {
  // LVM_GETITEMSTATE masks the state with lParam, so only the selected bit can be set.
  return (::SendMessageW(hwnd_, LVM_GETITEMSTATE, row, LVIS_SELECTED) & LVIS_SELECTED) != 0;
}

// With row -1 the list view applies the state to every item.
void ListView::SetSelected(int row, bool on) const {
  LVITEMW it{};
  it.stateMask = LVIS_SELECTED;
  it.state = on ? LVIS_SELECTED : 0;
  ::SendMessageW(hwnd_, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&it));
}

int ListView::SelectedCount() const {
  return static_cast<int>(::SendMessageW(hwnd_, LVM_GETSELECTEDCOUNT, 0, 0));
}

int ListView::NextSelected(int after) const {
  // after = -1 starts the search at the first item; -1 comes back when no further item is
  // selected.
  return static_cast<int>(
      ::SendMessageW(hwnd_, LVM_GETNEXTITEM, static_cast<WPARAM>(after), LVNI_SELECTED));
}

int ListView::StringWidth(std::wstring_view text) const {
  std::wstring t(text);
  return static_cast<int>(
      ::SendMessageW(hwnd_, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(t.c_str())));
}

// ---- ListBox --------------------------------------------------------------------

int ListBox::Count() const {
  int n = static_cast<int>(::SendMessageW(hwnd_, LB_GETCOUNT, 0, 0));
  // LB_ERR is negative and becomes 0.
  return n < 0 ? 0 : n;
}

int ListBox::Add(std::wstring_view text) const {
  std::wstring t(text);
  return static_cast<int>(::SendMessageW(hwnd_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.c_str())));
}

std::wstring ListBox::ItemText(int index) const {
  auto len = ::SendMessageW(hwnd_, LB_GETTEXTLEN, index, 0);
  if (len == LB_ERR) return {};
  // One extra character for the NUL that LB_GETTEXT writes.
  std::wstring buf(static_cast<size_t>(len) + 1, L'\0');
  auto n = ::SendMessageW(hwnd_, LB_GETTEXT, index, reinterpret_cast<LPARAM>(buf.data()));
  // LB_GETTEXT returns the length without the NUL, so the buffer is cut to the text.
  buf.resize(n == LB_ERR ? 0 : static_cast<size_t>(n));
  return buf;
}

void ListBox::Delete(int index) const { ::SendMessageW(hwnd_, LB_DELETESTRING, index, 0); }

void ListBox::Clear() const { ::SendMessageW(hwnd_, LB_RESETCONTENT, 0, 0); }

bool ListBox::IsMultiSelect() const {
  return (::GetWindowLongPtrW(hwnd_, GWL_STYLE) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
}

bool ListBox::IsSelected(int index) const {
  auto r = ::SendMessageW(hwnd_, LB_GETSEL, index, 0);
  return r != LB_ERR && r > 0;
}

void ListBox::SetSelected(int index, bool on) const {
  if (IsMultiSelect()) {
    ::SendMessageW(hwnd_, LB_SETSEL, on ? TRUE : FALSE, static_cast<LPARAM>(index));
    return;
  }
  // In single-select mode index -1, meaning all items, selects the last one. Turning an item off
  // clears the selection only when that item, or any item for -1, is the current one.
  if (on) {
    // Selecting item after item in a single-select box ends on the last one.
    int target = index < 0 ? Count() - 1 : index;
    if (target >= 0) ::SendMessageW(hwnd_, LB_SETCURSEL, target, 0);
  } else if (index < 0 || FirstSelected() == index) {
    ::SendMessageW(hwnd_, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  }
}

int ListBox::SelectedCount() const {
  // A single-select box reports 0 or 1.
  if (!IsMultiSelect()) return FirstSelected() >= 0 ? 1 : 0;
  auto n = ::SendMessageW(hwnd_, LB_GETSELCOUNT, 0, 0);
  return n == LB_ERR ? 0 : static_cast<int>(n);
}

int ListBox::FirstSelected() const {
  if (!IsMultiSelect()) {
    auto r = ::SendMessageW(hwnd_, LB_GETCURSEL, 0, 0);
    return r == LB_ERR ? -1 : static_cast<int>(r);
  }
  int first = -1;
  // Asking LB_GETSELITEMS for at most one index gives the lowest selected item; a result of 1
  // means that one index was written.
  auto n = ::SendMessageW(hwnd_, LB_GETSELITEMS, 1, reinterpret_cast<LPARAM>(&first));
  return n == 1 ? first : -1;
}

}  // namespace vx
