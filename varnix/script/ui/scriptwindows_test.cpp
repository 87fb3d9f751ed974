// The key-description notation of "SendeTasten".
#include "varnix/script/ui/scriptwindows.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "common/text.h"

namespace vx {
namespace {

// One stroke as text: modifiers, then the key code ("#13") or the character.
std::wstring Show(const KeyStroke& k) {
  // Virtual keys appear as decimal codes, so the expectations read "#115" for VK_F4, "#9" for Tab
  // and "#13" for Enter.
  std::wstring s;
  if (k.shift) s += L"+";
  if (k.ctrl) s += L"^";
  if (k.alt) s += L"%";
  return s + (k.vk ? L"#" + std::to_wstring(k.vk) : std::wstring(1, k.ch));
}

// The cases cover modifiers that bind only to the next key, "~", named keys in any case, the brace
// escapes and a repeat count. Three inputs fail: F17 is out of range, the name is unknown and a
// brace is left open.
TEST(KeyDescription, CharactersNamedKeysModifiersAndRepeats) {
  struct Case {
    const wchar_t* text;
    bool ok;
    std::vector<std::wstring> strokes;
  } cases[] = {
      {L"ab", true, {L"a", L"b"}},
      {L"%{F4}", true, {L"%#115"}},
      {L"^c~", true, {L"^c", L"#13"}},
      {L"+{TAB}{enter}", true, {L"+#9", L"#13"}},
      {L"{{}{}}", true, {L"{", L"}"}},
      {L"{x 3}", true, {L"x", L"x", L"x"}},
      {L"{F17}", false, {}},
      {L"{Unbekannt}", false, {}},
      {L"{offen", false, {}},
  };
  for (const Case& c : cases) {
    std::vector<KeyStroke> keys;
    EXPECT_EQ(ParseKeyDescription(c.text, keys), c.ok) << WideToUtf8(c.text);
    // After a failure the output is not compared, because strokes before the bad part may already
    // have been added.
    if (!c.ok) continue;
    std::vector<std::wstring> shown;
    for (const KeyStroke& k : keys) shown.push_back(Show(k));
    EXPECT_EQ(shown, c.strokes) << WideToUtf8(c.text);
  }
}

}  // namespace
}  // namespace vx
