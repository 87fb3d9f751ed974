#include "varnix/result/ui/toolbarkeys.h"

#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/text.h"

namespace vx {

namespace {

constexpr UINT_PTR kSubclassId = 0x5442;  // "TB"

struct KeyState {
  int current = -1;  // index of the button with the focus frame
};

// The toolbars made keyboard-usable, for the access-key filter; the filter is
// installed while there is at least one.
std::vector<HWND> g_toolbars;
HHOOK g_filter = nullptr;

int ButtonCount(HWND tb) { return static_cast<int>(::SendMessageW(tb, TB_BUTTONCOUNT, 0, 0)); }

bool GetButton(HWND tb, int index, TBBUTTON& b) {
  b = {};
  return ::SendMessageW(tb, TB_GETBUTTON, index, reinterpret_cast<LPARAM>(&b)) != 0;
}

bool Pressable(HWND tb, int index) {
  TBBUTTON b;
  if (index < 0 || index >= ButtonCount(tb) || !GetButton(tb, index, b)) return false;
  return !(b.fsStyle & BTNS_SEP) && (b.fsState & TBSTATE_ENABLED) && !(b.fsState & TBSTATE_HIDDEN);
}

// The next pressable button from `from` in direction step (+1 or -1), round;
// -1 when there is none.
int Step(HWND tb, int from, int step) {
  const int n = ButtonCount(tb);
  for (int k = 1; k <= n; ++k) {
    const int i = ((from + step * k) % n + n) % n;
    if (Pressable(tb, i)) return i;
  }
  return -1;
}

void InvalidateButton(HWND tb, int index) {
  RECT r{};
  if (index >= 0 && ::SendMessageW(tb, TB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&r)))
    ::InvalidateRect(tb, &r, TRUE);
}

void SetCurrent(HWND tb, KeyState& s, int index) {
  InvalidateButton(tb, s.current);
  s.current = index;
  if (::GetFocus() == tb) ::SendMessageW(tb, TB_SETHOTITEM, index, 0);
  InvalidateButton(tb, s.current);
}

void Press(HWND tb, int index, bool post) {
  TBBUTTON b;
  if (!Pressable(tb, index) || !GetButton(tb, index, b)) return;
  const WPARAM wp = MAKEWPARAM(b.idCommand, BN_CLICKED);
  const LPARAM lp = reinterpret_cast<LPARAM>(tb);
  if (post)
    ::PostMessageW(::GetParent(tb), WM_COMMAND, wp, lp);
  else
    ::SendMessageW(::GetParent(tb), WM_COMMAND, wp, lp);
}

int ButtonWithKey(HWND tb, wchar_t key) {
  for (int i = 0; i < ButtonCount(tb); ++i) {
    TBBUTTON b;
    if (!Pressable(tb, i) || !GetButton(tb, i, b)) continue;
    wchar_t text[128] = {};
    ::SendMessageW(tb, TB_GETBUTTONTEXTW, b.idCommand, reinterpret_cast<LPARAM>(text));
    if (AccessKey(text) == key) return i;
  }
  return -1;
}

// The dialog manager calls the message filter before it looks at a message
// (IsDialogMessage, also inside modal dialog loops): Alt + a toolbar button's
// key is taken here, where the message is still the user's key. The command is
// posted, so that a button that opens a menu or a modal window runs from the
// window's own loop, not from inside the filter.
LRESULT CALLBACK AccessKeyFilter(int code, WPARAM wp, LPARAM lp) {
  if (code == MSGF_DIALOGBOX && lp) {
    const MSG& m = *reinterpret_cast<const MSG*>(lp);
    if (m.message == WM_SYSCHAR && m.hwnd) {
      const wchar_t typed = static_cast<wchar_t>(m.wParam);
      const wchar_t key = Lower(std::wstring_view(&typed, 1))[0];
      const HWND root = ::GetAncestor(m.hwnd, GA_ROOT);
      for (HWND tb : g_toolbars) {
        if (::GetAncestor(tb, GA_ROOT) != root || !::IsWindowVisible(tb) ||
            !::IsWindowEnabled(tb))
          continue;
        const int i = ButtonWithKey(tb, key);
        if (i < 0) continue;
        Press(tb, i, true);
        return 1;
      }
    }
  }
  return ::CallNextHookEx(nullptr, code, wp, lp);
}

void PaintFocusFrame(HWND tb, const KeyState& s, HRGN updated) {
  RECT r{};
  if (!::SendMessageW(tb, TB_GETITEMRECT, s.current, reinterpret_cast<LPARAM>(&r))) return;
  ::InflateRect(&r, -3, -3);
  HDC dc = ::GetDC(tb);
  // Only where the toolbar has just painted: elsewhere the frame is still
  // there, and drawing it again would wipe it out (it is drawn by XOR).
  ::SelectClipRgn(dc, updated);
  ::DrawFocusRect(dc, &r);
  ::ReleaseDC(tb, dc);
}

LRESULT CALLBACK KeyProc(HWND tb, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
  auto& s = *reinterpret_cast<KeyState*>(ref);
  switch (msg) {
    case WM_GETDLGCODE: {
      LRESULT code = ::DefSubclassProc(tb, msg, wp, lp) | DLGC_WANTARROWS;
      const auto* m = reinterpret_cast<const MSG*>(lp);
      if (m && m->message == WM_KEYDOWN && m->wParam == VK_RETURN) code |= DLGC_WANTMESSAGE;
      return code;
    }
    case WM_KEYDOWN:
      switch (wp) {
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
          const int step = wp == VK_LEFT || wp == VK_UP ? -1 : 1;
          const int next = Step(tb, s.current, step);
          if (next >= 0) SetCurrent(tb, s, next);
          return 0;
        }
        case VK_HOME:
        case VK_END: {
          const int next = wp == VK_HOME ? Step(tb, -1, 1) : Step(tb, ButtonCount(tb), -1);
          if (next >= 0) SetCurrent(tb, s, next);
          return 0;
        }
        case VK_RETURN:
        case VK_SPACE:
          Press(tb, s.current, false);
          return 0;
      }
      break;
    case WM_SETFOCUS: {
      const LRESULT r = ::DefSubclassProc(tb, msg, wp, lp);
      SetCurrent(tb, s, Pressable(tb, s.current) ? s.current : Step(tb, -1, 1));
      return r;
    }
    case WM_KILLFOCUS: {
      const LRESULT r = ::DefSubclassProc(tb, msg, wp, lp);
      ::SendMessageW(tb, TB_SETHOTITEM, static_cast<WPARAM>(-1), 0);
      InvalidateButton(tb, s.current);
      return r;
    }
    case WM_PAINT:
      if (wp == 0 && ::GetFocus() == tb && s.current >= 0) {
        HRGN updated = ::CreateRectRgn(0, 0, 0, 0);
        const int kind = ::GetUpdateRgn(tb, updated, FALSE);
        const LRESULT r = ::DefSubclassProc(tb, msg, wp, lp);
        if (kind != ERROR && kind != NULLREGION) PaintFocusFrame(tb, s, updated);
        ::DeleteObject(updated);
        return r;
      }
      break;
    case WM_NCDESTROY:
      ::RemoveWindowSubclass(tb, &KeyProc, kSubclassId);
      g_toolbars.erase(std::remove(g_toolbars.begin(), g_toolbars.end(), tb), g_toolbars.end());
      if (g_toolbars.empty() && g_filter) {
        ::UnhookWindowsHookEx(g_filter);
        g_filter = nullptr;
      }
      delete &s;
      return ::DefSubclassProc(tb, msg, wp, lp);
  }
  return ::DefSubclassProc(tb, msg, wp, lp);
}

}  // namespace

void MakeToolbarKeyboardUsable(HWND toolbar) {
  if (!toolbar || std::find(g_toolbars.begin(), g_toolbars.end(), toolbar) != g_toolbars.end())
    return;
  auto* state = new KeyState;
  if (!::SetWindowSubclass(toolbar, &KeyProc, kSubclassId, reinterpret_cast<DWORD_PTR>(state))) {
    delete state;
    return;
  }
  ::SetWindowLongW(toolbar, GWL_STYLE, ::GetWindowLongW(toolbar, GWL_STYLE) | WS_TABSTOP);
  g_toolbars.push_back(toolbar);
  if (!g_filter)
    g_filter = ::SetWindowsHookExW(WH_MSGFILTER, &AccessKeyFilter, nullptr, ::GetCurrentThreadId());
}

}  // namespace vx
