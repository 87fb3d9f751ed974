#pragma once
// The window-message protocol between Varnix and its installation scanner
// Zelvin. All messages are sent (SendMessage), never posted; a WM_COPYDATA
// block belongs to its sender and is copied by the receiver during the call.
//
//   message                    from -> to       wParam             lParam
//   WM_GETHANDLE      1029     Zelvin -> Varnix  Zelvin's window    Varnix's window
//   WM_SENDSTATUSHANDLE 1030   Varnix -> Zelvin  status text field  Zelvin's window
//   WM_SENDPROGRESSHANDLE 1031 Varnix -> Zelvin  progress text field Zelvin's window
//   WM_SCANBEGIN      1032     Varnix -> Zelvin  Varnix's window    Zelvin's window
//   WM_SCANEND        1033     Zelvin -> Varnix  0 or Zelvin's      0 or Varnix's
//   WM_SCANCANCEL     1034     Varnix -> Zelvin  Varnix's window    Zelvin's window
//   WM_COPYDATA       74       Zelvin -> Varnix  Zelvin's window    "Title;Date;result file"
//   WM_COPYDATA       74       Varnix -> Zelvin  Varnix's window    the installation's title
// The copy-data bytes are 8-bit text in the lossless 1252 form
// (common/win1252ref.h) followed by one zero byte, which the byte count
// includes; the scanner's text is at most 255 bytes before the zero.
//
// Varnix's window is the top-level window titled exactly "Varnix" that belongs
// to the process which started the scanner; the text fields must belong to that
// process too. Each side ignores messages whose handles do not match: Varnix
// takes WM_GETHANDLE only from a window of the scanner process it started.
#include <windows.h>

namespace vx {

inline constexpr UINT WM_GETHANDLE = WM_USER + 5;
inline constexpr UINT WM_SENDSTATUSHANDLE = WM_USER + 6;
inline constexpr UINT WM_SENDPROGRESSHANDLE = WM_USER + 7;
inline constexpr UINT WM_SCANBEGIN = WM_USER + 8;
inline constexpr UINT WM_SCANEND = WM_USER + 9;
inline constexpr UINT WM_SCANCANCEL = WM_USER + 10;

inline constexpr wchar_t kMonitorClientTitle[] = L"Varnix";
// The scanner's text is cut to this many bytes before its zero byte.
inline constexpr size_t kScanInfoMaxBytes = 255;

}  // namespace vx
