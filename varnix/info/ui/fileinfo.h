#pragma once
// F_FileInfo, the window "Datei-Info": what can be learned about one file
// without opening it (varnix/info/fileinfo.h builds the description), its
// symbols, and one button that tests, runs or opens it. From the library list
// the user moves on to a library, and "&Weitere Infos..." switches back and
// forth between two files (a shortcut and its target, a program and the
// library last moved to).
#include <windows.h>

#include <string>

#include "common/ui/window.h"
#include "varnix/info/fileinfo.h"

namespace vx {

class F_FileInfo : public Dialog {
 public:
  // Modal, owned by owner. path: the window's tag.
  void Run(HWND owner, const std::wstring& path);

 protected:
  BOOL OnInit() override;
  BOOL OnCommand(int id, int code, HWND ctl) override;

 private:
  void ShowFile();
  void GetDefIcon(const std::wstring& path);
  void DrawIconFromFile(const std::wstring& file, int index);
  void OnLibrary();
  void OnMore();
  void OnShowButton();

  std::wstring tag_;      // the file shown
  std::wstring moreTag_;  // the other file of the pair
  FileInfoView view_;
  bool largeMarked_ = false;
  HWND tips_ = nullptr;
};

// What ShowFileInfo opens (installed at start-up).
void OpenFileInfo(const std::wstring& path, HWND owner);
// The shell's program for a file (FindExecutable), for the association line.
std::wstring ShellAssociatedProgram(const std::wstring& path);

}  // namespace vx
