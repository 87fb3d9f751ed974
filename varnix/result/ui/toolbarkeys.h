#pragma once
// A toolbar of text buttons used by keyboard as a row of push buttons.
//
// The dialog manager knows only buttons and statics: it neither stops a Tab at
// a toolbar usefully nor finds the access keys ("&") of its captions. After
// MakeToolbarKeyboardUsable the toolbar
// - is a tab stop; while it has the focus one button is current, drawn hot and
//   with a focus frame; Left/Up and Right/Down move to the previous or next
//   visible and enabled button (round), Home and End to the first and last;
// - presses the current button on Enter and the space bar (Enter does not reach
//   the dialog's default button while the toolbar has the focus);
// - presses a button when Alt and the access key of its caption are typed
//   anywhere in the toolbar's top-level window, before the dialog's own
//   controls are asked (give the buttons keys that no other control uses).
// A pressed button sends its parent WM_COMMAND (id, BN_CLICKED) with the
// toolbar as the control, as a click does. Everything is undone when the
// toolbar is destroyed.
#include <windows.h>

namespace vx {

void MakeToolbarKeyboardUsable(HWND toolbar);

}  // namespace vx
