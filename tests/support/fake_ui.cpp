/*
 * Implements FakeUi, a Ui that passes itself to SetUi on construction and nullptr on destruction,
 * answers questions from a first-in-first-out queue of scripted answers and records what each call
 * showed. Each Answer* call appends an entry tagged with the kind of question it may answer. Each
 * dialog method records into shown, plus confirmations, progress or viewedFiles, then takes the
 * front entry through Next, which checks that the tag matches. Tests must therefore script answers
 * before the code under test asks, in the order it asks.
 */
#include "tests/support/fake_ui.h"

#include <gtest/gtest.h>

#include "common/text.h"

namespace vx::test {

FakeUi::FakeUi() { SetUi(this); }

FakeUi::~FakeUi() {
  // A leftover answer means the code asked fewer questions than were scripted; the count names
  // them, e.g. three scripted and one asked reports 2.
  EXPECT_TRUE(answers_.empty()) << answers_.size() << " scripted answer(s) were never asked for";
  SetUi(nullptr);
}

// Returns *this so scripting chains: ui.AnswerMessage(MsgResult::Yes).AnswerInput(L"x") queues two
// answers in that order.
FakeUi& FakeUi::AnswerMessage(MsgResult r) {
  answers_.push_back({L"Message", r, {}});
  return *this;
}
FakeUi& FakeUi::AnswerInput(std::wstring text) {
  // The result is Ok whatever the text, but InputBox returns only the text, so an empty string is
  // how a cancelled input box is scripted.
  answers_.push_back({L"InputBox", MsgResult::Ok, std::move(text)});
  return *this;
}
FakeUi& FakeUi::AnswerFolder(std::wstring path) {
  answers_.push_back({L"BrowseForFolder", MsgResult::Ok, std::move(path)});
  return *this;
}
FakeUi& FakeUi::AnswerFile(std::wstring path) {
  // One File tag serves both OpenFileDialog and SaveFileDialog, so a file answer matches either
  // dialog.
  answers_.push_back({L"File", MsgResult::Ok, std::move(path)});
  return *this;
}

// A refusal is stored as Cancel, not No; backup stays -1 unless given, which ConfirmDelete reads
// as leaving the check box alone, while 0 and non-zero clear or set it.
FakeUi& FakeUi::AnswerConfirm(bool confirmed, std::wstring sessionName, int backup) {
  answers_.push_back({L"Confirm", confirmed ? MsgResult::Yes : MsgResult::Cancel,
                      std::move(sessionName), backup});
  return *this;
}

// Only the front answer is ever taken. On an empty queue or a tag mismatch it adds a non-fatal
// failure and returns Cancel with empty text, so the code under test sees a refusal and the test
// keeps running; a mismatched answer is still consumed.
FakeUi::Answer FakeUi::Next(const std::wstring& kind, std::wstring_view what) {
  if (answers_.empty()) {
    ADD_FAILURE() << "unscripted " << WideToUtf8(kind) << ": " << WideToUtf8(what);
    return {kind, MsgResult::Cancel, {}};
  }
  Answer a = answers_.front();
  answers_.pop_front();
  if (a.kind != kind) {
    ADD_FAILURE() << "expected a " << WideToUtf8(a.kind) << ", but got " << WideToUtf8(kind)
                  << ": " << WideToUtf8(what);
    return {kind, MsgResult::Cancel, {}};
  }
  return a;
}

MsgResult FakeUi::Message(std::wstring_view text, std::wstring_view title, MsgIcon icon,
                          MsgButtons buttons, bool) {
  // Recorded before the OK-only shortcut, so shown also lists plain notices that consume no
  // answer; the secondDefault flag is ignored.
  shown.push_back({L"Message", std::wstring(text), std::wstring(title), icon, buttons});
  // A plain OK box needs no scripted answer: there is nothing to decide.
  if (buttons == MsgButtons::Ok) return MsgResult::Ok;
  return Next(L"Message", text).result;
}

std::wstring FakeUi::InputBox(std::wstring_view prompt, std::wstring_view title,
                              std::wstring_view) {
  // The preset is neither recorded nor returned; the scripted text replaces it entirely.
  shown.push_back({L"InputBox", std::wstring(prompt), std::wstring(title)});
  return Next(L"InputBox", prompt).text;
}

std::wstring FakeUi::BrowseForFolder(std::wstring_view title) {
  shown.push_back({L"BrowseForFolder", {}, std::wstring(title)});
  return Next(L"BrowseForFolder", title).text;
}

bool FakeUi::ConfirmDelete(ConfirmDeleteArgs& args) {
  confirmations.push_back(args);
  // confirmations holds a copy of args as they arrived, so the changes made below after a Yes do
  // not appear in it.
  shown.push_back({L"Confirm", args.message, args.caption});
  Answer a = Next(L"Confirm", args.message);
  // Anything but Yes, including the Cancel from an unscripted or mismatched question, leaves args
  // untouched and returns false.
  if (a.result != MsgResult::Yes) return false;
  // An empty scripted name keeps the caller's session name and backup -1 keeps its check box; e.g.
  // AnswerConfirm(true, L"", 0) only clears backup.
  if (!a.text.empty()) args.sessionName = a.text;
  if (a.backup >= 0) args.backup = a.backup != 0;
  return true;
}

void FakeUi::ShowTextFile(const std::wstring& path, const std::wstring&, const std::wstring&) {
  viewedFiles.push_back(path);
}

std::wstring FakeUi::OpenFileDialog(const FileDialogSpec& spec) {
  // Recorded as OpenFile or SaveFile so a test can tell the dialogs apart, while both draw a File
  // answer.
  shown.push_back({L"OpenFile", {}, spec.title});
  return Next(L"File", spec.title).text;
}

std::wstring FakeUi::SaveFileDialog(const FileDialogSpec& spec) {
  shown.push_back({L"SaveFile", {}, spec.title});
  return Next(L"File", spec.title).text;
}

void FakeUi::ProgressBegin(std::wstring_view caption, bool, const std::vector<std::wstring>& steps) {
  // Each progress call appends one event in call order; stopEnabled is dropped, and Begin stores
  // percent 0 with the step list.
  progress.push_back({L"Begin", std::wstring(caption), 0, steps});
}
void FakeUi::ProgressUpdate(const ProgressArgs& a) {
  progress.push_back({L"Update", a.text, a.percent, {}});
}
// A reset hit differs from a plain one only by the text "reset".
void FakeUi::ProgressHit(bool reset) { progress.push_back({L"Hit", reset ? L"reset" : L"", 0, {}}); }
void FakeUi::ProgressClose() { progress.push_back({L"Close", {}, 0, {}}); }

void FakeUi::DoEvents() {
  // Without a hook DoEvents does nothing; a hook lets a test act between the steps of a long
  // operation.
  if (onDoEvents) onDoEvents();
}

}  // namespace vx::test
