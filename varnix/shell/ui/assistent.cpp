/*
 * Draws and places the yellow explanation balloon. Create registers the class and makes the window
 * as a hidden child. OwnedWindowProc then routes messages to Handle, which builds the read-only
 * edit and the first picture on WM_CREATE. ShowAssistantText turns the balloon into an owned
 * top-level window, sizes the edit to the text and makes a new balloon picture through
 * MakeBalloonPicture. SetBackPicture then cuts the window's shape from that picture with
 * RegionFromPicture. The members picture_, yellow_ and formerParent_ carry the state between these
 * calls. formerParent_ being set is what marks the balloon as detached.
 */
#include "varnix/shell/ui/assistent.h"

#include <algorithm>
#include <vector>

#include "common/ui/window.h"

namespace vx {
namespace {

// The same yellow fills the balloon body, the edit's background and the fallback fill, so the text
// field blends into the balloon.
constexpr COLORREF kYellow = RGB(255, 255, 192);
// This is the narrowest width the text field gets, in pixels, however short the text.
constexpr int kMinTextWidth = 120;
// This is the wrap width handed to DrawText. Lines longer than this break onto further lines.
constexpr int kMaxTextWidth = 280;

}  // namespace

bool Assistent::Register() {
  return RegisterWindowClass(kAssistentClass, &OwnedWindowProc<Assistent>, nullptr, nullptr);
}

HWND Assistent::Create(HWND parent) {
  if (!Register()) return nullptr;
  return ::CreateWindowExW(0, kAssistentClass, L"", WS_CHILD | WS_CLIPCHILDREN, 0, 0, 200, 80,
                           parent, nullptr, ::GetModuleHandleW(nullptr), nullptr);
}

// The class name is checked before GWLP_USERDATA is trusted, so a window of any other class gives
// nullptr instead of foreign data cast to Assistent.
Assistent* Assistent::From(HWND hwnd) {
  wchar_t cls[32] = {};
  if (!hwnd || !::GetClassNameW(hwnd, cls, 32) || _wcsicmp(cls, kAssistentClass) != 0)
    return nullptr;
  return reinterpret_cast<Assistent*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

LRESULT Assistent::Handle(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CREATE:
      OnCreate();
      return 0;
    case WM_DESTROY:
      OnDestroy();
      return 0;
    // Paint covers the whole client area with the picture or the yellow fill, so erasing first is
    // skipped.
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(hwnd_, &ps);
      Paint(dc);
      ::EndPaint(hwnd_, &ps);
      return 0;
    }
    case WM_CTLCOLORSTATIC:  // a read-only edit asks with this message
    case WM_CTLCOLOREDIT:
      // Only the balloon's own edit gets the yellow. SetBkColor colours the cells behind the text,
      // and the returned brush colours the rest of the field.
      if (reinterpret_cast<HWND>(lp) == edit_) {
        ::SetBkColor(reinterpret_cast<HDC>(wp), kYellow);
        return reinterpret_cast<LRESULT>(yellow_);
      }
      break;
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;  // the balloon never takes the focus from the main window
  }
  return ::DefWindowProcW(hwnd_, msg, wp, lp);
}

// The edit starts at a placeholder size that FitToText replaces. The first picture matches the
// 200x80 size from Create.
void Assistent::OnCreate() {
  yellow_ = ::CreateSolidBrush(kYellow);
  edit_ = ::CreateWindowExW(0, L"EDIT", L"",
                            WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_READONLY, kMargin,
                            kMargin, 100, 40, hwnd_, nullptr, ::GetModuleHandleW(nullptr),
                            nullptr);
  ::SendMessageW(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)),
                 FALSE);
  RECT rc;
  ::GetClientRect(hwnd_, &rc);
  SetBackPicture(MakeBalloonPicture(rc.right, rc.bottom));
}

// The edit is a child window and is destroyed with this one. Only the two GDI objects need freeing
// here.
void Assistent::OnDestroy() {
  if (picture_) ::DeleteObject(picture_);
  if (yellow_) ::DeleteObject(yellow_);
  picture_ = nullptr;
  yellow_ = nullptr;
}

// This takes ownership of picture and frees the previous one. A null picture leaves the current
// window region as it is.
void Assistent::SetBackPicture(HBITMAP picture) {
  if (picture_) ::DeleteObject(picture_);
  picture_ = picture;
  if (!picture_) return;
  // The window owns the region from here on.
  if (HRGN rgn = RegionFromPicture(picture_, kBalloonMaskColour))
    if (!::SetWindowRgn(hwnd_, rgn, TRUE)) ::DeleteObject(rgn);
}

