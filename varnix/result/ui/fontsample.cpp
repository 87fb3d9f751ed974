/*
 * Draws a sample of a TrueType file in a static control by giving the control a font made for it.
 * DrawFontSample first releases the previous sample and remembers the control's own font. It then
 * reads the names and style from the file and tries the full name, then the family name, each
 * checked by IsFontFaceKnown before Show creates the font. Only when both fail is the file
 * installed for this process and the family tried once more. Release undoes every step and is
 * called by DrawFontSample itself and by the destructor.
 */
#include "varnix/result/ui/fontsample.h"

#include "common/text.h"
#include "common/truetype.h"
#include "varnix/shell/ui.h"

namespace vx {
namespace {

// Sets the flag on the first face found and returns 0, which ends the enumeration at once.
int CALLBACK AnyFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

// Falls back to -16 when the control has no font, the font cannot be read or its height is 0; a
// negative height asks for that character height.
int ControlFontHeight(HWND picture) {
  HFONT f = reinterpret_cast<HFONT>(::SendMessageW(picture, WM_GETFONT, 0, 0));
  LOGFONTW lf{};
  if (f && ::GetObjectW(f, sizeof lf, &lf) == sizeof lf && lf.lfHeight != 0) return lf.lfHeight;
  return -16;
}

}  // namespace

bool IsFontFaceKnown(const std::wstring& face) {
  // A name of LF_FACESIZE characters or more cannot fit lfFaceName with its terminator, so it
  // counts as unknown rather than being cut short.
  if (face.empty() || face.size() >= LF_FACESIZE) return false;
  LOGFONTW lf{};
  lf.lfCharSet = DEFAULT_CHARSET;
  wcsncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
  bool found = false;
  HDC dc = ::GetDC(nullptr);
  ::EnumFontFamiliesExW(dc, &lf, &AnyFace, reinterpret_cast<LPARAM>(&found), 0);
  ::ReleaseDC(nullptr, dc);
  return found;
}

void FontSample::Release() {
  // The control gets its own font back before the sample font is deleted, so it never holds a
  // deleted font.
  if (picture_ && ::IsWindow(picture_))
    ::SendMessageW(picture_, WM_SETFONT, reinterpret_cast<WPARAM>(original_), TRUE);
  if (font_) ::DeleteObject(font_);
  font_ = nullptr;
  if (!installed_.empty()) ::RemoveFontResourceExW(installed_.c_str(), FR_PRIVATE, nullptr);
  installed_.clear();
  face_.clear();
  picture_ = nullptr;
  original_ = nullptr;
}

// Expects Release to have run before, since font_ is overwritten; face_ takes the possibly
// shortened name actually requested.
bool FontSample::Show(const std::wstring& face, int height, bool bold, bool italic) {
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = italic ? TRUE : FALSE;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfPitchAndFamily = VARIABLE_PITCH;
  wcsncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);  // at most 31 characters
  HFONT f = ::CreateFontIndirectW(&lf);
  if (!f) return false;
  font_ = f;
  face_ = lf.lfFaceName;
  ::SendMessageW(picture_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
  return true;
}

void FontSample::DrawFontSample(const std::wstring& fontFile, std::wstring fontName, HWND picture,
                                const std::wstring& text) {
  if (fontName.empty()) fontName = ReadFontName(fontFile, kFontNameFull, kFontLanguageGerman);
  if (fontName.empty()) {
    TheUi().Beep();
    return;
  }
  Release();
  picture_ = picture;
  original_ = reinterpret_cast<HFONT>(::SendMessageW(picture, WM_GETFONT, 0, 0));
  const int height = ControlFontHeight(picture);
  const std::wstring style = Lower(ReadFontName(fontFile, kFontNameStyle, 0));
  const bool bold = style.find(L"bold") != std::wstring::npos;
  const bool italic = style.find(L"italic") != std::wstring::npos;
  const std::wstring family = ReadFontName(fontFile, kFontNameFamily, 0);

  // Each step runs only when the one before failed: full name, then family, then the private
  // installation.
  bool shown = IsFontFaceKnown(fontName) && Show(fontName, height, bold, italic);
  if (!shown) shown = IsFontFaceKnown(family) && Show(family, height, bold, italic);
  if (!shown && ::AddFontResourceExW(fontFile.c_str(), FR_PRIVATE, nullptr) > 0) {
    installed_ = fontFile;
    // Known now or not: the description by family name is the best there is.
    shown = Show(family, height, bold, italic);
  }
  ::SetWindowTextW(picture, text.c_str());
}

}  // namespace vx
