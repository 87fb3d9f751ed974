#pragma once
// The read-only text viewer of ShowTextFile: the whole file in a multi-line
// field, the section and then the entry after it selected, "Schließen" across
// the bottom. Modal, resizable down to 3000 x 2000 twips.
#include <windows.h>

#include <string>
#include <string_view>
#include <utility>

#include "common/ui/window.h"

namespace vx {

struct TextSelection {
  bool found = false;
  size_t start = 0;  // 0-based, in UTF-16 units of the shown text
  size_t length = 0;
};

// The first occurrence of section (without regard to case), then the first
// occurrence of entry from there on; the later one found wins. Without section
// (or when it does not occur) the entry is searched from the beginning.
TextSelection FindEntrySelection(std::wstring_view text, std::wstring_view entry,
                                 std::wstring_view section);

// "Datei: " + path, and ", Abschnitt " + section when a section is given.
std::wstring TextViewCaption(std::wstring_view path, std::wstring_view section);

// The whole file decoded as Windows-1252; empty when it cannot be read.
std::wstring ReadTextFileForView(const std::wstring& path);

class TextViewer : public Dialog {
 public:
  TextViewer(std::wstring caption, std::wstring text, TextSelection selection)
      : caption_(std::move(caption)), text_(std::move(text)), selection_(selection) {}
  void Run(HWND owner);

 protected:
  BOOL OnInit() override;
  BOOL OnCommand(int id, int code, HWND ctl) override;
  INT_PTR OnMessage(UINT msg, WPARAM wp, LPARAM lp, bool& handled) override;

 private:
  void Layout();

  std::wstring caption_, text_;
  TextSelection selection_;
  int buttonHeight_ = 0;
};

}  // namespace vx
