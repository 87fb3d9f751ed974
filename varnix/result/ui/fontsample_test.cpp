// Font samples drawn from Debian's font files (copied beside the tests).
#include "varnix/result/ui/fontsample.h"

#include <gtest/gtest.h>

#include <string>

#include "common/text.h"
#include "common/truetype.h"
#include "tests/support/sandbox.h"

namespace vx {
namespace {

// Asks GDI which face a font really draws in by selecting it into a screen DC; unlike lfFaceName,
// this shows a substitute when the requested name is unknown.
std::wstring FaceOf(HFONT font) {
  HDC dc = ::GetDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, font);
  wchar_t face[LF_FACESIZE] = {};
  ::GetTextFaceW(dc, LF_FACESIZE, face);
  ::SelectObject(dc, old);
  ::ReleaseDC(nullptr, dc);
  return face;
}

// For three files, checks that the control gets a font with the expected face, weight and italic
// flag, drawn in the family, and that it shows the text; then that Release restores the control's
// font and that a file without names only beeps.
TEST(FontSampleTest, DrawsInTheFileFontAndGivesTheControlItsFontBack) {
  test::Sandbox box;
  const std::wstring fonts = test::ThisExeDir() + L"\\testfonts\\";
  HWND picture = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 200, 40, nullptr, nullptr,
                                   nullptr, nullptr);
  ASSERT_NE(picture, nullptr);
  // A stock font as the control's own, so the test can tell it from the sample's font and check
  // that it comes back.
  HFONT own = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  ::SendMessageW(picture, WM_SETFONT, reinterpret_cast<WPARAM>(own), FALSE);

  struct Case {
    const wchar_t* file;
    const wchar_t* full;  // as the program reads it through the prefix
    const wchar_t* family;
    LONG weight;
    BYTE italic;
  } cases[] = {
      {L"DejaVuSans.ttf", L"DejaVu Sans", L"DejaVu Sans", FW_NORMAL, FALSE},
      {L"DejaVuSans-Bold.ttf", L"DejaVu Sans Bold", L"DejaVu Sans", FW_BOLD, FALSE},
      {L"LiberationSerif-Italic.ttf", L"Liberation Serif Italic", L"Liberation Serif", FW_NORMAL,
       TRUE},
  };
  FontSample sample;
  for (const Case& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.file));
    EXPECT_EQ(ReadFontName(fonts + c.file, kFontNameFull, kFontLanguageGerman), c.full);
    // An empty font name makes DrawFontSample read the full name itself, as checked just above.
    sample.DrawFontSample(fonts + c.file, L"", picture, L"ABCabc äöüß");
    HFONT shown = reinterpret_cast<HFONT>(::SendMessageW(picture, WM_GETFONT, 0, 0));
    ASSERT_NE(shown, own);
    LOGFONTW lf{};
    ASSERT_EQ(::GetObjectW(shown, sizeof lf, &lf), static_cast<int>(sizeof lf));
    // The full name where the system knows the font by it, else the family.
    EXPECT_EQ(std::wstring(lf.lfFaceName), IsFontFaceKnown(c.full) ? c.full : c.family);
    EXPECT_EQ(lf.lfWeight, c.weight);
    EXPECT_EQ(lf.lfItalic, c.italic);
    EXPECT_EQ(FaceOf(shown), c.family) << "the system draws in that font";
    wchar_t text[64] = {};
    ::GetWindowTextW(picture, text, 64);
    EXPECT_EQ(std::wstring(text), L"ABCabc äöüß");
  }
  // Release must hand back the font set before the first sample, not the font of an earlier
  // sample.
  sample.Release();
  EXPECT_EQ(reinterpret_cast<HFONT>(::SendMessageW(picture, WM_GETFONT, 0, 0)), own);

  // A file without any name only beeps; the control keeps its font.
  test::WriteFileBytes(box.Path(L"kaputt.ttf"), std::string(64, '\x01'));
  sample.DrawFontSample(box.Path(L"kaputt.ttf"), L"", picture, L"x");
  EXPECT_EQ(box.ui.beeps, 1);
  EXPECT_EQ(reinterpret_cast<HFONT>(::SendMessageW(picture, WM_GETFONT, 0, 0)), own);
  ::DestroyWindow(picture);
}

}  // namespace
}  // namespace vx
