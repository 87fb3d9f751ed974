/*
 * Reads and writes the tab-separated appointment file, checks times and dates, and decides which
 * appointments fall due at a given moment. ParseAppointments and FormatAppointments convert
 * between file text and the table, and SaveAppointments deletes the file when FormatAppointments
 * yields nothing. CollectDue joins ParseTimeOfDay and DayRuleMatches, and it sets alarmed on each
 * appointment it returns, so a later call skips that appointment. DayColumnText and
 * DayRuleFromColumn map a stored day rule to the manager's column text and back.
 */
#include "vavuduv/wecker.h"

#include <cwctype>

#include "common/text.h"
#include "vavuduv/menudef.h"

namespace vv {
namespace {

// Digits only, 1..maxDigits of them.
bool Number(std::wstring_view s, size_t maxDigits, int& value) {
  // The digit limit also bounds the value: four digits reach at most 9999, so value cannot
  // overflow. Empty text fails. On failure, value may already hold a partial number.
  if (s.empty() || s.size() > maxDigits) return false;
  value = 0;
  for (wchar_t c : s) {
    if (c < L'0' || c > L'9') return false;
    value = value * 10 + (c - L'0');
  }
  return true;
}

// Every separator starts a new part, so empty parts are kept: "24.12." gives "24", "12" and "",
// and empty input gives one empty part. ParseDate relies on that trailing empty part.
std::vector<std::wstring_view> Split(std::wstring_view s, wchar_t sep) {
  std::vector<std::wstring_view> parts;
  size_t start = 0;
  for (;;) {
    size_t p = s.find(sep, start);
    parts.push_back(s.substr(start, p == std::wstring_view::npos ? s.npos : p - start));
    if (p == std::wstring_view::npos) return parts;
    start = p + 1;
  }
}

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// m must be 1..12. ParseDate checks the month before it calls this.
int DaysInMonth(int y, int m) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
}

constexpr wchar_t kCodes[] = L"SoMoDiMiDoFrSa";  // indexed by wDayOfWeek (0 = Sunday)

}  // namespace

std::vector<Appointment> ParseAppointments(std::wstring_view text) {
  std::vector<Appointment> table;
  for (std::wstring_view line : SplitLines(text)) {
    // t2 is the second tab, searched only after a first tab was found. Anything after the second
    // tab, further tabs included, becomes the text.
    const size_t t1 = line.find(L'\t');
    const size_t t2 = t1 == line.npos ? line.npos : line.find(L'\t', t1 + 1);
    if (t2 == line.npos) continue;
    Appointment a;
    a.time = vx::Trim(line.substr(0, t1));
    a.day = vx::Trim(line.substr(t1 + 1, t2 - t1 - 1));
    // The rule is trimmed first, so "24.12. " also loses its dot. The dotted and undotted forms
    // parse to the same date.
    if (!a.day.empty() && a.day.back() == L'.') a.day.pop_back();
    a.text = vx::Trim(line.substr(t2 + 1));
    table.push_back(std::move(a));
  }
  return table;
}

// Rows with an empty day rule are dropped, and alarmed is never written. A table of only
// today-only rows therefore yields empty text, and SaveAppointments then deletes the file.
std::wstring FormatAppointments(const std::vector<Appointment>& table) {
  std::wstring out;
  for (const auto& a : table)
    if (!a.day.empty()) out += a.time + L"\t" + a.day + L"\t" + a.text + L"\r\n";
  return out;
}

std::wstring AppointmentProblem(const Appointment& a) {
  if (a.time.find(L'\t') != a.time.npos || a.day.find(L'\t') != a.day.npos)
    return L"Uhrzeit und Tag dürfen keinen Tabulator enthalten.";
  return {};
}

