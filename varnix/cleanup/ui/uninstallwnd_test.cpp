// The uninstall-list window on a redirected registry: what it lists, how marks
// are toggled, and that deleting keeps each key for the undo with every value
// and type.
#include "varnix/cleanup/ui/uninstallwnd.h"

#include <gtest/gtest.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "common/text.h"
#include "common/ui/controls.h"
#include "tests/support/sandbox.h"
#include "tests/support/uidriver.h"
#include "varnix/cleanup/uninstall.h"
#include "varnix/cleanup/ui/resource.h"
#include "varnix/log/actionlog.h"
#include "varnix/log/undo.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/reghelpers.h"

namespace vx {
namespace {

using Values = std::vector<RegValueEntry>;

// Each test gets a sandbox registry whose uninstall key holds four subkeys, and a fresh log
// session so that UndoSession sees only that test's deletions.
class UninstallListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetLogSession();
    base = UninstallKey();
    // A stale entry of a program removed by hand, with values of several types.
    Put(L"Alt", L"DisplayName", MakeRegStringData(L"Altes Programm"));
    Put(L"Alt", L"UninstallString", MakeRegStringData(L"\"C:\\Alt\\uninst.exe\" /S"));
    Put(L"Alt", L"Publisher", MakeRegStringData(L"Firma \"X\""));
    Put(L"Alt", L"DisplayIcon", MakeRegStringData(L"%ProgramFiles%\\Alt\\a.ico", REG_EXPAND_SZ));
    // The DWORD and binary values must not appear in the other-values column, but undo must still
    // bring them back.
    Put(L"Alt", L"NoModify", {REG_DWORD, {1, 0, 0, 0}});
    Put(L"Alt", L"Blob", {REG_BINARY, {0xDE, 0xAD, 0x00}});
    // A nested subkey checks that deletion and undo cover the whole key tree.
    Put(L"Alt\\Sub", L"x", MakeRegStringData(L"y"));
    // Listed under its default value.
    Put(L"NurStandard", L"", MakeRegStringData(L"Standardname"));
    Put(L"NurStandard", L"UninstallString", MakeRegStringData(L"C:\\Std\\weg.exe"));
    // Neither display name nor default value: not listed.
    Put(L"Ohne", L"UninstallString", MakeRegStringData(L"C:\\Ohne\\weg.exe"));
    // This entry is listed but never marked, so it must survive the deletion.
    Put(L"Neu", L"DisplayName", MakeRegStringData(L"Neues Programm"));
  }
  void TearDown() override { ResetLogSession(); }

  void Put(const std::wstring& sub, const std::wstring& name, const RegValueData& data) {
    ASSERT_TRUE(WriteRegValueData(HKEY_LOCAL_MACHINE, base + L"\\" + sub, name, data));
  }
  // A missing key gives an empty vector here, so Exists is what tells an absent key from one with
  // no values.
  Values ValuesOf(const std::wstring& sub) const {
    return EnumRegValues(HKEY_LOCAL_MACHINE, base + L"\\" + sub).value_or(Values{});
  }
  bool Exists(const std::wstring& sub) const {
    return EnumRegValues(HKEY_LOCAL_MACHINE, base + L"\\" + sub).has_value();
  }
  // Rows are found by their key text rather than by index, because the row order follows the
  // registry enumeration. The helper returns -1 when the key is not listed.
  int RowOf(const F_CleanDeInst& w, const std::wstring& key) const {
    ListView lv(w.List());
    for (int i = 0; i < lv.Count(); ++i)
      if (lv.CellText(i, 1) == key) return i;
    return -1;
  }
  bool DeleteEnabled(const F_CleanDeInst& w) const {
    return ::IsWindowEnabled(::GetDlgItem(w.Handle(), IDC_DEINST_DELETE)) != FALSE;
  }

  test::Sandbox box;
  std::wstring base;
};

