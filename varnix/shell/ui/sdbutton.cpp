/*
 * Draws and drives a flat picture button as a window class of its own. Handle turns mouse, key,
 * focus and enable messages into changes of state_ and the flags touched_, pressed_ and
 * leftWhilePressed_. DrawState only records the state and invalidates, and Paint draws icon,
 * relief caption and edge from state_ on the next paint. The button holds the mouse capture while
 * the pointer is over it or a press is held, and releasing_ tells its own capture release from one
 * taken by another window. The parent hears of changes through WM_NOTIFY (kSdnTouched) and
 * WM_COMMAND (BN_CLICKED), both sent synchronously. MakeDiscIcon builds a round icon at run time.
 */
#include "varnix/shell/ui/sdbutton.h"

#include <windowsx.h>

#include <vector>

#include "common/ui/window.h"

namespace vx {
namespace {

// Gap in pixels between the icon and the button edge, and between the icon and the caption.
constexpr int kIconMargin = 10;
constexpr int kCaptionLeft = 53;  // caption start when the icon is at the left

// A null icon, or one GetIconInfo cannot read, gives 0 × 0, so Paint then draws no icon and lays
// out as if it had none.
SIZE IconSize(HICON icon) {
  SIZE s{0, 0};
  ICONINFO info{};
  if (!icon || !::GetIconInfo(icon, &info)) return s;
  BITMAP bm{};
  if (::GetObjectW(info.hbmMask, sizeof bm, &bm)) {
    s.cx = bm.bmWidth;
    s.cy = info.hbmColor ? bm.bmHeight : bm.bmHeight / 2;  // monochrome icons stack AND/XOR
  }
  // GetIconInfo hands out bitmaps that the caller owns, so both must be deleted here or every
  // paint would leak two GDI objects.
  if (info.hbmColor) ::DeleteObject(info.hbmColor);
  if (info.hbmMask) ::DeleteObject(info.hbmMask);
  return s;
}

}  // namespace

// Create calls this every time, and Create gives nullptr whenever it fails. The white class brush
// matches the default backColor_.
bool sdButton::Register() {
  return RegisterWindowClass(kSdButtonClass, &OwnedWindowProc<sdButton>, nullptr,
                             static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
}

HWND sdButton::Create(HWND parent, int id, const RECT& rect, const std::wstring& caption,
                      DWORD extraStyle) {
  // A child window's id travels in the HMENU parameter.
  if (!Register()) return nullptr;
  return ::CreateWindowExW(0, kSdButtonClass, caption.c_str(),
                           WS_CHILD | WS_VISIBLE | extraStyle, rect.left, rect.top,
                           rect.right - rect.left, rect.bottom - rect.top, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           ::GetModuleHandleW(nullptr), nullptr);
}

// Checking the class before reading GWLP_USERDATA keeps From from returning the user data of
// another window class; a null handle, an unreadable class name or a foreign class all give
// nullptr.
sdButton* sdButton::From(HWND hwnd) {
  wchar_t cls[32] = {};
  if (!hwnd || !::GetClassNameW(hwnd, cls, 32) || _wcsicmp(cls, kSdButtonClass) != 0)
    return nullptr;
  return reinterpret_cast<sdButton*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

// A window created with WS_DISABLED starts in state 4, any other in state 0.
sdButton::sdButton(HWND h)
    : hwnd_(h),
      backColor_(RGB(255, 255, 255)),
      state_((::GetWindowLongW(h, GWL_STYLE) & WS_DISABLED) ? kSdDisabled : kSdFlat) {}

LRESULT sdButton::Handle(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_MOUSEMOVE:
      // GET_X_LPARAM keeps the sign, and while the button holds the capture, points left of or
      // above it arrive as negative coordinates.
      OnMouseMove(wp, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
      return 0;
    case WM_LBUTTONDOWN:
    // The second click of a double click is handled as a new press.
    case WM_LBUTTONDBLCLK:
      OnButtonDown();
      return 0;
    case WM_LBUTTONUP:
      OnButtonUp(POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
      return 0;
    case WM_CAPTURECHANGED:
      // lp is the window that gets the capture. Our own ReleaseCapture (releasing_) and a capture
      // we take ourselves are not a loss.
      if (!releasing_ && reinterpret_cast<HWND>(lp) != hwnd_) OnCaptureLost();
      return 0;
    case WM_SETFOCUS:
      OnFocus(true);
      return 0;
    case WM_KILLFOCUS:
      OnFocus(false);
      return 0;
    case WM_ENABLE:
      OnEnable(wp != 0);
      return 0;
    case WM_SIZE:
      ::InvalidateRect(hwnd_, nullptr, TRUE);
      return 0;
    case WM_SETTEXT: {
      // DefWindowProc stores the new text first; Paint reads the window text, so the repaint must
      // come after.
      const LRESULT r = ::DefWindowProcW(hwnd_, msg, wp, lp);
      ::InvalidateRect(hwnd_, nullptr, TRUE);
      return r;
    }
    case WM_ERASEBKGND:
      return 1;  // Paint fills the whole client area
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(hwnd_, &ps);
      Paint(dc);
      ::EndPaint(hwnd_, &ps);
      return 0;
    }
    case WM_PRINTCLIENT:
      Paint(reinterpret_cast<HDC>(wp));
      return 0;
    case WM_GETDLGCODE: {
      // Enter and the space bar press the focused button (as a push button);
      // without DLGC_WANTMESSAGE the dialog keys would take Enter for IDOK.
      const MSG* m = reinterpret_cast<const MSG*>(lp);
      // lp can be null when the message is sent without a key message.
      if (m && m->message == WM_KEYDOWN && (m->wParam == VK_RETURN || m->wParam == VK_SPACE))
        return DLGC_BUTTON | DLGC_WANTMESSAGE;
      return DLGC_BUTTON;
    }
    case WM_KEYDOWN:
      // Bit 30 of lParam is set on auto-repeat, so a held key clicks only once, and a disabled
      // button takes no key. UpdateWindow paints the pressed look at once, before the final state
      // and the click.
      if ((wp == VK_RETURN || wp == VK_SPACE) && !(lp & (1 << 30)) && state_ != kSdDisabled) {
        DrawState(kSdPressed);
        ::UpdateWindow(hwnd_);
        DrawState(hasFocus_ ? kSdRaised : kSdFlat);
        NotifyClick();
        return 0;
      }
      // Other keys, and Enter or space refused above, go on to DefWindowProc.
      break;
  }
  return ::DefWindowProcW(hwnd_, msg, wp, lp);
}

// Takes client coordinates; PtInRect leaves out the right and bottom edge, so x = width already
// counts as outside.
bool sdButton::Inside(POINT pt) const {
  RECT rc;
  ::GetClientRect(hwnd_, &rc);
  return ::PtInRect(&rc, pt) != FALSE;
}

// Mouse protocol. Without a held button, entering raises the button and takes
// the capture (the only way to see the pointer leave), leaving flattens it.
// With the button pressed inside, moving out shows "raised" and moving back in
// "pressed" again; the release decides between Click and nothing.
void sdButton::OnMouseMove(WPARAM keys, POINT pt) {
  const bool inside = Inside(pt);
  if (pressed_) {
    // Only crossing the edge redraws: leftWhilePressed_ records which side the pointer was last
    // on.
    if (!inside && !leftWhilePressed_) {
      leftWhilePressed_ = true;
      DrawState(kSdRaised);
    } else if (inside && leftWhilePressed_) {
      leftWhilePressed_ = false;
      DrawState(kSdPressed);
    }
    return;
  }
  if (keys & MK_LBUTTON) return;  // a press that began elsewhere
  // touched_ makes Touched(true) go out once per entry, however many moves follow inside.
  if (inside && !touched_) {
    touched_ = true;
    ::SetCapture(hwnd_);
    DrawState(kSdRaised);
    NotifyTouched(true);
  } else if (!inside && touched_) {
    // Flatten releases the capture, which also ends these move messages once the pointer is
    // outside.
    Flatten();
    NotifyTouched(false);
  }
}

void sdButton::OnButtonDown() {
  // Only a button with WS_TABSTOP takes the focus on a press.
  if (::GetWindowLongW(hwnd_, GWL_STYLE) & WS_TABSTOP) ::SetFocus(hwnd_);
  pressed_ = true;
  leftWhilePressed_ = false;
  // The capture makes sure WM_LBUTTONUP reaches the button even when the release happens outside
  // it.
  if (::GetCapture() != hwnd_) ::SetCapture(hwnd_);
  DrawState(kSdPressed);
}

void sdButton::OnButtonUp(POINT pt) {
  // A release without a press that began on this button is ignored.
  if (!pressed_) return;
  pressed_ = false;
  const bool clicked = !leftWhilePressed_ && Inside(pt);
  leftWhilePressed_ = false;
  // Touched(false) goes out before Click, and a parent that closes the button on it is caught by
  // the IsWindow check.
  NotifyTouched(false);
  if (!::IsWindow(hwnd_)) return;  // the parent may have closed us
  if (clicked) {
    // After a click the button stays raised and keeps the capture, so moving off it is still seen.
    touched_ = true;
    DrawState(kSdRaised);
    NotifyClick();
  } else {
    // A release outside, or after leaving, ends with no click and gives up the capture.
    Flatten();
  }
}

void sdButton::OnCaptureLost() {
  // Another window took the mouse (a menu, a message box): nothing is touched
  // or pressed any more.
  const bool wasTouched = touched_ || pressed_;
  // All three flags are cleared together, so the next move starts a fresh touch.
  touched_ = pressed_ = leftWhilePressed_ = false;
  if (state_ != kSdDisabled) DrawState(hasFocus_ ? kSdRaised : kSdFlat);
  if (wasTouched) NotifyTouched(false);
}

void sdButton::OnFocus(bool got) {
  // Without WS_TABSTOP focus changes are ignored completely and hasFocus_ stays false.
  if (!(::GetWindowLongW(hwnd_, GWL_STYLE) & WS_TABSTOP)) return;
  hasFocus_ = got;
  if (state_ == kSdDisabled) return;
  // Losing the focus while the pointer is still on the button keeps it raised.
  if (got)
    DrawState(kSdRaised);
  else if (!touched_)
    DrawState(kSdFlat);
}

void sdButton::OnEnable(bool on) {
  if (on) {
    DrawState(kSdFlat);
  } else {
    // Flatten also drops the capture and the touched flag; it may first draw state 0, and state 4
    // then replaces that before the next paint.
    pressed_ = leftWhilePressed_ = false;
    Flatten();
    DrawState(kSdDisabled);
  }
}

void sdButton::Flatten() {
  touched_ = false;
  if (::GetCapture() == hwnd_) {
    // WM_CAPTURECHANGED is sent during ReleaseCapture itself, so releasing_ must be set around the
    // call.
    releasing_ = true;
    ::ReleaseCapture();
    releasing_ = false;
  }
  if (!hasFocus_ && state_ != kSdDisabled) DrawState(kSdFlat);
}

// No painting happens here: the state shows with the next WM_PAINT.
void sdButton::DrawState(int state) {
  state_ = state;
  ::InvalidateRect(hwnd_, nullptr, FALSE);
}

void sdButton::NotifyTouched(bool touched) {
  NMSDTOUCH n{};
  n.hdr.hwndFrom = hwnd_;
  // idFrom carries the control id, and the same id goes in wParam, as WM_NOTIFY expects.
  n.hdr.idFrom = static_cast<UINT_PTR>(::GetDlgCtrlID(hwnd_));
  n.hdr.code = kSdnTouched;
  n.touched = touched;
  ::SendMessageW(::GetParent(hwnd_), WM_NOTIFY, n.hdr.idFrom, reinterpret_cast<LPARAM>(&n));
}

void sdButton::NotifyClick() {
  // This sends the same WM_COMMAND a standard push button sends when clicked.
  const int id = ::GetDlgCtrlID(hwnd_);
  ::SendMessageW(::GetParent(hwnd_), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(hwnd_));
}

HICON sdButton::IconFor(int state) const {
  // Without an active picture every state shows picture_; with one, only state 0 shows picture_.
  return (state != kSdFlat && activePicture_) ? activePicture_ : picture_;
}

void sdButton::SetPicture(HICON icon) {
  // The handle is only stored, not copied or destroyed; the setters only invalidate without
  // erasing.
  picture_ = icon;
  ::InvalidateRect(hwnd_, nullptr, FALSE);
}
void sdButton::SetActivePicture(HICON icon) {
  activePicture_ = icon;
  ::InvalidateRect(hwnd_, nullptr, FALSE);
}
void sdButton::SetBackPicture(HBITMAP bitmap) {
  backPicture_ = bitmap;
  ::InvalidateRect(hwnd_, nullptr, FALSE);
}
void sdButton::SetBackColor(COLORREF colour) {
  backColor_ = colour;
  ::InvalidateRect(hwnd_, nullptr, FALSE);
}
void sdButton::SetIconRight(bool right) {
  iconRight_ = right;
  ::InvalidateRect(hwnd_, nullptr, FALSE);
}

// Layout of one state (o = 2 pressed, -1 raised, else 0):
//   icon      x = 10 + o (right: width - icon - 10 + o), vertically centred + o
//   caption   from 53 + o (right: 10 + o) to width - 10 (right: icon left - 10),
//             word-wrapped, vertically centred + o; light grey first, then black
//             1 pixel (raised: 2) up and left of it, which gives the relief
//   frame     raised: soft raised edge; pressed: soft sunken edge
void sdButton::Paint(HDC dc) {
  RECT rc;
  ::GetClientRect(hwnd_, &rc);
  const int width = rc.right, height = rc.bottom;
  const int s = state_;
  // The offset moves icon and caption: with a 32-pixel icon at the left, pressed draws it at x =
  // 12, raised at x = 9.
  const int o = s == kSdPressed ? 2 : s == kSdRaised ? -1 : 0;

  HBRUSH back = ::CreateSolidBrush(backColor_);
  ::FillRect(dc, &rc, back);
  ::DeleteObject(back);
  // The back picture is copied at its own scale from its top-left corner, over the fill colour.
  if (backPicture_) {
    HDC mem = ::CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(mem, backPicture_);
    ::BitBlt(dc, 0, 0, width, height, mem, 0, 0, SRCCOPY);
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
  }

  const HICON icon = IconFor(s);
  const SIZE is = IconSize(icon);
  // With the icon at the right, a 200-wide button and a 32-pixel icon in the raised state put it
  // at x = 200 − 32 − 10 − 1 = 157.
  const int iconX = iconRight_ ? width - is.cx - kIconMargin + o : kIconMargin + o;
  if (icon) {
    ::DrawIconEx(dc, iconX, (height - is.cy) / 2 + o, icon, is.cx, is.cy, 0, nullptr,
                 DI_NORMAL);
  }

  const int len = ::GetWindowTextLengthW(hwnd_);
  // One extra element leaves room for the terminator, which GetWindowTextW always writes.
  std::vector<wchar_t> text(static_cast<size_t>(len) + 1, L'\0');
  ::GetWindowTextW(hwnd_, text.data(), len + 1);
  RECT tr;
  tr.left = iconRight_ ? kIconMargin + o : kCaptionLeft + o;
  // Only the left edge of the caption moves with o; the right edge is fixed at 10 from the edge or
  // from the icon.
  tr.right = iconRight_ ? iconX - kIconMargin : width - kIconMargin;
  tr.top = 0;
  tr.bottom = height;
  HGDIOBJ oldFont = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
  RECT calc = tr;
  ::DrawTextW(dc, text.data(), len, &calc, DT_WORDBREAK | DT_CENTER | DT_CALCRECT);
  const int textHeight = calc.bottom - calc.top;
  tr.top = (height - textHeight) / 2 + o;
  tr.bottom = tr.top + textHeight;
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, RGB(192, 192, 192));
  ::DrawTextW(dc, text.data(), len, &tr, DT_WORDBREAK | DT_CENTER);
  // The black copy sits 1 pixel (raised: 2) up and left of the grey one; a disabled button draws
  // it in the system grey text colour.
  const int shift = s == kSdRaised ? 2 : 1;
  ::OffsetRect(&tr, -shift, -shift);
  ::SetTextColor(dc, s == kSdDisabled ? ::GetSysColor(COLOR_GRAYTEXT) : RGB(0, 0, 0));
  ::DrawTextW(dc, text.data(), len, &tr, DT_WORDBREAK | DT_CENTER);
  ::SelectObject(dc, oldFont);

  // The edges are drawn after the text, so they stay on top of a caption that reaches the border.
  if (s == kSdRaised) ::DrawEdge(dc, &rc, BDR_RAISEDINNER, BF_RECT | BF_SOFT);
  if (s == kSdPressed) ::DrawEdge(dc, &rc, BDR_SUNKENOUTER, BF_RECT | BF_SOFT);
  if (hasFocus_ && s != kSdDisabled) {
    // The focus rectangle sits 3 pixels inside the border; a disabled button never draws it.
    RECT focus = rc;
    ::InflateRect(&focus, -3, -3);
    ::DrawFocusRect(dc, &focus);
  }
}

HICON MakeDiscIcon(int size, COLORREF colour) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = size;
  // A negative height makes the colour DIB top-down, so row y of px is screen row y.
  bi.bmiHeader.biHeight = -size;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP color = ::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!color) return nullptr;
  // Each mask row is padded to a multiple of 16 bits, as CreateBitmap wants: size 32 gives (32 +
  // 15) / 16 × 2 = 4 bytes. 0xFF starts every pixel as transparent.
  std::vector<BYTE> mask(static_cast<size_t>((size + 15) / 16 * 2) * size, 0xFF);
  const int stride = (size + 15) / 16 * 2;
  auto* px = static_cast<DWORD*>(bits);
  // The disc is tested at pixel centres with a radius 1 below half the size, which leaves a
  // transparent border.
  const double r = size / 2.0 - 1;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const double dx = x + 0.5 - size / 2.0, dy = y + 0.5 - size / 2.0;
      const bool in = dx * dx + dy * dy <= r * r;
      // DIB pixels are 0xAARRGGBB, while a COLORREF holds red in its low byte, so the channels are
      // rebuilt one by one with full alpha inside the disc.
      px[y * size + x] = in ? (0xFF000000u | (GetRValue(colour) << 16) |
                               (GetGValue(colour) << 8) | GetBValue(colour))
                            : 0;
      // The highest bit of each mask byte is the leftmost pixel; a cleared bit makes the pixel
      // opaque.
      if (in) mask[static_cast<size_t>(y * stride + x / 8)] &= static_cast<BYTE>(~(0x80 >> (x % 8)));
    }
  }
  HBITMAP maskBmp = ::CreateBitmap(size, size, 1, 1, mask.data());
  ICONINFO ii{};
  ii.fIcon = TRUE;
  ii.hbmMask = maskBmp;
  ii.hbmColor = color;
  // CreateIconIndirect copies both bitmaps, so they are deleted here and only the icon is
  // returned.
  HICON icon = ::CreateIconIndirect(&ii);
  ::DeleteObject(maskBmp);
  ::DeleteObject(color);
  return icon;
}

}  // namespace vx
