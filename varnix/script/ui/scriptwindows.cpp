/*
 * Turns the key-description text of the sendKeys script hook into keystrokes and injects them into
 * the focused window, and installs the script hooks that open the information windows.
 * ParseKeyDescription reads the whole text into KeyStroke values first; only then does
 * SendKeyStrokes send them, wrapping each key in the down and up events of its own modifiers.
 * Modifier prefixes apply to the next key only.
 */
#include "varnix/script/ui/scriptwindows.h"

#include <windows.h>

#include <cwctype>

#include "common/text.h"
#include "varnix/script/script.h"
#include "varnix/shell/ui.h"
#include "varnix/shell/ui/winhelpers.h"

namespace vx {
namespace {

// A name accepted inside braces, matched against the upper-cased text; several names may share one
// virtual key.
struct NamedKey {
  const wchar_t* name;
  unsigned short vk;
};
const NamedKey kNamedKeys[] = {
    {L"ENTER", VK_RETURN}, {L"TAB", VK_TAB},        {L"ESC", VK_ESCAPE},   {L"ESCAPE", VK_ESCAPE},
    {L"BS", VK_BACK},      {L"BKSP", VK_BACK},      {L"BACKSPACE", VK_BACK}, {L"DEL", VK_DELETE},
    {L"DELETE", VK_DELETE}, {L"INS", VK_INSERT},    {L"INSERT", VK_INSERT}, {L"HOME", VK_HOME},
    {L"END", VK_END},      {L"PGUP", VK_PRIOR},     {L"PGDN", VK_NEXT},    {L"UP", VK_UP},
    {L"DOWN", VK_DOWN},    {L"LEFT", VK_LEFT},      {L"RIGHT", VK_RIGHT},  {L"HELP", VK_HELP},
    {L"BREAK", VK_CANCEL}, {L"CAPSLOCK", VK_CAPITAL}, {L"NUMLOCK", VK_NUMLOCK},
    {L"SCROLLLOCK", VK_SCROLL}, {L"PRTSC", VK_SNAPSHOT},
};

// Adds one event. A stroke with vk 0 travels as a Unicode character in wScan with
// KEYEVENTF_UNICODE; any other travels as a virtual key with scan code 0. Callers add the down and
// up events separately.
void Press(std::vector<INPUT>& in, unsigned short vk, wchar_t ch, bool up) {
  INPUT i{};
  i.type = INPUT_KEYBOARD;
  i.ki.wVk = vk;
  i.ki.wScan = vk ? 0 : ch;
  i.ki.dwFlags = (vk ? 0 : KEYEVENTF_UNICODE) | (up ? KEYEVENTF_KEYUP : 0);
  in.push_back(i);
}

}  // namespace

bool ParseKeyDescription(std::wstring_view text, std::vector<KeyStroke>& out) {
  bool shift = false, ctrl = false, alt = false;
  // Gives the stroke the pending modifiers, then clears them, so in "+ab" only "a" is shifted. A
  // count of zero or less adds no stroke but still clears the modifiers.
  auto add = [&](KeyStroke k, int count) {
    k.shift = shift;
    k.ctrl = ctrl;
    k.alt = alt;
    for (int n = 0; n < count; ++n) out.push_back(k);
    shift = ctrl = alt = false;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    if (c == L'+') { shift = true; continue; }
    if (c == L'^') { ctrl = true; continue; }
    if (c == L'%') { alt = true; continue; }
    if (c == L'~') { add({VK_RETURN, 0}, 1); continue; }
    if (c == L'{') {
      // "{}}" and "{{}" name the braces themselves.
      size_t close = text.find(L'}', i + 2);
      if (close == std::wstring_view::npos) return false;
      std::wstring inner(text.substr(i + 1, close - i - 1));
      int count = 1;
      const size_t blank = inner.rfind(L' ');
      // Only a blank after the first character splits off a count: "{x 3}" becomes "x" three
      // times, while in "{ }" the blank at index 0 is the key itself.
      if (blank != std::wstring::npos && blank > 0) {
        count = static_cast<int>(LeadingInteger(inner.substr(blank + 1)));
        inner.resize(blank);
      }
      const std::wstring upper = Upper(inner);
      KeyStroke k;
      // A one-character name is sent as that character and keeps its case.
      if (inner.size() == 1) {
        k.ch = inner[0];
      } else if (upper.size() >= 2 && upper[0] == L'F' &&
                 upper.find_first_not_of(L"0123456789", 1) == std::wstring::npos &&
                 LeadingInteger(upper.substr(1)) >= 1 && LeadingInteger(upper.substr(1)) <= 16) {
        // "F" followed only by digits between 1 and 16: "F4" gives VK_F1 + 3. "F17" fails this
        // test and then fails the name lookup as well.
        k.vk = static_cast<unsigned short>(VK_F1 + LeadingInteger(upper.substr(1)) - 1);
      } else {
        bool found = false;
        for (const NamedKey& nk : kNamedKeys)
          if (upper == nk.name) {
            k.vk = nk.vk;
            found = true;
          }
        if (!found) return false;
      }
      add(k, count);
      // Parsing resumes after the closing brace.
      i = close;
      continue;
    }
    // Any other character is sent as itself, including a "}" that stands outside braces.
    KeyStroke k;
    k.ch = c;
    add(k, 1);
  }
  return true;
}

// Every stroke goes into one INPUT array, which a single SendInput call sends.
void SendKeyStrokes(const std::vector<KeyStroke>& keys) {
  std::vector<INPUT> in;
  for (const KeyStroke& k : keys) {
    if (k.shift) Press(in, VK_SHIFT, 0, false);
    if (k.ctrl) Press(in, VK_CONTROL, 0, false);
    if (k.alt) Press(in, VK_MENU, 0, false);
    unsigned short vk = k.vk;
    // Characters with modifiers go as their key, so that "^c" is Ctrl+C.
    if (!vk && (k.ctrl || k.alt)) {
      // Only the low byte, the virtual key, is used, and the shift state in the high byte is
      // ignored. If no key produces the character (-1), it is sent as a Unicode character while
      // the modifiers are held.
      const SHORT scan = ::VkKeyScanW(k.ch);
      if (scan != -1) vk = static_cast<unsigned short>(scan & 0xFF);
    }
    Press(in, vk, k.ch, false);
    Press(in, vk, k.ch, true);
    // Modifiers are released in the reverse order of pressing.
    if (k.alt) Press(in, VK_MENU, 0, true);
    if (k.ctrl) Press(in, VK_CONTROL, 0, true);
    if (k.shift) Press(in, VK_SHIFT, 0, true);
  }
  if (!in.empty()) ::SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT));
}

void InstallScriptWindows() {
  g_scriptHooks.showFileInfo = [](const std::wstring& path) { ShowFileInfo(path); };
  g_scriptHooks.showDirectoryUsage = [](const std::wstring& argument) {
    ShowDirectoryUsage(argument, ::GetActiveWindow());
  };
  g_scriptHooks.sendKeys = [](const std::wstring& keys) {
    std::vector<KeyStroke> strokes;
    // Because parsing finishes before anything is sent, an invalid description sends no key at
    // all.
    if (!ParseKeyDescription(keys, strokes)) {
      TheUi().Message(L"Ungültige Tastenbeschreibung:\r\n" + keys, L"Varnix", MsgIcon::Stop);
      return;
    }
    SendKeyStrokes(strokes);
  };
}

}  // namespace vx
