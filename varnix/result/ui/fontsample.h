#pragma once
// DrawFontSample: a text shown in the font of a TrueType file, in a static
// control (the result window's sample field).
//
// The font is looked for under its full name (German preferred), then under its
// family name; a font the system does not know is installed for this process
// only (FR_PRIVATE) for as long as the sample is shown, and otherwise described
// directly by its family name. Style: bold when the style name contains "bold",
// italic when it contains "italic". Height: that of the control's own font.
// Every failure is passed over step by step; a file without any name only
// beeps. Release (also at destruction) gives the control its own font back and
// removes the temporary installation.
#include <windows.h>

#include <string>

namespace vx {

class FontSample {
 public:
  FontSample() = default;
  ~FontSample() { Release(); }
  FontSample(const FontSample&) = delete;
  FontSample& operator=(const FontSample&) = delete;

  // fontName may be empty (the file's full name is read then).
  void DrawFontSample(const std::wstring& fontFile, std::wstring fontName, HWND picture,
                      const std::wstring& text);
  void Release();

  // The face the sample is drawn in; empty when it shows the control's own font.
  const std::wstring& Face() const { return face_; }

 private:
  bool Show(const std::wstring& face, int height, bool bold, bool italic);

  HWND picture_ = nullptr;
  HFONT original_ = nullptr;  // the control's font before the first sample
  HFONT font_ = nullptr;
  std::wstring installed_;  // file installed for this process
  std::wstring face_;
};

// True when the system (including this process's private fonts) knows a font
// family of that name.
bool IsFontFaceKnown(const std::wstring& face);

}  // namespace vx
