// The pictures as the program's resources: every name loads at its sizes, each
// size is an image of its own in the icon (not one scaled by the loader), and
// the raw images keep the promises old systems and readable texts depend on.
#include "varnix/shell/ui/pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace vx {
namespace {

std::vector<std::wstring> FunctionPictureNames() {
  std::vector<std::wstring> names;
  const int ids[] = {2000, 2010, 2020, 2030, 3000, 3010, 3020, 3030, 3040,
                     4000, 4010, 4020, 4030, 4040, 5000, 5010, 5020};
  for (int id : ids) {
    names.push_back(L"I" + std::to_wstring(id));
    names.push_back(L"I" + std::to_wstring(id + 1));
  }
  for (const wchar_t* alt : {L"I2030A", L"I2031A", L"I5010A", L"I5011A"}) names.push_back(alt);
  return names;
}

struct IconCase {
  std::wstring name;
  std::vector<int> sizes;
};

std::vector<IconCase> AllIcons() {
  std::vector<IconCase> all;
  for (const auto& n : FunctionPictureNames()) all.push_back({n, {32, 16}});
  for (const wchar_t* n : {L"CLOSED", L"OPEN", L"LEAF"}) all.push_back({n, {32, 16}});
  all.push_back({L"BESEN", {48, 32}});
  return all;
}

std::vector<uint8_t> ResourceBytes(const wchar_t* name, const wchar_t* type) {
  HMODULE module = ::GetModuleHandleW(nullptr);
  HRSRC info = ::FindResourceW(module, name, type);
  if (!info) return {};
  HGLOBAL handle = ::LoadResource(module, info);
  const auto* p = static_cast<const uint8_t*>(::LockResource(handle));
  if (!p) return {};
  return std::vector<uint8_t>(p, p + ::SizeofResource(module, info));
}

// One image of an icon group: its RT_ICON id as the group directory lists it.
#pragma pack(push, 2)
struct GroupEntry {
  BYTE width, height, colours, reserved;
  WORD planes, bitCount;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)

std::vector<GroupEntry> GroupEntries(const std::wstring& name) {
  std::vector<uint8_t> dir = ResourceBytes(name.c_str(), RT_GROUP_ICON);
  std::vector<GroupEntry> out;
  if (dir.size() < 6) return out;
  const size_t count = dir[4] | (dir[5] << 8);
  for (size_t i = 0; i < count && 6 + (i + 1) * sizeof(GroupEntry) <= dir.size(); ++i) {
    GroupEntry e;
    std::memcpy(&e, dir.data() + 6 + i * sizeof(GroupEntry), sizeof e);
    out.push_back(e);
  }
  return out;
}

// Checks one RT_ICON image: n x n, 32 bits, and its AND mask set exactly where
// alpha is below one half, with black colour there, so that a system that draws
// mask and colour without alpha shows the same shape and no coloured fringe.
void ExpectSoundIconImage(const GroupEntry& e, int n) {
  SCOPED_TRACE(testing::Message() << "size " << n);
  std::vector<uint8_t> img = ResourceBytes(MAKEINTRESOURCEW(e.id), RT_ICON);
  ASSERT_GE(img.size(), sizeof(BITMAPINFOHEADER));
  BITMAPINFOHEADER h;
  std::memcpy(&h, img.data(), sizeof h);
  EXPECT_EQ(h.biWidth, n);
  EXPECT_EQ(h.biHeight, 2 * n);  // colour image and mask
  ASSERT_EQ(h.biBitCount, 32);
  const size_t colourBytes = static_cast<size_t>(n) * n * 4;
  const size_t maskStride = ((n + 31) / 32) * 4;
  ASSERT_EQ(img.size(), h.biSize + colourBytes + maskStride * n);
  const uint8_t* colour = img.data() + h.biSize;
  const uint8_t* mask = colour + colourBytes;
  int opaque = 0, clear = 0, wrong = 0;
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      const uint8_t* px = colour + (static_cast<size_t>(y) * n + x) * 4;
      const bool masked = mask[y * maskStride + x / 8] & (0x80 >> (x % 8));
      const bool see = px[3] >= 128;
      if (see == masked || (masked && (px[0] | px[1] | px[2]))) ++wrong;
      (see ? opaque : clear) += 1;
    }
  }
  EXPECT_EQ(wrong, 0) << "pixels whose mask or colour disagrees with alpha";
  EXPECT_GT(opaque, n * n / 8) << "hardly anything drawn";
  EXPECT_GT(clear, 0) << "no transparent pixel at all";
}

TEST(PicturesTest, EveryIconHasItsOwnImageAtEachSizeAndLoadsAtIt) {
  for (const IconCase& c : AllIcons()) {
    SCOPED_TRACE(testing::Message() << std::string(c.name.begin(), c.name.end()));
    const std::vector<GroupEntry> entries = GroupEntries(c.name);
    ASSERT_FALSE(entries.empty()) << "no such icon";
    for (int n : c.sizes) {
      const GroupEntry* found = nullptr;
      for (const GroupEntry& e : entries) {
        if (e.width == n && e.height == n && e.bitCount == 32) found = &e;
      }
      ASSERT_NE(found, nullptr) << "no " << n << " x " << n << " image";
      ExpectSoundIconImage(*found, n);

      HICON icon = LoadPictureIcon(c.name, n);
      ASSERT_NE(icon, nullptr) << n;
      ICONINFO info{};
      ASSERT_TRUE(::GetIconInfo(icon, &info));
      BITMAP bm{};
      ::GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bm, &bm);
      EXPECT_EQ(bm.bmWidth, n);
      if (info.hbmColor) ::DeleteObject(info.hbmColor);
      if (info.hbmMask) ::DeleteObject(info.hbmMask);
      ::DestroyIcon(icon);
    }
  }
}

