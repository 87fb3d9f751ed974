#pragma once
// The action log Varnix.LOG (g_sys.LogFile): appending records with their date and
// session lines, the deletion confirmation that settles the session name, and
// reading the log back. The record format itself is in logformat.h.
//
// Lines are grouped by day and by session. The first record of every program run
// is preceded by "DA=<short date>"; a record written under a session name other
// than the one written last is preceded by "SN=<name> (<number>)", where the
// number is SessionNr of [Varnix] in the settings file plus one, stored back at
// once. An empty name equals an empty last name, so work that never asked for a
// confirmation and never named a session writes no SN line.
//
// WriteLog either appends everything it has to write (DA, SN and the record) or
// nothing: a record that cannot be written faithfully or a log that cannot be
// opened leaves the file and the session state as they were and returns false.
// It shows nothing itself; the caller decides, and a deletion should check with
// CanWriteLog before it removes what it would then be unable to record.
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "varnix/log/logformat.h"

namespace vx {

// Session state of one program run.
struct LogSession {
  std::wstring SessionName;      // current name; set by AskDelete or a script
  int SessionNumber = 0;         // number of the last SN line this run wrote
  std::wstring LastSessionName;  // name of that SN line
  bool DateWritten = false;      // the DA line of this run is in the log
  // Last path component of the application chosen for the current function;
  // empty when none. The application selection sets it, every function button
  // clears it.
  std::wstring ApplicationName;
  // DoBackUp as it was when AskDelete last asked: the value RestoreDoBackUp puts
  // back once the confirmed action has ended.
  int SavedDoBackUp = -1;
};

extern LogSession g_logSession;

// Back to the state at program start (tests; nothing else calls it).
void ResetLogSession();

// Appends one record (fields: texts or integers, integers in print form), brought
// in by the DA and SN lines it needs. An empty code only brings the DA and SN
// lines up to date. False when nothing was written.
bool WriteLog(std::wstring_view code, std::span<const LogField> fields);
inline bool WriteLog(std::wstring_view code, std::initializer_list<LogField> fields = {}) {
  return WriteLog(code, std::span<const LogField>(fields.begin(), fields.size()));
}
// Would WriteLog(code, fields) succeed now? Checks the record, the DA and SN lines
// it would bring in and that the log can be opened for appending; changes nothing
// and creates no file.
bool CanWriteLog(std::wstring_view code, std::span<const LogField> fields);
inline bool CanWriteLog(std::wstring_view code, std::initializer_list<LogField> fields = {}) {
  return CanWriteLog(code, std::span<const LogField>(fields.begin(), fields.size()));
}

// "<current session name> (<current session number>)".
std::wstring SessionText();

// The deletion confirmation. Gives an unnamed session its default name first
// ("<application>: <Verb>", or "<Verb> am <short date>", Verb being
// CurrentFunctionTitle capitalised) and remembers DoBackUp in SavedDoBackUp.
// backupChoice 99 hides the backup check box; any other value is ignored on entry
// and the box starts from DoBackUp. When the user confirms, backupChoice holds the
// box's state (0 or 1) and the session name becomes what the field holds. An empty
// caption keeps the dialog's own one.
bool AskDelete(std::wstring_view message, int& backupChoice, std::wstring_view caption,
               std::wstring_view buttonText);
// g_settings.DoBackUp = g_logSession.SavedDoBackUp.
void RestoreDoBackUp();

// Date in the user's short date format, as the platform writes it ("13.12.2026"
// in de-DE).
std::wstring ShortDateText(int year, int month, int day);
std::wstring TodayShortDate();

// The log as a reader sees it: its first kMaxLogLines lines, plus the raw bytes of
// the rest so that rewriting the file does not lose the records that came later.
struct LogText {
  std::vector<std::wstring> lines;  // an emptied entry is dropped by RewriteLog
  size_t linesRead = 0;             // entries from the file; later ones were appended
  std::string beyondLimit;          // file bytes after the last line read, unchanged
};

bool LogExists();
// Empty when the log is missing or unreadable.
LogText ReadLog();
// Replaces the log with the lines read (empty entries skipped), then the bytes
// beyond the limit, then the entries appended since reading. The new file is
// complete before it replaces the old one; false (old log untouched) when a line
// cannot be written faithfully or the file cannot be written.
bool RewriteLog(const LogText& log);

// Directories of archived applications: the first field of every PD record that
// follows an "AC=Archivieren" record before the next AC, DA or SN line; in log
// order, duplicates kept. Empty when there is no log.
std::vector<std::wstring> ArchivedDirs();

}  // namespace vx
