// The record format of the action log: portable, also built natively.
#include "varnix/log/logformat.h"

#include <gtest/gtest.h>

#include <limits>

#include "common/text.h"
#include "common/win1252.h"

namespace vx {
namespace {

// ---- record format ------------------------------------------------------------

TEST(LogFormat, NumbersInPrintFormAndLenientReadBack) {
  // Each value must print in the sign-blank form and read back unchanged. 4294967296 lies beyond
  // 32 bits, so it exercises the full 64-bit path.
  struct Case {
    long long value;
    const wchar_t* printed;
  } cases[] = {{1234, L" 1234 "}, {0, L" 0 "}, {-5, L"-5 "}, {4294967296LL, L" 4294967296 "}};
  for (const auto& c : cases) {
    EXPECT_EQ(PrintNumber(c.value), c.printed);
    EXPECT_EQ(LogNumber(c.printed), c.value);
  }
  // Reading stops at the first non-digit, so "12abc" and "1.5" keep their integer prefix. " - 4"
  // gives 0 because a blank after the sign ends the number. The last two cases saturate at the
  // long long limits.
  struct Read {
    const wchar_t* field;
    long long value;
  } reads[] = {{L"", 0},       {L"   ", 0},    {L"abc", 0},    {L"12abc", 12}, {L"  7 8", 7},
               {L"+3", 3},     {L"-0 ", 0},    {L"1.5", 1},    {L" - 4", 0},
               {L"99999999999999999999", 9223372036854775807LL},
               {L"-99999999999999999999", -9223372036854775807LL - 1}};
  for (const auto& r : reads) EXPECT_EQ(LogNumber(r.field), r.value) << WideToUtf8(r.field);
}

TEST(LogFormat, RecordLinesSeparateFieldsByCode255) {
  const std::wstring ff(1, L'\u00FF');
  EXPECT_EQ(FormatLogRecord(L"AC", std::initializer_list<LogField>{L"Unnötige Dateien löschen"}),
            L"AC=Unnötige Dateien löschen");
  std::wstring fd = FormatLogRecord(
      L"FD", std::initializer_list<LogField>{L"C:\\a.txt", 10, 4096, L"", L"", 0, 0});
  // Seven fields need six separators. The two empty text fields appear as separators with nothing
  // between them.
  EXPECT_EQ(std::count(fd.begin(), fd.end(), L'\u00FF'), 6);
  EXPECT_EQ(fd, L"FD=C:\\a.txt" + ff + L" 10 " + ff + L" 4096 " + ff + ff + ff + L" 0 " + ff +
                    L" 0 ");
  auto bytes = EncodeLogRecord(L"AC", {L"Anwendung löschen", std::wstring(L"C:\\Grüße")});
  ASSERT_TRUE(bytes);
  // The literal is split after \xFF and \xDF because the next character (C, e) is a hex digit and
  // would otherwise join the escape.
  EXPECT_EQ(*bytes, "AC=Anwendung l\xF6schen\xFF" "C:\\Gr\xFC\xDF" "e\r\n");
}

TEST(LogFormat, RecordsThatCannotBeReadBackAsWrittenAreRefused) {
  const wchar_t* bad[] = {
      L"C:\\\u0141\u00F3d\u017A.txt",  // no 1252 code
      L"C:\\M\u00FFller\\a.txt",        // the separator inside a field
      L"Zeile 1\r\nZeile 2",            // a line break splits the record
      L"Wert\n",
  };
  // Each bad field must make the whole record fail, whichever check catches it.
  for (const wchar_t* field : bad) {
    EXPECT_FALSE(EncodeLogRecord(L"RV", {L"HCU", L"Software", field}))
        << WideToUtf8(field);
  }
  // EncodeLogLine on its own still refuses a character without a 1252 code.
  EXPECT_FALSE(EncodeLogLine(L"SN=Sitzung \u20AC\u0416 (1)"));
  EXPECT_TRUE(EncodeLogLine(L"SN=Sitzung \u20AC (1)"));  // the euro sign is 0x80
  EXPECT_TRUE(EncodeLogLine(L"SN=M\u00FFller (1)"));     // SN lines have no fields
}

TEST(LogFormat, ParseLogLine) {
  const std::wstring ff(1, L'\u00FF');
  struct Case {
    std::wstring line, code;
    std::vector<std::wstring> fields;
  } cases[] = {
      {L"FD=C:\\a.txt" + ff + L" 10 " + ff + ff, L"FD", {L"C:\\a.txt", L" 10 ", L"", L""}},
      {L"AC=Unnötige Dateien löschen", L"AC", {L"Unnötige Dateien löschen"}},
      {L"AC=", L"AC", {L""}},
      {L"SN=Meine Sitzung (3)", L"SN", {L"Meine Sitzung (3)"}},
      {L"PD= C:\\Alt " + ff + L" 3 ", L"PD", {L" C:\\Alt ", L" 3 "}},  // untrimmed
      {L"DA", L"DA", {L""}},
      {L"", L"", {L""}},
  };
  // "DA" and "" have no payload, yet each still yields one empty field. The PD case shows that
  // fields keep their blanks.
  for (const auto& c : cases) {
    LogRecord r = ParseLogLine(c.line);
    EXPECT_EQ(r.code, c.code) << WideToUtf8(c.line);
    EXPECT_EQ(r.fields, c.fields) << WideToUtf8(c.line);
  }
  // Unlike ParseLogLine, FirstLogField trims the first field, and a line without a payload gives
  // an empty text.
  EXPECT_EQ(FirstLogField(L"PD= C:\\Alt " + ff + L" 3 "), L"C:\\Alt");
  EXPECT_EQ(FirstLogField(L"AC= Archivieren "), L"Archivieren");
  EXPECT_EQ(FirstLogField(L"AC"), L"");
}

TEST(LogFormat, TypeNamesAndIniForm) {
  EXPECT_EQ(LogTypeName(L"RK"), L"Registry-Schlüssel gelöscht");
  EXPECT_EQ(LogTypeName(L"IE"), L"INI-Einträge gelöscht");
  EXPECT_EQ(LogTypeName(L"FZ"), L"");
  EXPECT_TRUE(IsIniFormEntry(L"WIN.INI"));
  EXPECT_TRUE(IsIniFormEntry(L"C:\\WINDOWS\\System.Ini"));
  EXPECT_FALSE(IsIniFormEntry(L"C:\\AUTOEXEC.BAT"));
  // Only the suffix counts: ".ini" followed by another extension is not the INI form.
  EXPECT_FALSE(IsIniFormEntry(L"C:\\x.ini.bak"));
}

// The sample mixes every kind of line end: CR LF, a lone LF, a lone CR, and a last line with none.
TEST(LogFormat, SplitLinesStopsAtTheLimitAndSaysWhere) {
  std::string bytes = "DA=1\r\nSN=a\r\nAC=\xE4\nPD=x\rFD=y";
  size_t used = 0;
  auto all = SplitLogLines(bytes, kMaxLogLines, &used);
  EXPECT_EQ(all, (std::vector<std::wstring>{L"DA=1", L"SN=a", L"AC=ä", L"PD=x", L"FD=y"}));
  EXPECT_EQ(used, bytes.size());
  auto two = SplitLogLines(bytes, 2, &used);
  EXPECT_EQ(two.size(), 2u);
  // With a limit of two, consumed ends right after the second CR LF, so the remainder is exactly
  // the unread lines as bytes.
  EXPECT_EQ(bytes.substr(used), "AC=\xE4\nPD=x\rFD=y");
  // An empty line between two line ends counts, but the empty rest after the final CR LF does not.
  EXPECT_EQ(SplitLogLines("a\r\n\r\nb\r\n", kMaxLogLines),
            (std::vector<std::wstring>{L"a", L"", L"b"}));
}

}  // namespace
}  // namespace vx
