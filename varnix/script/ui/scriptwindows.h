#pragma once
// The script hooks this layer's windows can serve: the information windows of
// the information tools and keystrokes sent to the active window. The program
// installs them at start-up; the hooks of higher windows (application
// removal, main window) are its own.

#include <string>
#include <string_view>
#include <vector>

namespace vx {

void InstallScriptWindows();

// One keystroke of the key-description notation ("{F1}", "^c", "%{TAB}",
// "+a", "~", "{{}", "{a 3}"): the virtual-key code, its modifier keys and
// how often it is pressed; a plain character without a key of its own is sent
// as the character (vk 0, ch set).
struct KeyStroke {
  unsigned short vk = 0;
  wchar_t ch = 0;
  bool shift = false, ctrl = false, alt = false;
};
// False when the description holds an unknown key name or an open brace.
bool ParseKeyDescription(std::wstring_view text, std::vector<KeyStroke>& out);
// Sends the keystrokes to the window that has the focus.
void SendKeyStrokes(const std::vector<KeyStroke>& keys);

}  // namespace vx
