#pragma once
// The one seam between logic and windows. Logic (compiled with NOUSER) asks every
// question, shows every message and reports progress through Ui; the program
// installs WinUi (real windows), tests install FakeUi (scripted answers).
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vx {

enum class MsgIcon { None, Stop, Question, Exclamation, Information };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgResult { Ok, Cancel, Yes, No };

struct FileDialogSpec {
  std::wstring title;
  std::wstring initialFile;
  std::wstring initialDir;
  std::wstring defaultExt;
  // Description and pattern pairs; empty means "Alle Dateien" with "*.*".
  std::vector<std::pair<std::wstring, std::wstring>> filter;
  int filterIndex = 0;  // 0-based
  unsigned flags = 0;   // OFN_* flags; 0 = the defaults of the dialog kind
};

// Arguments of a progress update; -1 means "leave as it is" where noted.
struct ProgressArgs {
  std::wstring text;
  int percent = 0;
  int stopEnabled = -1;  // -1 unchanged, 0 disabled, 1 enabled
  int step = -1;         // -1 none; 99 = the step after the current one
  int animation = -1;    // -1 unchanged; 0, 1 a clip; any other value none
  bool hideSteps = false;
  bool resetHits = false;
};

// The deletion confirmation ("Wirklich löschen?"): filled by AskDelete, read back
// when the user confirmed.
struct ConfirmDeleteArgs {
  std::wstring message;
  std::wstring caption;     // empty: the window's own caption "Wirklich löschen?"
  std::wstring buttonText;  // caption of the confirming button, e.g. "&Löschen!"
  bool showBackupBox = true;
  bool backup = true;        // in: initial check box state; out: the user's choice
  std::wstring sessionName;  // in: preset; out: what the user left in the field
};

class Ui {
 public:
  virtual ~Ui() = default;

  virtual MsgResult Message(std::wstring_view text, std::wstring_view title, MsgIcon icon,
                            MsgButtons buttons = MsgButtons::Ok, bool secondDefault = false) = 0;
  // Empty on cancel.
  virtual std::wstring InputBox(std::wstring_view prompt, std::wstring_view title,
                                std::wstring_view preset) = 0;
  virtual std::wstring BrowseForFolder(std::wstring_view title) = 0;
  // True when the user confirmed; args then hold the check box and session name.
  virtual bool ConfirmDelete(ConfirmDeleteArgs& args) = 0;
  // Read-only viewer of a text file; selects entry (after section) when given.
  virtual void ShowTextFile(const std::wstring& path, const std::wstring& entry,
                            const std::wstring& section) = 0;
  virtual std::wstring OpenFileDialog(const FileDialogSpec& spec) = 0;
  virtual std::wstring SaveFileDialog(const FileDialogSpec& spec) = 0;

  virtual void ProgressBegin(std::wstring_view caption, bool stopEnabled,
                             const std::vector<std::wstring>& steps) = 0;
  virtual void ProgressUpdate(const ProgressArgs& args) = 0;
  virtual void ProgressHit(bool reset) = 0;
  virtual void ProgressClose() = 0;

  // Lets pending user-interface events run (a Stop click sets CancelRequested).
  virtual void DoEvents() = 0;
  // Hourglass pointer on / off.
  virtual void SetBusy(bool busy) = 0;
  virtual void Beep() = 0;
  // Opens a document (a help or update page) with the handler the system has
  // for its type ("open"). False when nothing could open it.
  virtual bool OpenDocument(const std::wstring& path) = 0;
};

// The installed implementation. Using it before SetUi is a programming error.
Ui& TheUi();
void SetUi(Ui* ui);

// Tells the user that a function is not part of this build yet.
void NotAvailableYet(const std::wstring& functionName);

}  // namespace vx