void Assistent::Paint(HDC dc) {
  RECT rc;
  ::GetClientRect(hwnd_, &rc);
  if (!picture_) {
    HBRUSH b = ::CreateSolidBrush(kYellow);
    ::FillRect(dc, &rc, b);
    ::DeleteObject(b);
    return;
  }
  HDC mem = ::CreateCompatibleDC(dc);
  HGDIOBJ old = ::SelectObject(mem, picture_);
  ::BitBlt(dc, 0, 0, rc.right, rc.bottom, mem, 0, 0, SRCCOPY);
  ::SelectObject(mem, old);
  ::DeleteDC(mem);
}

void Assistent::Hide() { ::ShowWindow(hwnd_, SW_HIDE); }

// Calling this again while detached does nothing. The top-level window of the parent becomes the
// owner, and WS_EX_TOOLWINDOW keeps the balloon off the taskbar.
void Assistent::Detach() {
  if (formerParent_) return;
  HWND parent = ::GetParent(hwnd_);
  if (!parent) return;
  HWND owner = ::GetAncestor(parent, GA_ROOT);
  LONG_PTR style = ::GetWindowLongPtrW(hwnd_, GWL_STYLE);
  ::SetWindowLongPtrW(hwnd_, GWL_STYLE, (style & ~WS_CHILD) | WS_POPUP);
  ::SetParent(hwnd_, nullptr);
  // The owner of a top-level window lives where a child keeps its parent.
  ::SetWindowLongPtrW(hwnd_, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
  ::SetWindowLongPtrW(hwnd_, GWL_EXSTYLE,
                      ::GetWindowLongPtrW(hwnd_, GWL_EXSTYLE) | WS_EX_TOOLWINDOW);
  // Stored for two reasons: it marks the balloon as detached and tells Reattach where to go back.
  formerParent_ = parent;
}

// The owner is cleared first, then the window becomes a child of the stored parent again.
void Assistent::Reattach() {
  if (!formerParent_) return;
  HWND parent = formerParent_;
  formerParent_ = nullptr;
  ::SetWindowLongPtrW(hwnd_, GWLP_HWNDPARENT, 0);
  LONG_PTR style = ::GetWindowLongPtrW(hwnd_, GWL_STYLE);
  ::SetWindowLongPtrW(hwnd_, GWL_STYLE, (style & ~WS_POPUP) | WS_CHILD);
  ::SetParent(hwnd_, parent);
}

void Assistent::ShowAssistant(int textId, int xTwips, int yTwips) {
  // A textId of 0 or less becomes an empty text, which hides the balloon and reattaches it.
  ShowAssistantText(textId > 0 ? LoadResString(textId) : std::wstring(), xTwips, yTwips);
}

void Assistent::ShowAssistantText(std::wstring_view text, int xTwips, int yTwips) {
  // Hiding first means resizing and moving never show a half-updated balloon.
  Hide();
  if (text.empty()) {
    Reattach();
    return;
  }
  std::wstring lines;
  lines.reserve(text.size() + 8);
  for (wchar_t c : text) {
    // Each '§' becomes CR LF, which the multi-line edit needs for a line break. For example
    // "Eins§Zwei" shows on two lines.
    if (c == L'\u00A7')
      lines += L"\r\n";
    else
      lines += c;
  }
  ::SetWindowTextW(edit_, lines.c_str());
  // The balloon is detached before it is placed, so that SetWindowPos takes screen coordinates
  // rather than coordinates inside the parent's client area.
  Detach();
  FitToText(lines);
  // Twips become pixels by integer division, for example 1500 twips at 15 twips per pixel gives
  // 100. max(1, …) guards against a zero divisor.
  const int x = xTwips / std::max(1, TwipsPerPixelX());
  const int y = yTwips / std::max(1, TwipsPerPixelY());
  ::SetWindowPos(hwnd_, HWND_TOP, x, y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  ::ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
}

// Text field as large as the text's lines, the balloon a margin around it plus
// the tail, and a new picture (and shape) of that size.
void Assistent::FitToText(const std::wstring& text) {
  // The text is measured with the edit's own font, so the size matches what the edit draws.
  HDC dc = ::GetDC(edit_);
  HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(edit_, WM_GETFONT, 0, 0)));
  // Long explanations wrap at a width a reader takes in at a glance, instead of
  // running across the screen on one line.
  RECT calc{0, 0, kMaxTextWidth, 0};
  ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &calc,
              DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS | DT_WORDBREAK);
  TEXTMETRICW tm{};
  ::GetTextMetricsW(dc, &tm);
  ::SelectObject(dc, old);
  ::ReleaseDC(edit_, dc);
  // A trailing empty line still takes room in the edit field.
  const int textWidth = std::max<int>(kMinTextWidth, calc.right - calc.left + 8);
  // tmHeight keeps at least one line of height even for text that measures as empty. For example,
  // text measured at 200x32 gives a text field of 208x36 and a balloon of 224x68.
  const int textHeight = std::max<int>(tm.tmHeight, calc.bottom - calc.top) + 4;
  ::MoveWindow(edit_, kMargin, kMargin, textWidth, textHeight, TRUE);
  const int width = textWidth + 2 * kMargin;
  const int height = textHeight + 2 * kMargin + kTailHeight;
  ::SetWindowPos(hwnd_, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The new picture also reshapes the window, through SetBackPicture.
  SetBackPicture(MakeBalloonPicture(width, height));
}

