// "Dateitypen auswählen" driven from inside its modal loop, as a user would work
// it: through SelectScanSettings(force), with the scripted FakeUi answering the
// input box, the folder dialog and the questions.
#include "varnix/cleanup/ui/seltypes.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/profile.h"
#include "common/text.h"
#include "common/ui/controls.h"
#include "tests/support/sandbox.h"
#include "varnix/cleanup/scansettings.h"
#include "varnix/cleanup/templates.h"
#include "varnix/cleanup/ui/resource.h"
#include "varnix/shell/fsquery.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/ui/modaldriver_test.h"

namespace vx {
namespace {

using Strings = std::vector<std::wstring>;

// gtest messages take narrow strings, so captions are converted to UTF-8.
std::string U8(const std::wstring& s) { return WideToUtf8(s); }

HWND Ctl(HWND dlg, int id) { return ::GetDlgItem(dlg, id); }

std::wstring TextOf(HWND dlg, int id) { return Window(Ctl(dlg, id)).Text(); }

// Gives one column's cells in displayed order, for comparing against expected lists.
Strings Column(HWND dlg, int id, int col) {
  const ListView lv(Ctl(dlg, id));
  Strings out;
  for (int r = 0; r < lv.Count(); ++r) out.push_back(lv.CellText(r, col));
  return out;
}

Strings ComboItems(HWND dlg) {
  HWND combo = Ctl(dlg, IDC_SEL_TEMPLATE);
  Strings out;
  const auto n = static_cast<int>(::SendMessageW(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    wchar_t buf[256] = {};
    ::SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(buf));
    out.push_back(buf);
  }
  return out;
}

int ComboSelection(HWND dlg) {
  return static_cast<int>(::SendDlgItemMessageW(dlg, IDC_SEL_TEMPLATE, CB_GETCURSEL, 0, 0));
}

Strings ListBoxItems(HWND dlg) {
  const ListBox lb(Ctl(dlg, IDC_SEL_EXLIST));
  Strings out;
  for (int i = 0; i < lb.Count(); ++i) out.push_back(lb.ItemText(i));
  return out;
}

// BM_CLICK makes the button send its click to the dialog as a mouse click would.
void Click(HWND dlg, int id) { ::SendMessageW(Ctl(dlg, id), BM_CLICK, 0, 0); }

// Typing into a text box: the control sends EN_CHANGE as for keys.
void Type(HWND dlg, int id, const wchar_t* text) { ::SetWindowTextW(Ctl(dlg, id), text); }

// Matches exactly, case included, unlike the dialog's own StandardRowOf.
int RowOf(HWND dlg, int listId, const std::wstring& ext) {
  const Strings exts = Column(dlg, listId, 0);
  for (size_t r = 0; r < exts.size(); ++r)
    if (exts[r] == ext) return static_cast<int>(r);
  return -1;
}

// A click on a row: only that row selected (the list notifies its dialog).
void ClickRow(HWND dlg, int listId, int row) {
  const ListView lv(Ctl(dlg, listId));
  // Clearing first leaves only one row selected. The selection change notifies the dialog, and in
  // the standard list that counts as a click.
  lv.SetSelected(-1, false);
  lv.SetSelected(row, true);
}

void DoubleClick(HWND dlg, int listId, int row) {
  ClickRow(dlg, listId, row);
  // Changing the selection produces no NM_DBLCLK, so the notification is built and sent by hand.
  // The dialog acts on the selected rows, not on iItem.
  NMITEMACTIVATE nm{};
  nm.hdr.hwndFrom = Ctl(dlg, listId);
  nm.hdr.idFrom = static_cast<UINT_PTR>(listId);
  nm.hdr.code = NM_DBLCLK;
  nm.iItem = row;
  ::SendMessageW(dlg, WM_NOTIFY, listId, reinterpret_cast<LPARAM>(&nm));
}

// CB_SETCURSEL sends no CBN_SELCHANGE, so the notification a user's choice would cause is sent
// explicitly.
void ChooseTemplate(HWND dlg, int index) {
  HWND combo = Ctl(dlg, IDC_SEL_TEMPLATE);
  ::SendMessageW(combo, CB_SETCURSEL, index, 0);
  ::SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDC_SEL_TEMPLATE, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(combo));
}

bool IsEnabled(HWND dlg, int id) { return ::IsWindowEnabled(Ctl(dlg, id)) != FALSE; }
bool IsShown(HWND dlg, int id) { return ::IsWindowVisible(Ctl(dlg, id)) != FALSE; }

// The same conversion as the dialog's ChildRect: screen rectangle to the dialog's client
// coordinates.
RECT ClientRectOf(HWND dlg, int id) {
  RECT r{};
  ::GetWindowRect(Ctl(dlg, id), &r);
  ::MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// Finds the tooltip window owned by the dialog among the thread's top-level windows and asks how
// many tools it holds. Returns -1 when no such window exists.
int TooltipCount(HWND dlg) {
  struct Search {
    HWND owner;
    int count;
  } s{dlg, -1};
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND h, LPARAM lp) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lp);
        wchar_t cls[64] = {};
        ::GetClassNameW(h, cls, 64);
        if (::GetWindow(h, GW_OWNER) == s->owner && std::wstring(cls) == TOOLTIPS_CLASSW)
          s->count = static_cast<int>(::SendMessageW(h, TTM_GETTOOLCOUNT, 0, 0));
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&s));
  return s.count;
}

