// The presets from the installed memory and the warning text.
#include "varnix/optimise/cachesettings.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

// Each case is traced through the divisions: 16777216 bytes with Thrifty gives 16777216/900000 =
// 18 for "180" names, 16777216/12000000 = 1 for "10" paths and 16777216/20480 = 819 for "8190" as
// the maximum.
TEST(CachePresets, FollowTheInstalledMemory) {
  struct Case {
    std::uint64_t ram;
    CachePreset preset;
    const wchar_t *names, *paths, *max;
  } cases[] = {
      {33554432, CachePreset::kGenerous, L"3050", L"80", L""},
      {33554432, CachePreset::kThrifty, L"370", L"20", L"16380"},
      {16777216, CachePreset::kGenerous, L"1520", L"40", L""},
      {16777216, CachePreset::kThrifty, L"180", L"10", L"8190"},
      {16777216, CachePreset::kMiserly, L"0", L"0", L""},
  };
  for (const Case& c : cases) {
    CacheFields f;
    // Filled in beforehand, so the test shows that every preset clears the minimum and that all
    // but Thrifty clear the maximum.
    f.minCache = L"1024";
    f.maxCache = L"4096";
    ApplyCachePreset(c.preset, c.ram, f);
    EXPECT_EQ(f.nameCache, c.names) << c.ram;
    EXPECT_EQ(f.pathCache, c.paths) << c.ram;
    EXPECT_EQ(f.minCache, L"") << c.ram;
    EXPECT_EQ(f.maxCache, c.max) << c.ram;
  }
}

TEST(CacheWarning, NamesTheTemplatesOnlyWhenTheyAreAtFault) {
  const std::wstring sound = CacheWarningText(false);
  const std::wstring faulty = CacheWarningText(true);
  // The sound text has no cause and no question; both texts are checked at their start and at
  // their end.
  EXPECT_TRUE(sound.starts_with(L"Die Puffereinstellungen sind unkorrekt eingestellt, da mehr Pfade"));
  EXPECT_TRUE(sound.ends_with(L"weniger Pfade gepuffert werden!"));
  EXPECT_TRUE(faulty.starts_with(
      L"Die Puffereinstellungen sind aufgrund eines Fehlers in den Windows-Vorlagen unkorrekt eingestellt"));
  EXPECT_TRUE(faulty.ends_with(L"\r\nSollen die fehlerhaften Windows-Vorlagen jetzt korrigiert werden?"));
}

}  // namespace
}  // namespace vx