std::wstring SaveAppointments(const std::wstring& path, const std::vector<Appointment>& table) {
  const std::wstring text = FormatAppointments(table);
  if (!text.empty()) return WriteTextFile(path, text);
  // With nothing to write and no file present, the call succeeds without touching anything. The
  // attributes are reset first so that a read-only file can still be deleted.
  if (::GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return {};
  ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  if (!::DeleteFileW(path.c_str())) return std::wstring(kAppointmentFileName) + L" konnte nicht gelöscht werden.";
  return {};
}

std::vector<Appointment> LoadAppointments(const std::wstring& path) {
  std::optional<std::wstring> text = ReadTextFile(path);
  return text ? ParseAppointments(*text) : std::vector<Appointment>{};
}

// Seconds are checked but not returned. For example, "7:05:30" gives hour 7 and minute 5, while
// "24:00" and "7:5:" fail. On false, hour and minute may already be set.
bool ParseTimeOfDay(std::wstring_view s, int& hour, int& minute) {
  const auto parts = Split(vx::Trim(s), L':');
  if (parts.size() < 2 || parts.size() > 3) return false;
  int second = 0;
  if (!Number(parts[0], 2, hour) || !Number(parts[1], 2, minute) ||
      (parts.size() == 3 && !Number(parts[2], 2, second)))
    return false;
  return hour <= 23 && minute <= 59 && second <= 59;
}

bool ParseDate(std::wstring_view s, const SYSTEMTIME& today, SYSTEMTIME& date) {
  const std::wstring t = vx::Trim(s);
  int d = 0, m = 0, y = 0;
  // Three '-' parts select the ISO form, whose year must have exactly four digits. Anything else
  // is tried as the dotted day.month[.year] form.
  if (auto iso = Split(t, L'-'); iso.size() == 3) {
    if (iso[0].size() != 4 || !Number(iso[0], 4, y) || !Number(iso[1], 2, m) || !Number(iso[2], 2, d))
      return false;
  } else {
    auto parts = Split(t, L'.');
    if (parts.size() == 3 && parts[2].empty()) parts.pop_back();  // "24.12."
    if (parts.size() < 2 || parts.size() > 3 || !Number(parts[0], 2, d) || !Number(parts[1], 2, m))
      return false;
    if (parts.size() == 2) {
      y = today.wYear;
    } else {
      if (parts[2].size() != 2 && parts[2].size() != 4) return false;
      if (!Number(parts[2], 4, y)) return false;
      if (parts[2].size() == 2) y += y < 30 ? 2000 : 1900;  // the system's two-digit window
    }
  }
  // The month is range-checked before DaysInMonth is called. Leap years are honoured: "29.02.2028"
  // passes and "29.02.2025" fails.
  if (y < 1601 || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m)) return false;
  // Only year, month and day are set. wDayOfWeek and the time fields stay zero.
  date = SYSTEMTIME{};
  date.wYear = static_cast<WORD>(y);
  date.wMonth = static_cast<WORD>(m);
  date.wDay = static_cast<WORD>(d);
  return true;
}

std::wstring WeekdayCode(const SYSTEMTIME& now) {
  // The two-letter codes sit back to back, so a code starts at twice the weekday index: wDayOfWeek
  // 3 gives offset 6, which is "Mi". The % 7 keeps the offset inside the table.
  return std::wstring(kCodes + 2 * (now.wDayOfWeek % 7), 2);
}

bool DayRuleMatches(std::wstring_view rule, const SYSTEMTIME& now) {
  // An empty rule or "D", in either case, matches every day. A rule that parses as a date must
  // equal now's year, month and day.
  if (rule.empty() || vx::EqualsNoCase(rule, L"D")) return true;
  SYSTEMTIME date;
  if (ParseDate(rule, now, date))
    return date.wYear == now.wYear && date.wMonth == now.wMonth && date.wDay == now.wDay;
  // A rule that is neither a date nor "D" matches by substring, ignoring case. "MoMiFr" matches on
  // a Wednesday because it contains "Mi". A rule like "31.02." fails as a date and contains no
  // code, so it never matches.
  return vx::FindNoCase(rule, WeekdayCode(now)) != std::wstring_view::npos;
}

std::vector<std::wstring> CollectDue(std::vector<Appointment>& table, const SYSTEMTIME& now) {
  std::vector<std::wstring> texts;
  for (auto& a : table) {
    // This function never clears alarmed, so for the life of the table each appointment fires at
    // most once, even under the "D" rule.
    if (a.alarmed) continue;
    int h = 0, m = 0;
    // A time that does not parse counts as due at any minute. A valid time must equal now's hour
    // and minute, so "12:00" is due only from 12:00:00 to 12:00:59.
    const bool timeDue = !ParseTimeOfDay(a.time, h, m) || (h == now.wHour && m == now.wMinute);
    if (!timeDue || !DayRuleMatches(a.day, now)) continue;
    // Setting alarmed stops repeated checks within the same minute from raising the same alarm
    // again.
    a.alarmed = true;
    texts.push_back(a.text);
  }
  return texts;
}

// Texts are joined by CR LF. For example, "12:00" with texts "A" and "B" gives "Es ist 12:00
// Uhr:", a blank line, "A", "B", a blank line and then the question.
std::wstring AlarmText(std::wstring_view nowText, const std::vector<std::wstring>& texts) {
  std::wstring joined;
  for (const auto& t : texts) {
    if (!joined.empty()) joined += L"\r\n";
    joined += t;
  }
  return L"Es ist " + std::wstring(nowText) + L" Uhr:\r\n\r\n" + joined +
         L"\r\n\r\nMöchten Sie die Termineinstellungen ändern?";
}

std::wstring DayColumnText(std::wstring_view rule) {
  if (rule.empty()) return L"Heute";
  if (vx::EqualsNoCase(rule, L"D")) return L"Täglich";
  return std::wstring(rule);
}

// The column is trimmed and compared ignoring case, so "heute" gives the empty rule and "täglich"
// gives "D". Any other text, including a typed "D", is kept as the rule.
std::wstring DayRuleFromColumn(std::wstring_view column) {
  const std::wstring t = vx::Trim(column);
  if (vx::EqualsNoCase(t, L"Heute")) return L"";
  if (vx::EqualsNoCase(t, L"Täglich")) return L"D";
  return t;
}

}  // namespace vv
