#pragma once
// Driving the optimisation windows through their controls from inside their
// modal loops.
#include <windows.h>

#include <string>
#include <vector>

#include "varnix/shell/reghelpers.h"

namespace vx::test {

inline void Click(HWND dlg, int id) { ::SendMessageW(::GetDlgItem(dlg, id), BM_CLICK, 0, 0); }
inline bool Checked(HWND dlg, int id) { return ::IsDlgButtonChecked(dlg, id) == BST_CHECKED; }
inline bool Enabled(HWND dlg, int id) { return ::IsWindowEnabled(::GetDlgItem(dlg, id)) != FALSE; }
inline bool Visible(HWND dlg, int id) { return ::IsWindowVisible(::GetDlgItem(dlg, id)) != FALSE; }
inline std::wstring Text(HWND dlg, int id) {
  wchar_t buf[1024] = L"";
  ::GetDlgItemTextW(dlg, id, buf, 1024);
  return buf;
}
// Types into a text field as the user does: the whole text replaced.
inline void Type(HWND dlg, int id, const std::wstring& text) { ::SetDlgItemTextW(dlg, id, text.c_str()); }
inline std::wstring ComboSelection(HWND dlg, int id) {
  const auto i = ::SendDlgItemMessageW(dlg, id, CB_GETCURSEL, 0, 0);
  if (i < 0) return {};
  wchar_t buf[256] = L"";
  ::SendDlgItemMessageW(dlg, id, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(buf));
  return buf;
}
inline std::vector<std::wstring> ComboItems(HWND dlg, int id) {
  std::vector<std::wstring> items;
  const auto n = ::SendDlgItemMessageW(dlg, id, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    wchar_t buf[256] = L"";
    ::SendDlgItemMessageW(dlg, id, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(buf));
    items.push_back(buf);
  }
  return items;
}
// Chooses an entry of a drop-down list and tells the window, as a click does.
inline void ChooseCombo(HWND dlg, int id, int index) {
  ::SendDlgItemMessageW(dlg, id, CB_SETCURSEL, index, 0);
  ::SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(::GetDlgItem(dlg, id)));
}

// The bytes of a registry value, empty when it is missing.
inline std::vector<BYTE> RegBytes(HKEY root, const std::wstring& key, const std::wstring& value) {
  auto data = ReadRegValueData(root, key, value);
  return data ? data->bytes : std::vector<BYTE>{};
}
inline std::vector<BYTE> Dword(unsigned v) {
  return {BYTE(v & 255), BYTE((v >> 8) & 255), BYTE((v >> 16) & 255), BYTE(v >> 24)};
}

}  // namespace vx::test
