// The Windows side of tests/installer/appremoval_test.sh: the demo
// application removed through Varnix's windows and restored by its undo
// window. Each step is one test, picked by the script with --gtest_filter.
#include "tests/installer/probe.h"

#include "varnix/apps/ui/resource.h"
#include "varnix/log/ui/logres.h"

namespace vx::probe {
namespace {

using RemovalProbe = VarnixProbe;

// "Komplette Anwendung von der Platte löschen": the application is chosen by
// its Start-menu shortcut, the result window goes on, the confirmation is
// answered with "&Löschen!", and the report ends the function.
TEST_F(RemovalProbe, RemoveTheApplication) {
  ASSERT_NO_FATAL_FAILURE(Start());
  HWND select = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenRemovalSelection(select));
  HWND tree = ::GetDlgItem(select, IDC_SA_TREE);

  // Every folder opened (an opened folder lists its children), until the
  // shortcut in the application's Start-menu folder shows.
  HTREEITEM shortcut = nullptr;
  for (int round = 0; round < 8 && !shortcut; ++round) {
    const auto items = test::TreeViewItems(tree);
    std::wstring parent;
    for (const auto& [text, item] : items) {
      const std::wstring name = Trim(text);
      if (EqualsNoCase(name, L"VxDemo.lnk") &&
          EqualsNoCase(Trim(test::TreeViewText(tree, TreeView_GetParent(tree, item))), L"VxDemo"))
        shortcut = item;
      if (!TreeView_GetChild(tree, item) || TreeView_GetNextSibling(tree, TreeView_GetChild(tree, item)) ||
          !test::TreeViewText(tree, TreeView_GetChild(tree, item)).empty())
        continue;  // no placeholder: nothing to open
      ::SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
    }
  }
  ASSERT_NE(shortcut, nullptr) << "no Start-menu shortcut VxDemo\\VxDemo.lnk";
  // (Selecting the item that is selected already would tell the window nothing.)
  ::SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(TreeView_GetRoot(tree)));
  ::SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(shortcut));
  std::wstring chosen;
  for (int i = 0; i < 40 && chosen.empty(); ++i, ::Sleep(50))
    chosen = ControlText(::GetDlgItem(select, IDC_SA_PATH));
  std::wstring listed;
  for (const auto& [text, item] : test::TreeViewItems(tree)) listed += text + L"\n";
  ASSERT_TRUE(Lower(chosen).ends_with(L"\\vxdemo\\vxdemo.exe")) << U8(chosen) << "\n" << U8(listed);
  test::PressButton(select, IDOK);

  // The scan of the drives and the registry, then the result window.
  ASSERT_NO_FATAL_FAILURE(DeleteThroughTheResultWindow());
  Close();
}

// "Löschungen rückgängig machen": the session's group restored as a whole.
TEST_F(RemovalProbe, UndoTheSession) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(PressFunction(3, 1, L"Löschungen rückgängig machen"));
  HWND undo = test::WaitForWindow(p_->Pid(), L"Löschungen rückgängig machen", L"#32770");
  ASSERT_NE(undo, nullptr) << WindowsOf(p_->Pid());
  HWND tree = ::GetDlgItem(undo, IDC_UNDO_TREE);
  const auto items = test::TreeViewItems(tree);
  ASSERT_GE(items.size(), 3u) << "the day, the session, its records";
  ::SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(items[1].second));
  test::PressButton(undo, IDC_UNDO_RESTORE);
  Answer(*p_, L"Sind Sie sicher?", IDOK);
  const std::wstring report = Answer(*p_, L"Fertig!", IDOK, 120000);
  EXPECT_TRUE(report.starts_with(L"Die markierten Aktionen wurden wiederhergestellt!")) << U8(report);
  test::PressButton(undo, IDCANCEL);
  Close();
}

}  // namespace
}  // namespace vx::probe