// Returns nullptr when there is no height left for the body above the tail. Otherwise the caller
// owns the bitmap.
HBITMAP Assistent::MakeBalloonPicture(int width, int height) {
  if (width <= 0 || height <= kTailHeight) return nullptr;
  // The bitmap is made compatible with the screen so it matches the display's colour format.
  HDC screen = ::GetDC(nullptr);
  HDC mem = ::CreateCompatibleDC(screen);
  HBITMAP bmp = ::CreateCompatibleBitmap(screen, width, height);
  ::ReleaseDC(nullptr, screen);
  if (!bmp) {
    ::DeleteDC(mem);
    return nullptr;
  }
  HGDIOBJ oldBmp = ::SelectObject(mem, bmp);
  RECT all{0, 0, width, height};
  HBRUSH mask = ::CreateSolidBrush(kBalloonMaskColour);
  ::FillRect(mem, &all, mask);
  ::DeleteObject(mask);
  HBRUSH body = ::CreateSolidBrush(kYellow);
  HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  HGDIOBJ oldBrush = ::SelectObject(mem, body);
  HGDIOBJ oldPen = ::SelectObject(mem, pen);
  // RoundRect excludes its right and bottom edges, so the body's lower border lies on row
  // bodyBottom-1. The tail's top edge lies on that same row, which joins the two.
  const int bodyBottom = height - kTailHeight;
  ::RoundRect(mem, 0, 0, width, bodyBottom, 16, 16);
  const POINT tail[3] = {{16, bodyBottom - 1}, {12, height - 1}, {32, bodyBottom - 1}};
  ::Polygon(mem, tail, 3);
  ::SelectObject(mem, oldPen);
  ::SelectObject(mem, oldBrush);
  ::DeleteObject(pen);
  ::DeleteObject(body);
  ::SelectObject(mem, oldBmp);
  ::DeleteDC(mem);
  return bmp;
}

// Scans the picture row by row. Each run of pixels that differ from the mask colour adds a
// rectangle one pixel high. For example, row 5 reading mask, mask, yellow, yellow, yellow, mask
// adds (2,5)-(5,6). A picture made only of mask colour gives an empty region, and any failure
// gives nullptr.
HRGN RegionFromPicture(HBITMAP picture, COLORREF maskColour) {
  BITMAP bm{};
  if (!picture || !::GetObjectW(picture, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0)
    return nullptr;
  const int w = bm.bmWidth, h = bm.bmHeight;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;  // top-down rows
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  // w*h is computed in size_t, so the product does not overflow int.
  std::vector<DWORD> px(static_cast<size_t>(w) * h);
  HDC dc = ::CreateCompatibleDC(nullptr);
  const int rows = ::GetDIBits(dc, picture, 0, h, px.data(), &bi, DIB_RGB_COLORS);
  ::DeleteDC(dc);
  // If GetDIBits copies fewer rows than the picture has, the function gives no region rather than
  // one built from partly filled pixels.
  if (rows != h) return nullptr;
  // DIB pixels are 0x00RRGGBB, a COLORREF is 0x00BBGGRR.
  const DWORD key = (GetRValue(maskColour) << 16) | (GetGValue(maskColour) << 8) |
                    GetBValue(maskColour);
  HRGN region = ::CreateRectRgn(0, 0, 0, 0);
  for (int y = 0; y < h; ++y) {
    int x = 0;
    while (x < w) {
      while (x < w && (px[static_cast<size_t>(y) * w + x] & 0xFFFFFF) == key) ++x;
      const int start = x;
      while (x < w && (px[static_cast<size_t>(y) * w + x] & 0xFFFFFF) != key) ++x;
      // Only runs with at least one pixel add a rectangle.
      if (x > start) {
        HRGN run = ::CreateRectRgn(start, y, x, y + 1);
        ::CombineRgn(region, region, run, RGN_OR);
        ::DeleteObject(run);
      }
    }
  }
  return region;
}

}  // namespace vx