TEST_F(UninstallListTest, RowsShowNameKeyUninstallStringAndTheOtherStringValues) {
  const std::vector<UninstallRow> rows = ReadUninstallList();
  // The three rows are Alt, Neu and NurStandard. Ohne has no name at all and is left out.
  ASSERT_EQ(rows.size(), 3u);
  std::vector<std::wstring> keys;
  for (const UninstallRow& r : rows) keys.push_back(r.Schluessel);
  EXPECT_EQ(keys, (std::vector<std::wstring>{L"Alt", L"Neu", L"NurStandard"}));
  EXPECT_EQ(rows[0].Bezeichnung, L"Altes Programm");
  EXPECT_EQ(rows[0].UninstallString, L"C:\\Alt\\uninst.exe /S") << "shown without quotes";
  // In the registry's enumeration order; values without string data are left out.
  std::wstring other;
  // The expected text is built in the value enumeration order, using the same name: "data" form
  // that OtherValues writes.
  for (const RegValueEntry& v : ValuesOf(L"Alt")) {
    const wchar_t* text = v.name == L"Publisher"     ? L"Publisher: \"Firma \"X\"\""
                          : v.name == L"DisplayIcon" ? L"DisplayIcon: \"%ProgramFiles%\\Alt\\a.ico\""
                                                     : nullptr;
    if (text) other += (other.empty() ? L"" : L", ") + std::wstring(text);
  }
  // A quote followed by a comma can only come from the join between the two values, so this proves
  // both are present.
  EXPECT_NE(other.find(L"\", "), std::wstring::npos) << "both string values";
  EXPECT_EQ(rows[0].WeitereAngaben, other);
  EXPECT_EQ(rows[2].Bezeichnung, L"Standardname");
  // NurStandard has only its default value and UninstallString, and OtherValues skips both.
  EXPECT_EQ(rows[2].WeitereAngaben, L"");
}

TEST_F(UninstallListTest, MarkedRowsAreDeletedWithBackupsThatUndoRestores) {
  // DeleteUninstallEntries sets DoBackUp to 1 for the deletion, so the backups for undo are
  // written even with the setting off.
  g_settings.DoBackUp = 0;  // the keys are saved all the same
  const Values alt = ValuesOf(L"Alt"), std = ValuesOf(L"NurStandard");
  F_CleanDeInst w;
  ASSERT_TRUE(w.Open(nullptr));
  ASSERT_EQ(ListView(w.List()).Count(), 3);
  EXPECT_FALSE(DeleteEnabled(w));

  // A click on the text selects only; one on the icon toggles the mark, through
  // the list's own notification as well.
  const int a = RowOf(w, L"Alt");
  // An x of 400 lies past the icon area, so this click only selects the row.
  w.ClickRow(a, 400);
  EXPECT_FALSE(w.IsMarked(a));
  EXPECT_FALSE(DeleteEnabled(w));
  // A real NM_CLICK sent through WM_NOTIFY, with x 3 inside the icon, checks the list notification
  // path as well as ClickRow.
  NMITEMACTIVATE click{};
  click.hdr = {w.List(), IDC_DEINST_LIST, static_cast<UINT>(NM_CLICK)};
  click.iItem = a;
  click.ptAction = {3, 3};
  ::SendMessageW(w.Handle(), WM_NOTIFY, IDC_DEINST_LIST, reinterpret_cast<LPARAM>(&click));
  EXPECT_TRUE(w.IsMarked(a));
  EXPECT_TRUE(DeleteEnabled(w));
  w.ClickRow(a, 3);
  EXPECT_FALSE(DeleteEnabled(w)) << "unmarked again";
  // Alt is marked again and NurStandard is marked as well, so two keys are deleted.
  w.ClickRow(a, 3);
  w.ClickRow(RowOf(w, L"NurStandard"), 3);

  // Not confirmed: nothing happens.
  box.ui.AnswerConfirm(false);
  // With the answer set to decline, AskDelete returns false and DeleteMarked leaves both the
  // registry and the list unchanged.
  w.DeleteMarked();
  EXPECT_TRUE(Exists(L"Alt"));
  EXPECT_EQ(ListView(w.List()).Count(), 3);

  box.ui.AnswerConfirm(true, L"Liste");
  w.DeleteMarked();
  ASSERT_FALSE(box.ui.confirmations.empty());
  const ConfirmDeleteArgs& asked = box.ui.confirmations.back();
  EXPECT_EQ(asked.message, L"Die markierten Einträge werden unwideruflich gelöscht!\r\nSind Sie sicher?");
  EXPECT_EQ(asked.caption, L"Einträge aus Deinstallationsliste löschen");
  EXPECT_EQ(asked.buttonText, L"&Löschen!");
  // The dialog asks no backup question, because a backup is always taken.
  EXPECT_FALSE(asked.showBackupBox);
  EXPECT_FALSE(Exists(L"Alt"));
  EXPECT_FALSE(Exists(L"NurStandard"));
  EXPECT_TRUE(Exists(L"Neu")) << "exactly the marked ones";
  EXPECT_TRUE(Exists(L"Ohne"));
  // Only Neu is left listed. Ohne was never listed.
  EXPECT_EQ(ListView(w.List()).Count(), 1) << "refilled";
  EXPECT_FALSE(DeleteEnabled(w));
  EXPECT_EQ(g_settings.DoBackUp, 0) << "the setting is put back";
  ::DestroyWindow(w.Handle());

  box.ui.AnswerConfirm(true);
  ASSERT_TRUE(UndoSession(SessionText()));
  EXPECT_EQ(ValuesOf(L"Alt"), alt) << "every value with its type";
  EXPECT_EQ(ValuesOf(L"NurStandard"), std);
  // The nested subkey and its value come back too.
  EXPECT_EQ(ReadRegValue(HKEY_LOCAL_MACHINE, base + L"\\Alt\\Sub", L"x", L""), L"y");
}


