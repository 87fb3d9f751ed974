#pragma once
// Appointments and their alarm rules.
//
// Wecker.DEF in the program directory: Windows-1252, one appointment a line,
// CR LF, three fields separated by tabs:
//   time <TAB> day rule <TAB> text
// The text is the rest of the line (it may hold further tabs); each field is
// trimmed when read, and one trailing "." of the day rule is dropped. Today-only
// appointments (empty day rule) are never written; with none left to write the
// file is deleted. A line without two tabs is skipped.
//
// Day rules: empty = today only (always due), "D" = every day, a date
// ("24.12.2026", "24.12.26", "24.12" for this year, "2026-12-24") = that day,
// anything else = the days whose two-letter code it contains ("Mo" "Di" "Mi"
// "Do" "Fr" "Sa" "So", so "Montag" and "MoMiFr" work). Rules compare without
// regard to case.
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace vv {

inline constexpr wchar_t kAppointmentFileName[] = L"Wecker.DEF";

struct Appointment {
  std::wstring time;  // as entered, e.g. "12:00"
  std::wstring day;   // the day rule
  std::wstring text;
  bool alarmed = false;  // raised its alarm in this program run
};

std::vector<Appointment> ParseAppointments(std::wstring_view text);
// The file text (empty when nothing is to be written).
std::wstring FormatAppointments(const std::vector<Appointment>& table);
// Why an appointment would not read back as written (a tab in its time or day
// rule); empty when fine.
std::wstring AppointmentProblem(const Appointment& a);
// Writes the table to the file, or deletes the file when nothing is to be
// written. Empty on success, else the German reason (the file is then unchanged).
std::wstring SaveAppointments(const std::wstring& path, const std::vector<Appointment>& table);
// Loads the file (no file: an empty table).
std::vector<Appointment> LoadAppointments(const std::wstring& path);

// "H:MM" or "H:MM:SS" with hours 0-23 and minutes/seconds 0-59.
bool ParseTimeOfDay(std::wstring_view s, int& hour, int& minute);
// A valid calendar date in one of the rule forms above (year 0 = `today`'s).
bool ParseDate(std::wstring_view s, const SYSTEMTIME& today, SYSTEMTIME& date);
bool DayRuleMatches(std::wstring_view rule, const SYSTEMTIME& now);
// Two-letter code of the weekday of `now` ("Mo" for Monday ... "So").
std::wstring WeekdayCode(const SYSTEMTIME& now);

// The check of one moment: every appointment not yet alarmed whose time is now
// (or is no valid time) and whose day rule matches gets alarmed; their texts come
// back in table order.
std::vector<std::wstring> CollectDue(std::vector<Appointment>& table, const SYSTEMTIME& now);
// The alarm message for the formatted time of now and the collected texts.
std::wstring AlarmText(std::wstring_view nowText, const std::vector<std::wstring>& texts);

// The manager's day column: "Täglich" for "D", "Heute" for the empty rule,
// otherwise the rule; and back.
std::wstring DayColumnText(std::wstring_view rule);
std::wstring DayRuleFromColumn(std::wstring_view column);

}  // namespace vv
