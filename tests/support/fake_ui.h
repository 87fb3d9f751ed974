#pragma once
// Scripted stand-in for the windows. Answers come from a queue in order; every
// question records what was shown. A question the test did not script, or one of
// another kind than the next answer, fails the test and answers "Cancel"/empty:
// the fake never says "Yes" on its own.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "varnix/shell/ui.h"

namespace vx::test {

struct Shown {
  std::wstring kind;  // "Message", "InputBox", "BrowseForFolder", "OpenFile", "SaveFile", "Confirm"
  std::wstring text;  // message text or prompt
  std::wstring title;
  MsgIcon icon = MsgIcon::None;
  MsgButtons buttons = MsgButtons::Ok;
};

struct ProgressEvent {
  std::wstring kind;  // "Begin", "Update", "Hit", "Close"
  std::wstring text;
  int percent = 0;
  std::vector<std::wstring> steps;
};

class FakeUi : public Ui {
 public:
  FakeUi();
  ~FakeUi() override;  // fails the test when scripted answers were left unused

  // Scripting.
  FakeUi& AnswerMessage(MsgResult r);
  FakeUi& AnswerInput(std::wstring text);  // "" = cancel
  FakeUi& AnswerFolder(std::wstring path);
  FakeUi& AnswerFile(std::wstring path);
  // Confirms (or cancels) the deletion confirmation; a non-empty session name
  // replaces what the field held, backup sets the check box.
  FakeUi& AnswerConfirm(bool confirmed, std::wstring sessionName = L"", int backup = -1);
  // Called on every DoEvents (e.g. to press Stop at the n-th step).
  std::function<void()> onDoEvents;

  // What was shown.
  std::vector<Shown> shown;
  std::vector<ProgressEvent> progress;
  std::vector<ConfirmDeleteArgs> confirmations;  // as shown (before the answer)
  std::vector<std::wstring> viewedFiles;
  int beeps = 0;
  std::vector<std::wstring> openedDocuments;
  bool openDocumentResult = true;  // what OpenDocument answers
  bool busy = false;

  MsgResult Message(std::wstring_view text, std::wstring_view title, MsgIcon icon,
                    MsgButtons buttons, bool secondDefault) override;
  std::wstring InputBox(std::wstring_view prompt, std::wstring_view title,
                        std::wstring_view preset) override;
  std::wstring BrowseForFolder(std::wstring_view title) override;
  bool ConfirmDelete(ConfirmDeleteArgs& args) override;
  void ShowTextFile(const std::wstring& path, const std::wstring& entry,
                    const std::wstring& section) override;
  std::wstring OpenFileDialog(const FileDialogSpec& spec) override;
  std::wstring SaveFileDialog(const FileDialogSpec& spec) override;
  void ProgressBegin(std::wstring_view caption, bool stopEnabled,
                     const std::vector<std::wstring>& steps) override;
  void ProgressUpdate(const ProgressArgs& args) override;
  void ProgressHit(bool reset) override;
  void ProgressClose() override;
  void DoEvents() override;
  void SetBusy(bool b) override { busy = b; }
  void Beep() override { ++beeps; }
  bool OpenDocument(const std::wstring& path) override {
    openedDocuments.push_back(path);
    return openDocumentResult;
  }

 private:
  struct Answer {
    std::wstring kind;
    MsgResult result = MsgResult::Cancel;
    std::wstring text;
    int backup = -1;
  };
  Answer Next(const std::wstring& kind, std::wstring_view what);
  std::deque<Answer> answers_;
  Ui* previous_ = nullptr;
};

}  // namespace vx::test