// The standard list of the unnecessary-files kind, in displayed order. ZIP is at index 14.
const Strings kDeleteExts = {L"BAK", L"SIK", L"TMP", L"$$$", L"OLD", L"CNT", L"GID",
                             L"ICO", L"ARC", L"ARJ", L"ICE", L"LHA", L"LZH", L"PAK",
                             L"ZIP", L"BAT", L"CHK", L"SCR", L"WAV", L"HTM"};

class SelFileTypesTest : public ::testing::Test {
 protected:
  // Saves the globals the dialog changes and restores them in TearDown, so one test's settings
  // never reach the next.
  void SetUp() override {
    savedScript_ = g_scriptScan;
    savedTemplate_ = g_currentTemplate;
    savedTypes_ = g_templateTypes;
    savedDirs_ = g_excludedDirs;
    savedWindows_ = g_cleanupWindows;
    // Makes SelectScanSettings open the real window.
    InstallCleanupWindows();
    g_scriptScan = ScriptScanSettings{};
    // Every test starts as the unnecessary-files function, which shows the type frame.
    g_run.FunctionState = kStateUnnecessaryFiles;
    g_run.CurrentFunctionTitle = L"Unnötige Dateien entfernen";
  }
  void TearDown() override {
    g_scriptScan = savedScript_;
    g_currentTemplate = savedTemplate_;
    g_templateTypes = savedTypes_;
    g_excludedDirs = savedDirs_;
    g_cleanupWindows = savedWindows_;
  }

  // Opens the window through SelectScanSettings(force) and runs `act` in it.
  // The action must close the window; returns whether the scan would run.
  bool Open(const std::function<void(HWND)>& act) {
    const std::wstring caption = g_run.CurrentFunctionTitle + L": Einstellungen wählen";
    test::ModalDriver driver(caption, act);
    SelectScanSettings(true);
    EXPECT_TRUE(driver.Acted()) << "no window \"" << U8(caption) << "\"";
    EXPECT_FALSE(driver.ForcedClose()) << "the window did not close";
    // Whether the scan would run is read from CancelRequested after SelectScanSettings returns.
    return !g_run.CancelRequested;
  }

  void Write(const std::wstring& section, const wchar_t* key, const std::wstring& value) {
    WriteIniString(g_sys.SettingsFile, section, key, value);
  }
  std::wstring Value(const std::wstring& section, const wchar_t* key) {
    // "<fehlt>" marks a key that is not in the settings file.
    return ReadIniString(g_sys.SettingsFile, section, key, L"<fehlt>", 4096);
  }

  test::Sandbox sandbox;

 private:
  ScriptScanSettings savedScript_;
  std::wstring savedTemplate_;
  Strings savedTypes_, savedDirs_;
  CleanupWindowHooks savedWindows_{};
};

