// The Windows side of tests/installer/installmonitor_test.sh: a monitored
// installation through Varnix's windows (the monitor dialog, the progress
// window, the step-2 switch of the desktop shortcut, the evaluation's
// questions) and the removal of the saved result. Each step is one test,
// picked by the script with --gtest_filter; VX_MONITOR_TITLE names the
// installation.
#include "tests/installer/probe.h"

#include "varnix/apps/ui/resource.h"
#include "varnix/monitor/ui/resource.h"

namespace vx::probe {
namespace {

using MonitorProbe = VarnixProbe;

constexpr DWORD kScanMs = 240000;  // one scan of drive C: and the registry

// Step 1 from the main window: "Überwachte Installation", the monitor dialog
// with step 1 and the title, the scan, "Schritt 1 fertig".
TEST_F(MonitorProbe, Step1FromTheMainWindow) {
  const std::wstring title = Env(L"VX_MONITOR_TITLE");
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(PressFunction(1, 3, L"Überwachte Installation"));
  HWND dlg = test::WaitForWindow(p_->Pid(), L"Installations-Überwachung", L"#32770");
  ASSERT_NE(dlg, nullptr) << WindowsOf(p_->Pid());
  EXPECT_EQ(::SendDlgItemMessageW(dlg, IDC_MON_STEP1, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dlg, IDC_MON_STEP2))) << "no step 1 waits";
  EXPECT_EQ(ControlText(::GetDlgItem(dlg, IDC_MON_TITLE)), L"Installation");
  ::SendDlgItemMessageW(dlg, IDC_MON_TITLE, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(title.c_str()));
  test::PressButton(dlg, IDOK);
  HWND progress = test::WaitForWindowStartingWith(p_->Pid(), L"Prüfung läuft");
  ASSERT_NE(progress, nullptr) << WindowsOf(p_->Pid());
  const std::wstring done = Answer(*p_, L"Schritt 1 fertig", IDOK, kScanMs);
  EXPECT_TRUE(done.starts_with(L"Erster Durchlauf abgeschlossen!")) << U8(done);
  Close();
}

// The desktop shortcut's "/I#2": the question, the comparison, the label
// (kept), the question whether to look at the result (no).
TEST_F(MonitorProbe, Step2FromTheShortcut) {
  ASSERT_NO_FATAL_FAILURE(Start(L"/I#2", false));
  Answer(*p_, L"Varnix", IDYES);
  HWND label = test::WaitForWindow(p_->Pid(), L"Bezeichnung", L"#32770", kScanMs);
  ASSERT_NE(label, nullptr) << WindowsOf(p_->Pid());
  EXPECT_EQ(ControlText(::GetDlgItem(label, 1001)), Env(L"VX_MONITOR_TITLE"));  // IDC_INPUT_TEXT
  test::PressButton(label, IDOK);
  Answer(*p_, L"Ergebnis ansehen?", IDNO);
  Close();
}

// Step 2 that finds a message instead of a result: VX_MONITOR_EXPECT holds
// "<title>|<text>" of that message.
TEST_F(MonitorProbe, Step2EndsWithAMessage) {
  const std::wstring expect = Env(L"VX_MONITOR_EXPECT");
  const size_t bar = expect.find(L'|');
  ASSERT_NE(bar, std::wstring::npos);
  ASSERT_NO_FATAL_FAILURE(Start(L"/I#2", false));
  Answer(*p_, L"Varnix", IDYES);
  EXPECT_EQ(Answer(*p_, expect.substr(0, bar), IDOK, kScanMs), expect.substr(bar + 1));
  Close();
}

// Step 1 by the switch, cancelled in the progress window.
TEST_F(MonitorProbe, Step1Cancelled) {
  ASSERT_NO_FATAL_FAILURE(Start(L"/IAbbruch", false));
  Answer(*p_, L"Varnix-Installationsüberwachung", IDOK);
  HWND progress = test::WaitForWindowStartingWith(p_->Pid(), L"Prüfung läuft");
  ASSERT_NE(progress, nullptr) << WindowsOf(p_->Pid());
  ::Sleep(500);
  test::PressButton(progress, IDCANCEL);
  Answer(*p_, L"Abbruch?", IDYES);
  Close();
}

// "Komplette Anwendung von der Platte löschen" with the saved result under
// "Installationen": result window, "&Löschen!", report.
TEST_F(MonitorProbe, RemoveTheSavedResult) {
  ASSERT_NO_FATAL_FAILURE(Start());
  HWND select = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenRemovalSelection(select));
  HWND tree = ::GetDlgItem(select, IDC_SA_TREE);
  HTREEITEM saved = nullptr;
  for (HTREEITEM h = TreeView_GetRoot(tree); h; h = TreeView_GetNextSibling(tree, h))
    if (test::TreeViewText(tree, h) == L"Installationen") saved = TreeView_GetChild(tree, h);
  ASSERT_NE(saved, nullptr) << "no saved result under \"Installationen\"";
  EXPECT_TRUE(test::TreeViewText(tree, saved).starts_with(Env(L"VX_MONITOR_TITLE")))
      << U8(test::TreeViewText(tree, saved));
  ::SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(saved));
  test::PressButton(select, IDOK);
  ASSERT_NO_FATAL_FAILURE(DeleteThroughTheResultWindow());
  Close();
}

}  // namespace
}  // namespace vx::probe
