/*
 * Checks the path, text and number helpers against tables of inputs and expected results. Edge
 * cases such as empty text, missing separators, overlapping matches and negative values are
 * covered. The formatting cases use the real user locale and a temporary file whose last-write
 * time is set, so they depend on German regional settings.
 */
#include "varnix/shell/paths.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "common/text.h"
#include "tests/support/sandbox.h"

// <windows.h> (without NOUSER) maps ReplaceText to the find-and-replace dialog's
// ReplaceTextW.
#undef ReplaceText

namespace vx {
namespace {

TEST(Paths, BackslashesAndJoining) {
  // Each case runs AddBackslash and RemoveBackslash on its own copy of the input.
  struct Case { const wchar_t* in; const wchar_t* added; const wchar_t* removed; } cases[] = {
      {L"", L"\\", L""},
      {L"C:\\", L"C:\\", L"C:"},
      {L"C:\\Windows", L"C:\\Windows\\", L"C:\\Windows"},
      {L"C:\\Windows\\\\", L"C:\\Windows\\\\", L"C:\\Windows\\"},  // one backslash only
  };
  for (const auto& c : cases) {
    std::wstring a = c.in, r = c.in;
    AddBackslash(a);
    RemoveBackslash(r);
    EXPECT_EQ(a, c.added) << WideToUtf8(c.in);
    EXPECT_EQ(r, c.removed) << WideToUtf8(c.in);
  }
  EXPECT_EQ(JoinPath(L"C:\\Windows", L"win.ini"), L"C:\\Windows\\win.ini");
  EXPECT_EQ(JoinPath(L"C:\\", L"x"), L"C:\\x");
  // An empty directory also gets a backslash, so the joined name is rooted.
  EXPECT_EQ(JoinPath(L"", L"x"), L"\\x");
}

TEST(Paths, SplittingNamesAndExtensions) {
  struct Case { const wchar_t* path; const wchar_t* dir; const wchar_t* name; } cases[] = {
      {L"C:\\a\\b.txt", L"C:\\a\\", L"b.txt"},
      {L"b.txt", L"", L"b.txt"},
      {L"C:\\a\\", L"C:\\a\\", L""},
      {L"\\\\server\\share", L"\\\\server\\", L"share"},
      {L"", L"", L""},
  };
  for (const auto& c : cases) {
    // Both outputs are seeded with text to show that SplitPath overwrites them rather than
    // appending.
    std::wstring dir = L"alt", name = L"alt";
    SplitPath(c.path, dir, name);
    EXPECT_EQ(dir, c.dir) << WideToUtf8(c.path);
    EXPECT_EQ(name, c.name) << WideToUtf8(c.path);
    EXPECT_EQ(FileNamePart(c.path), c.name);
  }
  EXPECT_EQ(StripExtension(L"c:\\dir.x\\file"), L"c:\\dir");  // last "." of the whole text
  EXPECT_EQ(StripExtension(L"archiv.tar.gz"), L"archiv.tar");
  EXPECT_EQ(StripExtension(L"ohne"), L"ohne");
  // The leading dot is the last dot, so nothing is left.
  EXPECT_EQ(StripExtension(L".versteckt"), L"");

  EXPECT_EQ(NormalizeModuleName(L"KERNEL32"), L"kernel32.dll");
  EXPECT_EQ(NormalizeModuleName(L"Comctl32.OCX"), L"comctl32.ocx");
  // Lowering covers non-ASCII letters too.
  EXPECT_EQ(NormalizeModuleName(L"ÄRGER"), L"ärger.dll");
}

TEST(Paths, SearchingAndCutting) {
  // The backslash at index 3 is reported as position 4.
  EXPECT_EQ(FindLast(L"a\\b\\c", L"\\"), 4u);
  EXPECT_EQ(FindLast(L"aaaa", L"aa"), 3u);  // occurrences overlap
  EXPECT_EQ(FindLast(L"abc", L"x"), 0u);
  EXPECT_EQ(FindLast(L"ab", L"abc"), 0u);
  EXPECT_EQ(FindLast(L"abc", L""), 0u);

  // The string is built with an explicit length so the embedded NUL stays in the text.
  EXPECT_EQ(CutAtNul(std::wstring(L"abc\0def", 7)), L"abc");
  EXPECT_EQ(CutAtNul(L"abc"), L"abc");

  struct Case { const wchar_t* text; const wchar_t* sep; const wchar_t* left; const wchar_t* right; } cases[] = {
      {L" Schlüssel = Wert = 2 ", L"=", L"Schlüssel", L"Wert = 2"},
      {L"  ohne Trenner ", L"=", L"  ohne Trenner ", L""},  // unchanged, not trimmed
      {L"a::b", L"::", L"a", L"b"},
      {L"=x", L"=", L"", L"x"},
  };
  for (const auto& c : cases) {
    std::wstring left, right;
    SplitAt(c.text, c.sep, left, right);
    EXPECT_EQ(left, c.left) << WideToUtf8(c.text);
    EXPECT_EQ(right, c.right) << WideToUtf8(c.text);
  }
}

TEST(Paths, ReplaceText) {
  struct Case {
    const wchar_t* text; const wchar_t* searched; const wchar_t* replacement; bool onlyFirst;
    const wchar_t* result;
  } cases[] = {
      {L"a.00.9", L".0", L".", false, L"a..9"},   // searches again from the start
      {L"a.00.9", L".0", L".", true, L"a.0.9"},
      {L"C:\\PROGRA~1\\x", L"progra~1", L"Programme", false, L"C:\\Programme\\x"},  // any case
      {L"ÄäÄ", L"ä", L"ae", false, L"aeaeae"},
      {L"abc", L"x", L"y", false, L"abc"},
      {L"abc", L"", L"y", false, L"abc"},
      {L"a", L"a", L"aa", true, L"aa"},
  };
  // The "ÄäÄ" case shows that matching ignores case beyond ASCII. The last case shows that
  // onlyFirst stops after one change although the replacement holds the searched text.
  for (const auto& c : cases) {
    std::wstring t = c.text;
    ReplaceText(t, c.searched, c.replacement, c.onlyFirst);
    EXPECT_EQ(t, c.result) << WideToUtf8(c.text) << " / " << WideToUtf8(c.searched);
  }
  // A replacement holding the searched text must not loop for ever.
  std::wstring t = L"xa";
  // ReplaceText sets onlyFirst itself here, so only one change is made.
  ReplaceText(t, L"a", L"aa", false);
  EXPECT_EQ(t, L"xaa");
}

TEST(Paths, CapitalizeAndShortenPath) {
  EXPECT_EQ(Capitalize(L"äpfel und Birnen"), L"Äpfel und Birnen");
  EXPECT_EQ(Capitalize(L""), L"");

  // The path is 36 characters long, so 36 keeps it whole while 35 and 20 shorten it in the same
  // way.
  struct Case { const wchar_t* path; size_t max; const wchar_t* result; } cases[] = {
      {L"C:\\Programme\\Firma\\Produkt\\datei.exe", 20, L"C:\\Programme\\....\\datei.exe"},
      {L"C:\\Programme\\Firma\\Produkt\\datei.exe", 36, L"C:\\Programme\\Firma\\Produkt\\datei.exe"},
      {L"C:\\Programme\\Firma\\Produkt\\datei.exe", 35, L"C:\\Programme\\....\\datei.exe"},
      {L"C:\\ein_sehr_langer_dateiname.txt", 10, L"C:\\ein_sehr_langer_dateiname.txt"},  // no "\" at 4+
      {L"\\\\srv\\freigabe\\datei.txt", 10, L"\\\\srv\\....\\datei.txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(ShortenPath(c.path, c.max), c.result) << WideToUtf8(c.path);
}

TEST(Paths, CharsAndNumbers) {
  EXPECT_EQ(WordFromChars(L"AB"), 0x4241);
  EXPECT_EQ(WordFromChars(std::wstring(L"\xFF\x01")), 0x01FF);
  EXPECT_EQ(LongToChars(0x4241, 2), L"AB");
  EXPECT_EQ(LongToChars(0x04034B50, 4), L"PK\x03\x04");
  // Characters beyond the value's bytes are filled with NUL.
  EXPECT_EQ(LongToChars(0x4241, 3), std::wstring(L"AB\0", 3));
  EXPECT_EQ(LongToChars(-1, 2), std::wstring(L"\xFF\0", 2));  // divides toward zero
  // For two characters, LongToChars and WordFromChars undo each other.
  EXPECT_EQ(WordFromChars(LongToChars(0xBEEF, 2)), 0xBEEF);
}

TEST(Paths, FormatNumberUsesTheGermanSeparator) {
  // A dot is expected as the separator, so this needs a user locale that groups thousands with a
  // dot.
  struct Case { long long n; int width; const wchar_t* text; } cases[] = {
      {1234567, 12, L"   1.234.567"},
      {1234567, 0, L"1.234.567"},
      {1234567, 5, L"1.234.567"},
      {0, 0, L"0"},
      {999, 0, L"999"},
      {1000, 0, L"1.000"},
      {-1234, 0, L"-1.234"},
      {5LL * 1024 * 1024 * 1024, 0, L"5.368.709.120"},  // beyond 32 bits
  };
  // Width only pads on the left and never truncates: width 5 keeps all nine characters.
  for (const auto& c : cases) EXPECT_EQ(FormatNumber(c.n, c.width), c.text) << c.n;
}

TEST(Paths, VersionToNumber) {
  // Results are compared as doubles. "10.0.18362.1350" shows that zeros at the start of a part are
  // kept: ".0.18362.1350" turns into the digits "0183621350".
  struct Case { const wchar_t* text; double value; } cases[] = {
      {L"4.00.950", 4.095}, {L"1.2.3", 1.23},   {L"3.0", 3},        {L"4,00,950", 4.095},
      {L"12", 12},          {L"", 0},           {L"abc", 0},        {L"2.5 beta", 2.5},
      {L"10.0.18362.1350", 10.0183621350},      {L"1.10", 1.1},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(VersionToNumber(c.text), c.value) << WideToUtf8(c.text);
}

TEST(Paths, FormatFileTime) {
  test::TempDir dir;
  const std::wstring p = dir / L"zeit.txt";
  test::WriteFileBytes(p, "x");
  SYSTEMTIME st{};
  st.wYear = 2026;
  st.wMonth = 12;
  st.wDay = 13;
  st.wHour = 14;
  st.wMinute = 5;
  FILETIME local, utc;
  ASSERT_TRUE(::SystemTimeToFileTime(&st, &local));
  // The time is given in local form and converted to UTC, the form in which the file system stores
  // it.
  ASSERT_TRUE(::LocalFileTimeToFileTime(&local, &utc));
  // Opening for attribute writing alone is enough for SetFileTime.
  HANDLE h = ::CreateFileW(p.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  ::SetFileTime(h, nullptr, nullptr, &utc);
  ::CloseHandle(h);
  // The expected text assumes a German short date and time format in the user locale.
  EXPECT_EQ(FormatFileTime(p), L"13.12.2026, 14:05 Uhr");
  // A missing file gives an empty text.
  EXPECT_EQ(FormatFileTime(dir / L"fehlt.txt"), L"");
}

}  // namespace
}  // namespace vx
