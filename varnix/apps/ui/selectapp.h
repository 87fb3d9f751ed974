#pragma once
// F_SelectApp, the window "Anwendung auswählen": the user picks the application
// to delete, move or archive by its Start-menu or desktop shortcut, a saved
// result ("Installationen", deleting only), a file or directory from the usual
// dialogs, or a file dropped onto the window. The answer is an AppChoice
// (varnix/apps/selection.h); the window also sets the application name of the
// log session (g_logSession.ApplicationName).
//
// Tree nodes: every folder node carries one child without text until it is
// expanded for the first time, so that it shows an expand button; expanding
// lists the folder (subfolders, then files). Clicking a file node reads it as
// a shortcut and chooses its target.
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "common/ui/window.h"
#include "varnix/apps/selection.h"

namespace vx {

class F_SelectApp : public Dialog {
 public:
  ~F_SelectApp() override;
  // Modal, owned by owner (the main window when nullptr). deleting offers the
  // saved results and "&Nur diese Datei löschen!"; while FunctionState is 1
  // (moving) the path box can be typed into.
  AppChoice Run(HWND owner, const std::wstring& caption, bool deleting);

 protected:
  BOOL OnInit() override;
  BOOL OnCommand(int id, int code, HWND ctl) override;
  BOOL OnNotify(NMHDR* hdr) override;
  INT_PTR OnMessage(UINT msg, WPARAM wp, LPARAM lp, bool& handled) override;

 private:
  enum class NodeType { Placeholder, Folder, File, Installations, SavedResult };
  struct Node {
    NodeType type;
    std::wstring path;  // folders and files: the full path
  };

  HTREEITEM AddNode(HTREEITEM parent, const std::wstring& text, NodeType type,
                    const std::wstring& path, int image, int selectedImage);
  void AddFolderNode(HTREEITEM parent, const std::wstring& text, const std::wstring& dir);
  const Node* NodeOf(HTREEITEM item) const;
  std::wstring NodeText(HTREEITEM item) const;
  void FillTree();
  void AddSavedResults();
  void LoadTreeChildren(HTREEITEM item);
  int FileImage(const std::wstring& path);

  void ShowPath(const std::wstring& path);
  void NodeClicked(HTREEITEM item);
  void OnExpanding(NMTREEVIEWW* nm);
  void OnBrowse();
  void OnFolder();
  void OnDeleteResult();
  void OnDirectoryInfo();
  void OnFileInfo();
  void OnDrop(HDROP drop);
  void OnContinue();

  std::wstring caption_;
  bool deleting_ = false;
  AppChoice choice_;
  std::vector<Node> nodes_;
  HIMAGELIST images_ = nullptr;
  std::vector<std::pair<int, int>> shellIcons_;  // system icon index -> our image
  int imageClosed_ = -1, imageOpen_ = -1, imageProgram_ = -1;
  HWND tips_ = nullptr;
};

// Opens the window; what StartAppFunction calls through its hook.
AppChoice SelectApplication(const std::wstring& caption, bool offerOnlyThisFile);

// The directory-usage window, opened modally by "Verzeichnis-Informationen..."
// with the argument text "<directory> /N". The information tools install it at
// start-up; until then the button says that the function is not there yet.
using DirectoryInfoOpener = void (*)(const std::wstring& arguments, HWND owner);
void SetDirectoryInfoOpener(DirectoryInfoOpener opener);

}  // namespace vx
