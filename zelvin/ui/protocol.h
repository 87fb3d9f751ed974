#pragma once
// The scanner's side of the message protocol with Varnix: the messages and
// their rules are in common/monitorproto.h; here the scanner's fixed texts.
#include <windows.h>

#include "common/monitorproto.h"

namespace vx::zelvin {

using vx::WM_GETHANDLE;
using vx::WM_SENDSTATUSHANDLE;
using vx::WM_SENDPROGRESSHANDLE;
using vx::WM_SCANBEGIN;
using vx::WM_SCANEND;
using vx::WM_SCANCANCEL;

inline constexpr const wchar_t* kClientTitle = kMonitorClientTitle;                  // text 1
inline constexpr wchar_t kProgressGreeting[] = L"Dieses Fenster wird als Progressfenster verwendet";  // 2
inline constexpr wchar_t kStatusGreeting[] = L"Dieses Fenster wird als Statusfenster verwendet";     // 3
inline constexpr wchar_t kOnlyWithVarnix[] =
    L"Dieses Programm arbeitet nur mit mit dem Programm Varnix zusammen.";               // 4
inline constexpr wchar_t kDebugArg[] = L"Debuginformationen";                            // 5
inline constexpr wchar_t kOptionsArg[] = L"Optionen";                                    // 6

}  // namespace vx::zelvin