// The entry as a real installer writes it. The setup writes into the prefix's
// own registry; its values are taken over into the sandbox's and the real key is
// removed at once.
TEST(UninstallListSetupTest, EntryOfARealSetupIsListedDeletedAndRestored) {
  // The setup executable is expected next to the test executable.
  const std::wstring setup = test::ThisExeDir() + L"\\uninstentries.exe";
  const std::wstring real =
      L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\VxDeinstTest";
  {
    test::Program run(setup, L"/S");
    ASSERT_TRUE(run.Started()) << "the setup is built with the tests (makensis)";
    // The wait is capped at 60000 ms.
    run.Wait(60000);
  }
  // The values are read before the real key is removed, and the key is removed before any
  // assertion can end the test, so the real registry is cleaned up even on failure.
  const auto written = EnumRegValues(HKEY_LOCAL_MACHINE, real);
  DeleteKeyTree(HKEY_LOCAL_MACHINE, real);
  ASSERT_TRUE(written.has_value());

  // The sandbox is created only after the setup has run. Before that point the setup wrote to the
  // real registry.
  test::Sandbox box;
  ResetLogSession();
  const std::wstring key = UninstallKey() + L"\\VxDeinstTest";
  for (const RegValueEntry& v : *written)
    ASSERT_TRUE(WriteRegValueData(HKEY_LOCAL_MACHINE, key, v.name, v.data));
  // A second entry checks that deletion touches only the marked key.
  ASSERT_TRUE(WriteRegValueData(HKEY_LOCAL_MACHINE, UninstallKey() + L"\\Andere", L"DisplayName",
                                MakeRegStringData(L"Andere")));

  F_CleanDeInst w;
  ASSERT_TRUE(w.Open(nullptr));
  ListView lv(w.List());
  int row = -1;
  for (int i = 0; i < lv.Count(); ++i)
    if (lv.CellText(i, 1) == L"VxDeinstTest") row = i;
  ASSERT_GE(row, 0);
  EXPECT_EQ(lv.CellText(row, 0), L"Varnix Deinstallationstest 1.0");
  const std::wstring uninstall = lv.CellText(row, 2);
  EXPECT_TRUE(uninstall.ends_with(L"\\VxDeinstTest\\uninst.exe")) << WideToUtf8(uninstall);
  // The uninstall string is shown without any quotes.
  EXPECT_EQ(uninstall.find(L'"'), std::wstring::npos);
  const std::wstring other = lv.CellText(row, 3);
  for (const wchar_t* part : {L"DisplayVersion: \"1.0\"", L"Publisher: \"Varnix-Tests\"",
                              L"DisplayIcon: \"%SystemRoot%\\notepad.exe\""})
    EXPECT_NE(other.find(part), std::wstring::npos) << WideToUtf8(other);
  // NoModify is a DWORD value, and only REG_SZ and REG_EXPAND_SZ values are shown.
  EXPECT_EQ(other.find(L"NoModify"), std::wstring::npos) << "only string values";

  // An x of 2 falls inside the icon area, so the click marks the row.
  w.ClickRow(row, 2);
  box.ui.AnswerConfirm(true, L"Setup");
  w.DeleteMarked();
  EXPECT_FALSE(EnumRegValues(HKEY_LOCAL_MACHINE, key).has_value());
  EXPECT_TRUE(EnumRegValues(HKEY_LOCAL_MACHINE, UninstallKey() + L"\\Andere").has_value());
  ::DestroyWindow(w.Handle());

  box.ui.AnswerConfirm(true);
  ASSERT_TRUE(UndoSession(SessionText()));
  // Undo has to restore exactly the set of values the setup wrote, with their types.
  EXPECT_EQ(EnumRegValues(HKEY_LOCAL_MACHINE, key), written) << "every value with its type";
  ResetLogSession();
}

}  // namespace
}  // namespace vx