// Every icon group of the program, the program icon's included, names images of
// its own that are there at the size it lists. Images with the same number from
// two resource scripts would be merged into one by the linker, and two icons
// would then share (or lose) their pictures.
TEST(PicturesTest, IconGroupsOfTheProgramShareNoImages) {
  std::vector<std::wstring> groups;
  ::EnumResourceNamesW(
      ::GetModuleHandleW(nullptr), RT_GROUP_ICON,
      [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR ref) -> BOOL {
        auto* out = reinterpret_cast<std::vector<std::wstring>*>(ref);
        out->push_back(IS_INTRESOURCE(name)
                           ? L"#" + std::to_wstring(reinterpret_cast<ULONG_PTR>(name))
                           : std::wstring(name));
        return TRUE;
      },
      reinterpret_cast<LONG_PTR>(&groups));
  ASSERT_GE(groups.size(), AllIcons().size() + 1);  // the pictures and the program icon

  std::vector<WORD> seen;
  for (const std::wstring& group : groups) {
    SCOPED_TRACE(testing::Message() << std::string(group.begin(), group.end()));
    for (const GroupEntry& e : GroupEntries(group)) {
      EXPECT_EQ(std::count(seen.begin(), seen.end(), e.id), 0) << "image " << e.id << " shared";
      seen.push_back(e.id);
      std::vector<uint8_t> img = ResourceBytes(MAKEINTRESOURCEW(e.id), RT_ICON);
      ASSERT_GE(img.size(), sizeof(BITMAPINFOHEADER)) << "image " << e.id << " missing";
      BITMAPINFOHEADER h;
      std::memcpy(&h, img.data(), sizeof h);
      EXPECT_EQ(h.biWidth, e.width ? e.width : 256) << "image " << e.id;
      EXPECT_EQ(img.size(), e.bytes) << "image " << e.id;
    }
  }
}

TEST(PicturesTest, NamesAreFoundInAnyCaseAndAMissingOneGivesNothing) {
  // The image list's own spelling is lower case ("i2000", "i2030a", "Closed").
  for (const wchar_t* name : {L"i2000", L"i2030a", L"Closed", L"Besen"}) {
    HICON icon = LoadPictureIcon(name, 32);
    EXPECT_NE(icon, nullptr) << std::string(name, name + wcslen(name));
    if (icon) ::DestroyIcon(icon);
  }
  EXPECT_EQ(LoadPictureIcon(L"I2040", 32), nullptr);  // no fifth button on tab 2
  EXPECT_EQ(LoadPictureIcon(L"", 16), nullptr);
}

// The 24-bit image of a bitmap resource: width, height and its pixels' grey
// levels (the mean of the channels), from the resource's own header.
struct Levels {
  int width = 0, height = 0, bits = 0;
  int darkest = 255, lightest = 0;
};

Levels BitmapLevels(int id) {
  Levels l;
  std::vector<uint8_t> res = ResourceBytes(MAKEINTRESOURCEW(id), RT_BITMAP);
  if (res.size() < sizeof(BITMAPINFOHEADER)) return l;
  BITMAPINFOHEADER h;
  std::memcpy(&h, res.data(), sizeof h);
  l.width = h.biWidth;
  l.height = std::abs(h.biHeight);
  l.bits = h.biBitCount;
  if (h.biBitCount != 24 || h.biCompression != BI_RGB) return l;
  const size_t stride = (static_cast<size_t>(l.width) * 3 + 3) & ~size_t{3};
  if (res.size() < h.biSize + stride * l.height) return l;
  for (int y = 0; y < l.height; ++y) {
    const uint8_t* row = res.data() + h.biSize + stride * y;
    for (int x = 0; x < l.width; ++x) {
      const int grey = (row[3 * x] + row[3 * x + 1] + row[3 * x + 2]) / 3;
      l.darkest = std::min(l.darkest, grey);
      l.lightest = std::max(l.lightest, grey);
    }
  }
  return l;
}

TEST(PicturesTest, BackgroundsLoadAndStayLightAndQuiet) {
  for (int id : {IDB_WASSERZEICHEN, IDB_BUTTONBACK}) {
    HBITMAP bitmap = LoadPictureBitmap(id);
    ASSERT_NE(bitmap, nullptr) << id;
    ::DeleteObject(bitmap);
  }

  // The watermark is tiled in 140-pixel steps: a smaller tile would leave gaps
  // of the last pixels. Its ground is the dialogs' grey, so that controls which
  // paint their own background show no box, and the motif stays within a few
  // levels of it, so that texts stay readable.
  const Levels mark = BitmapLevels(IDB_WASSERZEICHEN);
  EXPECT_EQ(mark.bits, 24);
  EXPECT_EQ(mark.width, 140);
  EXPECT_EQ(mark.height, 140);
  EXPECT_GE(mark.darkest, 192 - 16);
  EXPECT_LE(mark.lightest, 192 + 16);

  // The picture button copies the picture onto itself untiled: it must cover a
  // button of the main window's width, and black text must read on it.
  const Levels back = BitmapLevels(IDB_BUTTONBACK);
  EXPECT_EQ(back.bits, 24);
  EXPECT_GE(back.width, 480);
  EXPECT_GE(back.height, 48);
  EXPECT_GE(back.darkest, 220);
}

}  // namespace
}  // namespace vx