TEST_F(SelFileTypesTest, OpensWithTheTemplateOfTheFunctionsKind) {
  // The prefixes D and L are template kinds. Each function may list only templates of its own
  // kind.
  Write(L"Template:DBilder", L"FileExt", L"ICO");
  Write(L"Template:LEigene", L"FileExt", L"TMP");
  struct Case {
    const char* name;
    int state;
    Strings combo;
    int selected;
    Strings standard;
    Strings checked;
  } cases[] = {
      {"unnecessary files", kStateUnnecessaryFiles, {L"Eigene", L"Löschen Standard"}, 1,
       kDeleteExts, SplitList(kStandardDeleteTypes, L' ')},
      {"duplicates", kStateDuplicates, {L"Bilder", L"Duplikate Standard"}, 1,
       {L"DLL", L"ICO", L"VBX", L"WAV"}, {L"DLL", L"ICO", L"VBX", L"WAV"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_run.FunctionState = c.state;
    // Each default differs from the expected value, so a check fails if act never ran.
    struct {
      std::wstring caption, ext, descr, insertText;
      Strings combo, standard, checked, excluded;
      int selected = -2, tips = 0;
      bool deleteTemplate = false, deleteType = true, typesShown = false, firstRowSelected = false;
    } seen;
    const bool proceed = Open([&](HWND dlg) {
      seen.caption = Window(dlg).Text();
      seen.combo = ComboItems(dlg);
      seen.selected = ComboSelection(dlg);
      seen.deleteTemplate = IsEnabled(dlg, IDC_SEL_DELTEMPLATE);
      seen.standard = Column(dlg, IDC_SEL_STDLIST, 0);
      seen.checked = Column(dlg, IDC_SEL_CHECKLIST, 0);
      seen.excluded = ListBoxItems(dlg);
      seen.firstRowSelected = ListView(Ctl(dlg, IDC_SEL_STDLIST)).IsSelected(0);
      seen.ext = TextOf(dlg, IDC_SEL_EXT);
      seen.descr = TextOf(dlg, IDC_SEL_DESCR);
      seen.insertText = TextOf(dlg, IDC_SEL_INSERTTYPE);
      seen.deleteType = IsEnabled(dlg, IDC_SEL_DELTYPE);
      seen.typesShown = IsShown(dlg, IDC_SEL_CHECKLIST) && IsShown(dlg, IDC_SEL_STDLIST);
      seen.tips = TooltipCount(dlg);
      // Escape acts as IDCANCEL.
      test::PressKey(dlg, VK_ESCAPE);
    });
    EXPECT_FALSE(proceed) << "Escape cancels";
    EXPECT_EQ(seen.caption, L"Unnötige Dateien entfernen: Einstellungen wählen");
    EXPECT_EQ(seen.combo, c.combo);
    EXPECT_EQ(seen.selected, c.selected);
    EXPECT_TRUE(seen.deleteTemplate);
    EXPECT_EQ(seen.standard, c.standard);
    EXPECT_EQ(seen.checked, c.checked);
    EXPECT_TRUE(seen.excluded.empty());
    EXPECT_TRUE(seen.firstRowSelected);
    // OnInit selects and clicks the first standard row, so its extension is in the box.
    EXPECT_EQ(seen.ext, c.standard[0]) << "the first row counts as clicked";
    EXPECT_EQ(seen.insertText, L"Typ &ändern");
    EXPECT_FALSE(seen.deleteType) << "built-in rows cannot be removed";
    EXPECT_TRUE(seen.typesShown);
    EXPECT_EQ(seen.tips, 15);
    // Cancel saves nothing and records no current template.
    EXPECT_EQ(Value(L"Templates", TemplatesKey(CurrentTemplateKind()).c_str()), L"<fehlt>")
        << "a cancelled window writes no current template";
  }
}

TEST_F(SelFileTypesTest, EditingSessionIsSavedByWeiter) {
  // Answers are used in order: the input name is trimmed to "Eigene". The folders are C:\Temp,
  // then C:\Temp\Sub (inside it, so a beep), then C:\, then a cancelled dialog.
  sandbox.ui.AnswerInput(L"  Eigene ")
      .AnswerFolder(L"C:\\Temp")
      .AnswerFolder(L"C:\\Temp\\Sub")
      .AnswerFolder(L"C:\\")
      .AnswerFolder(L"");
  struct {
    Strings comboAfterNew, checkAfterNew, checkAfterAdd, checkAfterUserType, excludedAfterAdds;
    std::wstring zipDescr, insertForNew, insertForKnown, bakDescr;
    int selectedAfterNew = -1, beeps = 0;
    bool deleteTypeForUser = false, deleteTypeForBuiltIn = true;
  } seen;
  const bool proceed = Open([&](HWND dlg) {
    // Creating a template saves "Löschen Standard" first. The new template opens with every
    // standard type.
    Click(dlg, IDC_SEL_NEWTEMPLATE);
    seen.comboAfterNew = ComboItems(dlg);
    seen.selectedAfterNew = ComboSelection(dlg);
    seen.checkAfterNew = Column(dlg, IDC_SEL_CHECKLIST, 0);

    // Empty the check list, then take TMP by typing its extension.
    ListView(Ctl(dlg, IDC_SEL_CHECKLIST)).SetSelected(-1, true);
    Click(dlg, IDC_SEL_REMOVE);
    // Typing "tmp" selects only the TMP row, so "<= &Hinzufügen" moves just that type.
    Type(dlg, IDC_SEL_EXT, L"tmp");
    Click(dlg, IDC_SEL_ADD);
    // Double clicks: ZIP over to the left and back again.
    DoubleClick(dlg, IDC_SEL_STDLIST, RowOf(dlg, IDC_SEL_STDLIST, L"ZIP"));
    // The row added last, with the description copied from the standard row.
    seen.zipDescr = Column(dlg, IDC_SEL_CHECKLIST, 1).back();
    DoubleClick(dlg, IDC_SEL_CHECKLIST, RowOf(dlg, IDC_SEL_CHECKLIST, L"ZIP"));
    seen.checkAfterAdd = Column(dlg, IDC_SEL_CHECKLIST, 0);

    // A user type of its own.
    Type(dlg, IDC_SEL_EXT, L"xyz");
    Type(dlg, IDC_SEL_DESCR, L"Eigene Daten");
    seen.insertForNew = TextOf(dlg, IDC_SEL_INSERTTYPE);
    Click(dlg, IDC_SEL_INSERTTYPE);
    seen.checkAfterUserType = Column(dlg, IDC_SEL_CHECKLIST, 0);
    seen.deleteTypeForUser = IsEnabled(dlg, IDC_SEL_DELTYPE);

    // A new description for a built-in type.
    Type(dlg, IDC_SEL_EXT, L"bak");
    seen.insertForKnown = TextOf(dlg, IDC_SEL_INSERTTYPE);
    seen.deleteTypeForBuiltIn = IsEnabled(dlg, IDC_SEL_DELTYPE);
    Type(dlg, IDC_SEL_DESCR, L"Meine Sicherungen");
    Click(dlg, IDC_SEL_INSERTTYPE);
    seen.bakDescr = Column(dlg, IDC_SEL_STDLIST, 1)[RowOf(dlg, IDC_SEL_STDLIST, L"BAK")];

    // Excluded directories: C:\Temp, then C:\Temp\Sub (inside it: beep), C:\,
    // a cancelled folder dialog; C:\ is removed again.
    for (int i = 0; i < 4; ++i) Click(dlg, IDC_SEL_EXADD);
    seen.excludedAfterAdds = ListBoxItems(dlg);
    seen.beeps = sandbox.ui.beeps;
    // After sorting, index 0 is C:\, so removing it leaves C:\Temp\.
    ListBox(Ctl(dlg, IDC_SEL_EXLIST)).SetSelected(0, true);
    Click(dlg, IDC_SEL_EXREMOVE);

    // Enter acts as IDOK, which saves and closes.
    test::PressKey(dlg, VK_RETURN);
  });
  EXPECT_TRUE(proceed);

  EXPECT_EQ(seen.comboAfterNew, (Strings{L"Löschen Standard", L"Eigene"}));
  EXPECT_EQ(seen.selectedAfterNew, 1);
  EXPECT_EQ(seen.checkAfterNew, kDeleteExts) << "a new template starts with every standard type";
  EXPECT_EQ(seen.zipDescr, L"ZIP-Archiv");
  EXPECT_EQ(seen.checkAfterAdd, Strings{L"TMP"});
  EXPECT_EQ(seen.insertForNew, L"Typ e&insetzen");
  EXPECT_EQ(seen.checkAfterUserType, (Strings{L"TMP", L"XYZ"}));
  EXPECT_TRUE(seen.deleteTypeForUser);
  EXPECT_EQ(seen.insertForKnown, L"Typ &ändern");
  EXPECT_FALSE(seen.deleteTypeForBuiltIn);
  EXPECT_EQ(seen.bakDescr, L"Meine Sicherungen");
  EXPECT_EQ(seen.excludedAfterAdds, (Strings{L"C:\\", L"C:\\Temp\\"})) << "sorted";
  EXPECT_EQ(seen.beeps, 1);

  EXPECT_EQ(g_currentTemplate, L"LEigene");
  EXPECT_EQ(g_templateTypes, (Strings{L"TMP", L"XYZ"}));
  EXPECT_EQ(g_excludedDirs, Strings{L"C:\\Temp\\"});
  EXPECT_EQ(Value(L"Template:LEigene", L"FileExt"), L"TMP XYZ");
  EXPECT_EQ(Value(L"Template:LEigene", L"ExPaths"), L"C:\\Temp\\");
  EXPECT_EQ(Value(L"Templates", L"LLöschen"), L"LEigene");
  EXPECT_EQ(Value(L"Template:LLöschen Standard", L"FileExt"), std::wstring(kStandardDeleteTypes))
      << "the template left was saved when the new one was chosen";
  // Both the new user type and the changed built-in description are written.
  EXPECT_EQ(ReadIniSection(g_sys.SettingsFile, L"UserTypes"),
            (Strings{L"FileExt1=BAK Meine Sicherungen", L"FileExt2=XYZ Eigene Daten"}));
  ASSERT_GE(sandbox.ui.shown.size(), 1u);
  EXPECT_EQ(sandbox.ui.shown[0].text, L"Bitte die Bezeichnung der neuen Vorlage eingeben:");
  EXPECT_EQ(sandbox.ui.shown[0].title, L"Neue Vorlage");
  EXPECT_EQ(sandbox.ui.shown[1].title, L"Bitte auszunehmendes Verzeichnis wählen");
}

TEST_F(SelFileTypesTest, SwitchingKeepsTheEditsAndDeletingDropsTheSection) {
  Write(L"Template:LEigene", L"FileExt", L"TMP QQQ");
  Write(L"Template:LEigene", L"ExPaths", L"C:\\Alt\\");
  Write(L"Template:LLöschen Standard", L"FileExt", L"BAK");
  Write(L"Template:DBilder", L"FileExt", L"ICO");
  Write(L"Templates", L"LLöschen", L"LEigene");
  // "eigene" matches the existing "Eigene" without case, so it only beeps. The empty answer
  // cancels. The first delete question is answered No, the second Yes.
  sandbox.ui.AnswerInput(L"eigene")
      .AnswerInput(L"")
      .AnswerMessage(MsgResult::No)
      .AnswerMessage(MsgResult::Yes);
  struct {
    Strings combo, checkAtOpen, excludedAtOpen, checkAfterSwitch, excludedAfterSwitch;
    Strings comboAfterDelete, checkAfterDelete;
    std::wstring savedOnSwitch;
    bool deleteEnabledAfter = true;
  } seen;
  const bool proceed = Open([&](HWND dlg) {
    seen.combo = ComboItems(dlg);
    seen.checkAtOpen = Column(dlg, IDC_SEL_CHECKLIST, 0);
    seen.excludedAtOpen = ListBoxItems(dlg);
    // BAK is added to "Eigene" only in the window. Switching templates saves it as "TMP BAK".
    Type(dlg, IDC_SEL_EXT, L"bak");
    Click(dlg, IDC_SEL_ADD);
    Click(dlg, IDC_SEL_NEWTEMPLATE);  // "eigene": exists, only a beep
    Click(dlg, IDC_SEL_NEWTEMPLATE);  // cancelled input box
    // Index 1 is "Löschen Standard", whose stored types are just BAK and whose excluded list is
    // empty.
    ChooseTemplate(dlg, 1);
    seen.savedOnSwitch = Value(L"Template:LEigene", L"FileExt");
    seen.checkAfterSwitch = Column(dlg, IDC_SEL_CHECKLIST, 0);
    seen.excludedAfterSwitch = ListBoxItems(dlg);
    Click(dlg, IDC_SEL_DELTEMPLATE);  // No
    Click(dlg, IDC_SEL_DELTEMPLATE);  // Yes
    seen.comboAfterDelete = ComboItems(dlg);
    seen.deleteEnabledAfter = IsEnabled(dlg, IDC_SEL_DELTEMPLATE);
    // After the delete, "Eigene" is loaded from the file, which holds the types saved on
    // switching.
    seen.checkAfterDelete = Column(dlg, IDC_SEL_CHECKLIST, 0);
    Click(dlg, IDCANCEL);
  });
  EXPECT_FALSE(proceed);
  EXPECT_EQ(seen.combo, (Strings{L"Eigene", L"Löschen Standard"}));
  EXPECT_EQ(seen.checkAtOpen, Strings{L"TMP"}) << "a type the standard list lacks is dropped";
  EXPECT_EQ(seen.excludedAtOpen, Strings{L"C:\\Alt\\"});
  EXPECT_EQ(sandbox.ui.beeps, 1);
  EXPECT_EQ(seen.savedOnSwitch, L"TMP BAK") << "the lists as the window showed them";
  EXPECT_EQ(seen.checkAfterSwitch, Strings{L"BAK"});
  EXPECT_TRUE(seen.excludedAfterSwitch.empty());
  EXPECT_EQ(seen.comboAfterDelete, Strings{L"Eigene"});
  EXPECT_FALSE(seen.deleteEnabledAfter);
  EXPECT_EQ(seen.checkAfterDelete, (Strings{L"TMP", L"BAK"}));

  // The section is gone, yet the standard template is still listed and reads back with the
  // standard types.
  const Strings sections = ReadIniSectionNames(g_sys.SettingsFile);
  EXPECT_EQ(std::find(sections.begin(), sections.end(), L"Template:LLöschen Standard"),
            sections.end())
      << "the deleted template is not written back";
  EXPECT_EQ(Value(L"Templates", L"LLöschen"), L"LEigene");
  const auto templates = ListTemplates();
  EXPECT_NE(std::find(templates.begin(), templates.end(), L"LLöschen Standard"), templates.end());
  EXPECT_EQ(ReadTemplate(L"LLöschen Standard").types, SplitList(kStandardDeleteTypes, L' '));

  bool asked = false;
  for (const auto& s : sandbox.ui.shown) {
    if (s.title != L"Vorlage löschen") continue;
    asked = true;
    EXPECT_EQ(s.text, L"Aktuelle Vorlage\r\nLöschen Standard\r\nwirklich löschen?");
    EXPECT_EQ(s.icon, MsgIcon::Question);
    EXPECT_EQ(s.buttons, MsgButtons::YesNo);
  }
  EXPECT_TRUE(asked);
}

TEST_F(SelFileTypesTest, UserTypesAreRewrittenOnlyWhenChanged) {
  // Reading stops at the empty third key, so QQQ never appears. "BAK Meine" replaces BAK's
  // description.
  const Strings stored = {L"FileExt1=BAK Meine", L"FileExt2=xyz Eigene", L"FileExt3=",
                          L"FileExt4=QQQ Rest"};
  WriteIniSection(g_sys.SettingsFile, L"UserTypes", stored);
  const Strings before = ReadIniSection(g_sys.SettingsFile, L"UserTypes");

  // Looking only (also an insert of "*", which does nothing) leaves the section.
  // The user type keeps its spelling and is found and added in any case.
  Strings standard, checked;
  std::wstring bakDescr, typedFinds;
  Open([&](HWND dlg) {
    standard = Column(dlg, IDC_SEL_STDLIST, 0);
    bakDescr = Column(dlg, IDC_SEL_STDLIST, 1)[0];
    // Clicks row 5 first, so typing XYZ has to move the selection to the row stored as "xyz".
    ClickRow(dlg, IDC_SEL_STDLIST, 5);
    Type(dlg, IDC_SEL_EXT, L"XYZ");
    typedFinds = TextOf(dlg, IDC_SEL_DESCR);
    Click(dlg, IDC_SEL_ADD);
    checked = Column(dlg, IDC_SEL_CHECKLIST, 0);
    // Inserting "*" does nothing, so no user type counts as changed and the section stays as
    // stored.
    Type(dlg, IDC_SEL_EXT, L"*");
    Click(dlg, IDC_SEL_INSERTTYPE);
    Click(dlg, IDCANCEL);
  });
  Strings expected = kDeleteExts;
  expected.push_back(L"xyz");
  EXPECT_EQ(standard, expected) << "reading stops at the first empty key";
  EXPECT_EQ(bakDescr, L"Meine");
  EXPECT_EQ(typedFinds, L"Eigene") << "\"XYZ\" typed selects the row \"xyz\"";
  EXPECT_EQ(std::count(checked.begin(), checked.end(), L"xyz"), 1);
  EXPECT_EQ(ReadIniSection(g_sys.SettingsFile, L"UserTypes"), before);

  // Removing the user type rewrites the whole section.
  struct {
    std::wstring ext;
    bool deleteEnabled = false;
    Strings after;
    std::wstring extAfter;
  } seen;
  // Deleting the user row marks the user types as changed. Cancel still rewrites them, keeping
  // only the BAK description.
  Open([&](HWND dlg) {
    ClickRow(dlg, IDC_SEL_STDLIST, RowOf(dlg, IDC_SEL_STDLIST, L"xyz"));
    seen.ext = TextOf(dlg, IDC_SEL_EXT);
    seen.deleteEnabled = IsEnabled(dlg, IDC_SEL_DELTYPE);
    Click(dlg, IDC_SEL_DELTYPE);
    seen.after = Column(dlg, IDC_SEL_STDLIST, 0);
    seen.extAfter = TextOf(dlg, IDC_SEL_EXT);
    Click(dlg, IDCANCEL);
  });
  EXPECT_EQ(seen.ext, L"xyz");
  EXPECT_TRUE(seen.deleteEnabled);
  EXPECT_EQ(seen.after, kDeleteExts);
  EXPECT_EQ(seen.extAfter, L"BAK") << "the first row is selected and counts as clicked";
  EXPECT_EQ(ReadIniSection(g_sys.SettingsFile, L"UserTypes"), Strings{L"FileExt1=BAK Meine"});
}

TEST_F(SelFileTypesTest, OtherFunctionsEditOnlyTheExcludedDirectories) {
  RECT typeFrame{}, fullWindow{};
  // The first opening measures the full layout with the type frame visible.
  Open([&](HWND dlg) {
    typeFrame = ClientRectOf(dlg, IDC_SEL_TYPEFRAME);
    fullWindow = Window(dlg).Rect();
    Click(dlg, IDCANCEL);
  });

  // Empty stored types: the window fills in every standard type, and "&Weiter  >>" saves them.
  Write(L"Template:LLöschen Standard", L"FileExt", L"");
  Write(L"Template:LLöschen Standard", L"ExPaths", L"C:\\Temp\\");
  // Any state other than unnecessary files or duplicates hides the type frame.
  g_run.FunctionState = 0;  // deleting an application
  g_run.CurrentFunctionTitle = L"löschen";
  struct {
    std::wstring caption;
    bool typesShown = true, excludedShown = false;
    RECT frame{}, window{}, list{};
    Strings excluded;
  } seen;
  const bool proceed = Open([&](HWND dlg) {
    seen.caption = Window(dlg).Text();
    seen.typesShown = IsShown(dlg, IDC_SEL_TYPEFRAME) || IsShown(dlg, IDC_SEL_CHECKLIST) ||
                      IsShown(dlg, IDC_SEL_STDLIST) || IsShown(dlg, IDC_SEL_EXT);
    seen.excludedShown = IsShown(dlg, IDC_SEL_EXLIST) && IsShown(dlg, IDC_SEL_EXADD);
    seen.frame = ClientRectOf(dlg, IDC_SEL_EXFRAME);
    seen.list = ClientRectOf(dlg, IDC_SEL_EXLIST);
    seen.window = Window(dlg).Rect();
    seen.excluded = ListBoxItems(dlg);
    Click(dlg, IDOK);
  });
  EXPECT_TRUE(proceed);
  EXPECT_EQ(seen.caption, L"löschen: Einstellungen wählen");
  EXPECT_FALSE(seen.typesShown);
  EXPECT_TRUE(seen.excludedShown);
  // The excluded frame takes the type frame's place and height, its list grows, and the window
  // gets shorter.
  EXPECT_EQ(seen.frame.top, typeFrame.top);
  EXPECT_EQ(seen.frame.bottom, typeFrame.bottom) << "the frame takes the type frame's height";
  EXPECT_LT(seen.list.bottom, seen.frame.bottom);
  EXPECT_GT(seen.list.bottom - seen.list.top, (typeFrame.bottom - typeFrame.top) / 2);
  EXPECT_LT(seen.window.bottom - seen.window.top, fullWindow.bottom - fullWindow.top);
  EXPECT_EQ(seen.excluded, Strings{L"C:\\Temp\\"});
  // "&Weiter  >>" saves the type list as the window filled it: every standard type.
  EXPECT_EQ(SplitList(Value(L"Template:LLöschen Standard", L"FileExt"), L' '), kDeleteExts);
  EXPECT_EQ(Value(L"Template:LLöschen Standard", L"ExPaths"), L"C:\\Temp\\");
}

TEST_F(SelFileTypesTest, ExtensionBoxFollowsTheStandardListAndHeadersSort) {
  struct {
    std::wstring zipButton, zipDescr, unknownButton, firstAfterSort;
    int zipRow = -1, selectedAfterUnknown = -1;
    std::vector<int> headerGaps;
  } seen;
  Open([&](HWND dlg) {
    // The two columns fill each list: no empty header part after the last.
    for (int id : {IDC_SEL_CHECKLIST, IDC_SEL_STDLIST}) {
      const ListView lv(Ctl(dlg, id));
      RECT client{};
      ::GetClientRect(lv.Handle(), &client);
      // The part of the header to the right of both columns. Zero means the columns fill the
      // width.
      seen.headerGaps.push_back(client.right - lv.ColumnWidth(0) - lv.ColumnWidth(1));
    }
    // Typing a known extension selects its row (index 14) and fills its description.
    Type(dlg, IDC_SEL_EXT, L"zip");
    seen.zipButton = TextOf(dlg, IDC_SEL_INSERTTYPE);
    seen.zipDescr = TextOf(dlg, IDC_SEL_DESCR);
    const ListView standard(Ctl(dlg, IDC_SEL_STDLIST));
    seen.zipRow = standard.NextSelected(-1);
    // An unknown extension only changes the button label.
    Type(dlg, IDC_SEL_EXT, L"qq");
    seen.unknownButton = TextOf(dlg, IDC_SEL_INSERTTYPE);
    seen.selectedAfterUnknown = standard.NextSelected(-1);

    NMLISTVIEW nm{};
    nm.hdr.hwndFrom = standard.Handle();
    nm.hdr.idFrom = IDC_SEL_STDLIST;
    nm.hdr.code = LVN_COLUMNCLICK;
    nm.iItem = -1;
    // Column 1 is the description, so after the sort "Archiv" comes first.
    nm.iSubItem = 1;
    ::SendMessageW(dlg, WM_NOTIFY, IDC_SEL_STDLIST, reinterpret_cast<LPARAM>(&nm));
    seen.firstAfterSort = standard.CellText(0, 1);
    Click(dlg, IDCANCEL);
  });
  EXPECT_EQ(seen.zipButton, L"Typ &ändern");
  EXPECT_EQ(seen.zipDescr, L"ZIP-Archiv");
  EXPECT_EQ(seen.zipRow, 14);
  EXPECT_EQ(seen.unknownButton, L"Typ e&insetzen");
  EXPECT_EQ(seen.selectedAfterUnknown, 14) << "an unknown extension leaves the selection";
  EXPECT_EQ(seen.firstAfterSort, L"Archiv");
  EXPECT_EQ(seen.headerGaps, (std::vector<int>{0, 0}));
}

}  // namespace
}  // namespace vx
