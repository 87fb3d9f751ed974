/*
 * Appends records to the action log together with the date and session lines they need, keeps the
 * session state of the run, runs the deletion confirmation, and reads and rewrites the log.
 * WriteLog has PrepareAppend build every byte from g_logSession without touching anything.
 * AppendToFile then writes those bytes in one go, and only after that succeeds are DateWritten,
 * SessionNumber, LastSessionName and the stored SessionNr updated. CanWriteLog runs the same
 * preparation plus an open check. ReadLog keeps the first kMaxLogLines lines and the rest as raw
 * bytes, which RewriteLog puts back between the lines read and those added later.
 */
#include "varnix/log/actionlog.h"

#include <windows.h>

#include <algorithm>
#include <limits>
#include <optional>

#include "common/filebytes.h"
#include "common/profile.h"
#include "common/text.h"
#include "common/unique.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/paths.h"
#include "varnix/shell/ui.h"

namespace vx {

// Read and changed by every function here and also set from outside (SessionName,
// ApplicationName); ResetLogSession replaces it whole.
LogSession g_logSession;

namespace {

constexpr wchar_t kSection[] = L"Varnix";
// Read while an SN line is prepared and written back only after the append has succeeded.
constexpr wchar_t kSessionKey[] = L"SessionNr";

// What one WriteLog call appends, prepared completely before the file is touched
// so that a line that cannot be encoded leaves everything as it was.
struct PendingAppend {
  // The DA line, the SN line and the record, encoded in that order; any of them may be missing.
  std::string bytes;
  bool writesDate = false;
  bool writesSession = false;
  // Meaningful only when writesSession is set.
  int sessionNumber = 0;
};

// The number after the one stored: counting stops at the largest number the
// key holds (an overflow would give the next session a negative number), and
// a damaged negative value starts again at 1.
int NextSessionNumber(long long stored) {
  if (stored < 0) return 1;
  // The parameter is long long so that a stored value beyond int range still compares; 2147483646
  // gives 2147483647, and 2147483647 gives 2147483647 again.
  if (stored >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  return static_cast<int>(stored + 1);
}

std::optional<PendingAppend> PrepareAppend(std::wstring_view code,
                                           std::span<const LogField> fields) {
  // Read only: nothing in the session changes until WriteLog has appended.
  const LogSession& s = g_logSession;
  PendingAppend p;
  // Once per run: after the first successful append, DateWritten keeps the DA line out.
  if (!s.DateWritten) {
    auto line = EncodeLogLine(L"DA=" + TodayShortDate());
    if (!line) return std::nullopt;
    p.bytes += *line;
    p.writesDate = true;
  }
  // The comparison is case-sensitive, and only the last written name is remembered, so going back
  // to an earlier name also starts a new session.
  if (s.SessionName != s.LastSessionName) {
    // Taken from the settings file each time, not from SessionNumber; a stored 41 gives 42.
    p.sessionNumber = NextSessionNumber(
        LeadingInteger(ReadIniString(g_sys.SettingsFile, kSection, kSessionKey, L"0")));
    auto line =
        EncodeLogLine(L"SN=" + s.SessionName + L" (" + std::to_wstring(p.sessionNumber) + L")");
    // A name that cannot be encoded fails every append, including one with an empty code, until
    // the name changes.
    if (!line) return std::nullopt;
    p.bytes += *line;
    p.writesSession = true;
  }
  // An empty code adds no record, so only the DA and SN lines are written.
  if (!code.empty()) {
    auto record = EncodeLogRecord(code, fields);
    if (!record) return std::nullopt;
    p.bytes += *record;
  }
  return p;
}

// Appends all of bytes or nothing: a short write is cut off again.
bool AppendToFile(const std::wstring& path, const std::string& bytes) {
  // OPEN_ALWAYS creates a missing log. The open fails while another handle keeps read sharing from
  // it, or when the folder is missing.
  UniqueFile f(::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!f) return false;
  LARGE_INTEGER size{};
  // The pointer is set to the end explicitly, and size is kept so that a short write can be cut
  // off again.
  if (!::GetFileSizeEx(f.Get(), &size) || !::SetFilePointerEx(f.Get(), size, nullptr, FILE_BEGIN))
    return false;
  // With nothing to write, a missing log has still been created and the call succeeds.
  if (bytes.empty()) return true;
  DWORD written = 0;
  if (::WriteFile(f.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
      written == bytes.size())
    return true;
  ::SetFilePointerEx(f.Get(), size, nullptr, FILE_BEGIN);
  ::SetEndOfFile(f.Get());
  // Reached after a failed or short write, once the file has been cut back to its old length.
  return false;
}

// Can the file be opened for writing? A missing file is tried with a scratch
// create that removes itself on close.
bool CanOpenForAppend(const std::wstring& path) {
  // OPEN_EXISTING, so an existing log is only opened and never created here.
  UniqueFile f(::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (f) return true;
  // Any other error, such as a missing folder or a sharing conflict, means the log cannot be
  // appended to.
  if (::GetLastError() != ERROR_FILE_NOT_FOUND) return false;
  // CREATE_NEW fails if the name appeared meanwhile. FILE_FLAG_DELETE_ON_CLOSE removes the scratch
  // file when f closes it on return, so the check leaves no file behind.
  f.Reset(::CreateFileW(path.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
  return static_cast<bool>(f);
}

// Reads in 64 KiB chunks until ReadFile reports zero bytes. It returns nullopt on an open or read
// failure and an empty string for an empty file.
std::optional<std::string> ReadWholeFile(const std::wstring& path) {
  UniqueFile f(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!f) return std::nullopt;
  std::string bytes;
  char buf[65536];
  DWORD got = 0;
  for (;;) {
    if (!::ReadFile(f.Get(), buf, sizeof buf, &got, nullptr)) return std::nullopt;
    if (got == 0) return bytes;
    bytes.append(buf, got);
  }
}

}  // namespace

// Gives no DA line written, empty names, SessionNumber 0 and SavedDoBackUp -1.
void ResetLogSession() { g_logSession = LogSession{}; }

bool WriteLog(std::wstring_view code, std::span<const LogField> fields) {
  auto pending = PrepareAppend(code, fields);
  // Session state is updated only after the bytes are in the file, so a failure leaves the next
  // call to write the same DA and SN lines.
  if (!pending || !AppendToFile(g_sys.LogFile, pending->bytes)) return false;
  LogSession& s = g_logSession;
  if (pending->writesDate) s.DateWritten = true;
  if (pending->writesSession) {
    s.SessionNumber = pending->sessionNumber;
    // SessionNr is stored after the append, so the number in the log and the stored one agree.
    WriteIniString(g_sys.SettingsFile, kSection, kSessionKey, std::to_wstring(s.SessionNumber));
    s.LastSessionName = s.SessionName;
  }
  return true;
}

bool CanWriteLog(std::wstring_view code, std::span<const LogField> fields) {
  // Short-circuits: a record that cannot be encoded skips the open check entirely.
  return PrepareAppend(code, fields) && CanOpenForAppend(g_sys.LogFile);
}

std::wstring SessionText() {
  // SessionNumber stays 0 until this run has written an SN line.
  return g_logSession.SessionName + L" (" + std::to_wstring(g_logSession.SessionNumber) + L")";
}

bool AskDelete(std::wstring_view message, int& backupChoice, std::wstring_view caption,
               std::wstring_view buttonText) {
  LogSession& s = g_logSession;
  // Only an empty name gets a default: title "archivieren" with no application gives "Archivieren
  // am <date>", and with application WinEdit and title "löschen" it gives "WinEdit: Löschen".
  if (s.SessionName.empty()) {
    const std::wstring verb = Capitalize(g_run.CurrentFunctionTitle);
    s.SessionName = s.ApplicationName.empty() ? verb + L" am " + TodayShortDate()
                                              : s.ApplicationName + L": " + verb;
  }
  // Saved on every call, also when the user then cancels.
  s.SavedDoBackUp = g_settings.DoBackUp;

  ConfirmDeleteArgs args;
  args.message = message;
  args.caption = caption;
  args.buttonText = buttonText;
  args.sessionName = s.SessionName;
  // Any value but 99 only shows the box. Its start comes from DoBackUp, where any nonzero value,
  // including -1, starts it checked.
  args.showBackupBox = backupChoice != 99;
  args.backup = g_settings.DoBackUp != 0;
  // On cancel, backupChoice and the session name are left as they were, but a default name set
  // above stays.
  if (!TheUi().ConfirmDelete(args)) return false;
  backupChoice = args.backup ? 1 : 0;
  // The field text replaces the name even when the user emptied it, which leaves the session
  // unnamed again.
  s.SessionName = args.sessionName;
  return true;
}

void RestoreDoBackUp() { g_settings.DoBackUp = g_logSession.SavedDoBackUp; }

std::wstring ShortDateText(int year, int month, int day) {
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(year);
  st.wMonth = static_cast<WORD>(month);
  st.wDay = static_cast<WORD>(day);
  wchar_t buf[80];
  // The return count includes the terminating null, hence n - 1; a failure returns 0 and gives an
  // empty text.
  int n = ::GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, buf, 80,
                            nullptr);
  return n > 0 ? std::wstring(buf, n - 1) : std::wstring();
}

std::wstring TodayShortDate() {
  SYSTEMTIME st{};
  ::GetLocalTime(&st);
  return ShortDateText(st.wYear, st.wMonth, st.wDay);
}

bool LogExists() {
  DWORD a = ::GetFileAttributesW(g_sys.LogFile.c_str());
  // A directory of that name does not count as a log.
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

LogText ReadLog() {
  LogText log;
  auto bytes = ReadWholeFile(g_sys.LogFile);
  if (!bytes) return log;
  size_t used = 0;
  // used receives the number of bytes the returned lines took, so the rest can be kept byte for
  // byte.
  log.lines = SplitLogLines(*bytes, kMaxLogLines, &used);
  // Marks the boundary: entries pushed after reading go after beyondLimit when rewritten.
  log.linesRead = log.lines.size();
  log.beyondLimit = bytes->substr(used);
  return log;
}

bool RewriteLog(const LogText& log) {
  std::string bytes;
  auto addLines = [&](size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) {
      // An emptied entry is dropped, not written as an empty line.
      if (log.lines[i].empty()) continue;
      auto line = EncodeLogLine(log.lines[i]);
      if (!line) return false;
      bytes += *line;
    }
    return true;
  };
  // min keeps the split in range when lines was shortened below linesRead.
  const size_t split = std::min(log.linesRead, log.lines.size());
  if (!addLines(0, split)) return false;
  bytes += log.beyondLimit;
  // Adds a line end to remaining bytes that lack one, so the next written line does not join the
  // last raw one.
  if (!log.beyondLimit.empty() && log.beyondLimit.back() != '\n' && log.beyondLimit.back() != '\r')
    bytes += "\r\n";
  if (!addLines(split, log.lines.size())) return false;

  // Written beside the log and moved over it, so that a failure half-way never
  // leaves a truncated log behind.
  const std::wstring scratch = g_sys.LogFile + L".neu";
  // If either the scratch write or the move fails, the scratch file is removed and the old log
  // stays as it was.
  if (!WriteNewBytes(scratch, bytes) ||
      !::MoveFileExW(scratch.c_str(), g_sys.LogFile.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    ::DeleteFileW(scratch.c_str());
    return false;
  }
  return true;
}

std::vector<std::wstring> ArchivedDirs() {
  std::vector<std::wstring> dirs;
  if (!LogExists()) return dirs;
  bool inArchive = false;
  // Only the lines ReadLog returns are scanned, so records past kMaxLogLines are never seen.
  for (const std::wstring& line : ReadLog().lines) {
    // The first two characters are the code; a shorter line yields a shorter view that matches
    // none.
    const std::wstring_view code = std::wstring_view(line).substr(0, 2);
    // Every AC line resets the flag, so an AC of another kind also ends an archive run.
    if (code == L"AC")
      inArchive = FirstLogField(line) == L"Archivieren";
    else if (code == L"SN" || code == L"DA")
      inArchive = false;
    else if (inArchive && code == L"PD")
      dirs.push_back(FirstLogField(line));
  }
  return dirs;
}

}  // namespace vx
