// Help pages by context number, and the pages the program ships beside it.
#include "varnix/shell/help.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "common/text.h"
#include "tests/support/sandbox.h"
#include "varnix/shell/globals.h"

namespace vx {
namespace {

class HelpTest : public ::testing::Test {
 protected:
  std::wstring Page(const std::wstring& name) { return g_sys.ProgramDir + L"\\Hilfe\\" + name; }
  test::Sandbox sb;
};

TEST_F(HelpTest, ContextPageOrContentsPage) {
  test::MakeDirs(g_sys.ProgramDir + L"\\Hilfe");
  test::WriteFileBytes(Page(L"index.htm"), "<html></html>");
  test::WriteFileBytes(Page(L"30.htm"), "<html></html>");

  EXPECT_EQ(HelpPagePath(30), Page(L"30.htm"));
  EXPECT_EQ(HelpPagePath(1234), Page(L"index.htm"));
  EXPECT_EQ(HelpPagePath(3), Page(L"index.htm"));  // no prefix match with 30

  EXPECT_TRUE(ShowHelp(30));
  EXPECT_TRUE(ShowHelp(1234));
  EXPECT_EQ(sb.ui.openedDocuments, (std::vector<std::wstring>{Page(L"30.htm"), Page(L"index.htm")}));
  EXPECT_TRUE(sb.ui.shown.empty());
}

TEST_F(HelpTest, MissingPagesAndAFailedOpenAreReported) {
  EXPECT_FALSE(ShowHelp(30));  // no help folder at all
  test::MakeDirs(g_sys.ProgramDir + L"\\Hilfe");
  EXPECT_FALSE(ShowHelp(30));  // a folder without the contents page
  test::WriteFileBytes(Page(L"index.htm"), "<html></html>");
  sb.ui.openDocumentResult = false;
  EXPECT_FALSE(ShowHelp(30));

  ASSERT_EQ(sb.ui.shown.size(), 3u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(sb.ui.shown[i].title, L"Hilfe fehlt!");
    EXPECT_EQ(sb.ui.shown[i].text,
              L"Die Hilfeseiten sind nicht vorhanden!\r\nBitte installieren Sie das Programm neu!");
    EXPECT_EQ(sb.ui.shown[i].icon, MsgIcon::Stop);
  }
  EXPECT_EQ(sb.ui.shown[2].title, L"Kein Browser!");
  EXPECT_EQ(sb.ui.shown[2].text,
            L"Die Hilfeseite konnte nicht angezeigt werden!\r\n"
            L"Bitte installieren Sie zuerst einen Internet-Browser!");
  EXPECT_EQ(sb.ui.openedDocuments, (std::vector<std::wstring>{Page(L"index.htm")}));
}

// ---- the shipped pages (copied beside the test program by the build) ----------------

// Every context the program asks for: the tabs (tab x 10), the function buttons
// (tab x 10 + button + 980), the result window (1000 + function code, for the
// duplicates 1004), the script page and the script editor.
const int kContexts[] = {10,   20,   30,   40,   50,   60,   1000, 1001, 1002, 1003, 1004,
                         1010, 1011, 1012, 1013, 1014, 1020, 1021, 1022, 1023, 1024, 1030,
                         1031, 1032, 2000, 2001};

std::vector<std::wstring> HtmFiles(const std::wstring& dir) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW fd;
  HANDLE h = ::FindFirstFileW((dir + L"\\*.htm").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return names;
  do names.push_back(fd.cFileName);
  while (::FindNextFileW(h, &fd));
  ::FindClose(h);
  return names;
}

bool Exists(const std::wstring& path) {
  return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Windows-1252 as declared: no UTF-8 sequences, no byte 1252 leaves undefined.
void ExpectCp1252(const std::string& bytes, const std::wstring& name) {
  EXPECT_NE(bytes.find("charset=windows-1252"), std::string::npos) << WideToUtf8(name);
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    const bool undefined = c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
    const bool utf8 = (c == 0xC2 || c == 0xC3) && i + 1 < bytes.size() &&
                      (static_cast<unsigned char>(bytes[i + 1]) & 0xC0) == 0x80;
    EXPECT_FALSE(undefined || utf8) << WideToUtf8(name) << " byte " << i;
    if (undefined || utf8) return;
  }
}

// Relative links (href="x.htm" or "x.htm#anchor") name files of the folder.
void ExpectLinksResolve(const std::string& bytes, const std::wstring& dir,
                        const std::wstring& name, std::vector<std::string>* targets = nullptr) {
  const std::string href = "href=\"";
  for (size_t p = bytes.find(href); p != std::string::npos; p = bytes.find(href, p + 1)) {
    const size_t start = p + href.size();
    const size_t end = bytes.find('"', start);
    ASSERT_NE(end, std::string::npos) << WideToUtf8(name);
    std::string target = bytes.substr(start, end - start);
    if (target.empty() || target[0] == '#' || target.find(':') != std::string::npos) continue;
    target = target.substr(0, target.find('#'));
    if (targets) targets->push_back(target);
    EXPECT_TRUE(Exists(dir + L"\\" + Utf8ToWide(target)))
        << WideToUtf8(name) << " links to missing " << target;
  }
}

TEST(ShippedHelpPages, EveryContextHasAPageAndEveryLinkResolves) {
  const std::wstring dir = test::ThisExeDir() + L"\\Hilfe";
  ASSERT_TRUE(Exists(dir + L"\\index.htm")) << "help pages not copied beside the program";
  std::vector<std::string> fromIndex;
  for (const std::wstring& name : HtmFiles(dir)) {
    const std::string bytes = test::ReadFileBytes(dir + L"\\" + name);
    ExpectCp1252(bytes, name);
    ExpectLinksResolve(bytes, dir, name, name == L"index.htm" ? &fromIndex : nullptr);
  }
  for (int context : kContexts) {
    const std::string page = std::to_string(context) + ".htm";
    EXPECT_TRUE(Exists(dir + L"\\" + Utf8ToWide(page))) << page;
    EXPECT_NE(std::find(fromIndex.begin(), fromIndex.end(), page), fromIndex.end())
        << "index.htm does not link " << page;
  }
}

// The update page rewrites Aktuell.htm: for every `Datei "` the text between the
// next ":" and "<" becomes the file's date or "** Fehlt **". Each such line must
// hold both marks, and Varnix.htm must link the page.
TEST(ShippedHelpPages, UpdatePagesCarryTheirFileLines) {
  const std::wstring dir = test::ThisExeDir();
  const std::string current = test::ReadFileBytes(dir + L"\\Aktuell.htm");
  const std::string home = test::ReadFileBytes(dir + L"\\Varnix.htm");
  ASSERT_FALSE(current.empty());
  ASSERT_FALSE(home.empty());
  ExpectCp1252(current, L"Aktuell.htm");
  ExpectCp1252(home, L"Varnix.htm");
  ExpectLinksResolve(home, dir, L"Varnix.htm");
  ExpectLinksResolve(current, dir, L"Aktuell.htm");

  // The program looks for the mark without regard to case.
  std::string lower = current;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::vector<std::string> files;
  const std::string mark = "datei \"";
  for (size_t p = lower.find(mark); p != std::string::npos; p = lower.find(mark, p + 1)) {
    const size_t lineEnd = current.find('\n', p);
    const std::string line = current.substr(p, lineEnd - p);
    const size_t quote = line.find('"', mark.size());
    const size_t colon = line.find(':');
    ASSERT_NE(quote, std::string::npos) << line;
    ASSERT_NE(colon, std::string::npos) << line;
    EXPECT_NE(line.find('<', colon), std::string::npos) << line;
    files.push_back(line.substr(mark.size(), quote - mark.size()));
  }
  for (const char* f : {"Varnix.exe", "EXCLUDES.LST", "Varnix.htm", "Aktuell.htm"})
    EXPECT_NE(std::find(files.begin(), files.end(), f), files.end()) << f;
  EXPECT_NE(home.find("1.0 vom 6.5.1998"), std::string::npos);
  EXPECT_NE(home.find("href=\"Aktuell.htm\""), std::string::npos);
}

}  // namespace
}  // namespace vx
