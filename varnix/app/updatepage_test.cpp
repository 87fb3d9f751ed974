// The local update pages: the date rewrite of Aktuell.htm as a table, and the
// command with its messages on a sandbox program directory.
#include "varnix/app/updatepage.h"

#include <gtest/gtest.h>

#include "tests/support/sandbox.h"
#include "varnix/shell/globals.h"

namespace vx {
namespace {

std::optional<std::wstring> FakeDates(const std::wstring& name) {
  if (name == L"Varnix.exe") return L"06.05.1998 10:00:00";
  if (name == L"Zelvin.Exe") return L"01.04.1998 09:30:00";
  return std::nullopt;
}

TEST(RewriteUpdatePageTest, Cases) {
  struct Case { const char* page; const char* expect; } cases[] = {
      {"<li>Datei \"Varnix.exe\": alt</li>", "<li>Datei \"Varnix.exe\": 06.05.1998 10:00:00</li>"},
      {"<li>Datei \"Fehlt.dll\":</li>", "<li>Datei \"Fehlt.dll\": ** Fehlt **</li>"},
      // any case of the marker; the colon may come later on the line
      {"DATEI \"Zelvin.Exe\" vom: x<br>", "DATEI \"Zelvin.Exe\" vom: 01.04.1998 09:30:00<br>"},
      // several references, the text between them stays byte for byte
      {"Datei \"Varnix.exe\":1<br>\r\n\xE4\xF6\xFC Datei \"X.dll\":2<br>",
       "Datei \"Varnix.exe\": 06.05.1998 10:00:00<br>\r\n\xE4\xF6\xFC Datei \"X.dll\": ** Fehlt **<br>"},
      // no blank before the quote, or no closing quote on the line: not a reference
      {"Datei\"Varnix.exe\": alt<", "Datei\"Varnix.exe\": alt<"},
      {"Datei \"Varnix.exe\r\n\": alt<", "Datei \"Varnix.exe\r\n\": alt<"},
      // no "<" after the colon: left alone
      {"Datei \"Varnix.exe\": alt", "Datei \"Varnix.exe\": alt"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(RewriteUpdatePage(c.page, &FakeDates), c.expect) << c.page;
}

class UpdatePageTest : public ::testing::Test {
 protected:
  std::wstring Prog(const wchar_t* name) const { return g_sys.ProgramDir + L"\\" + name; }
  test::Sandbox box;
};

TEST_F(UpdatePageTest, RewritesAktuellAndOpensVarnixHtm) {
  test::WriteFileBytes(Prog(L"Varnix.htm"), "<html></html>");
  test::WriteFileBytes(Prog(L"Aktuell.htm"),
                       "<li>Datei \"Varnix.htm\": ?</li>\r\n<li>Datei \"Zelvin.Exe\": ?</li>\r\n");
  OpenUpdatePage();
  const std::string page = test::ReadFileBytes(Prog(L"Aktuell.htm"));
  const std::optional<std::wstring> when = FileDateTimeText(Prog(L"Varnix.htm"));
  ASSERT_TRUE(when);
  std::string expectDate;
  for (wchar_t c : *when) expectDate.push_back(static_cast<char>(c));
  EXPECT_EQ(page, "<li>Datei \"Varnix.htm\": " + expectDate +
                      "</li>\r\n<li>Datei \"Zelvin.Exe\": ** Fehlt **</li>\r\n");
  EXPECT_EQ(box.ui.openedDocuments, std::vector<std::wstring>{Prog(L"Varnix.htm")});
  EXPECT_TRUE(box.ui.shown.empty());
}

TEST_F(UpdatePageTest, MissingPageOrBrowserIsReported) {
  test::WriteFileBytes(Prog(L"Varnix.htm"), "<html></html>");
  OpenUpdatePage();
  ASSERT_EQ(box.ui.shown.size(), 1u);
  EXPECT_EQ(box.ui.shown[0].title, L"HTML-Datei fehlt!");
  EXPECT_EQ(box.ui.shown[0].text,
            L"Die HTML-Seiten sind nicht vorhanden!\r\nBitte installieren Sie das Programm neu!");
  EXPECT_TRUE(box.ui.openedDocuments.empty());

  box.ui.shown.clear();
  test::WriteFileBytes(Prog(L"Aktuell.htm"), "");
  box.ui.openDocumentResult = false;
  OpenUpdatePage();
  ASSERT_EQ(box.ui.shown.size(), 1u);
  EXPECT_EQ(box.ui.shown[0].title, L"Kein Browser!");
  EXPECT_EQ(box.ui.shown[0].icon, MsgIcon::Stop);
}

}  // namespace
}  // namespace vx
