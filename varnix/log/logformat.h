#pragma once
// Record format of the action log Varnix.LOG, portable: text in, bytes out and
// back. File access and the session bookkeeping live in actionlog.h.
//
// The file is Windows-1252 text, one record per line, every line ended by CR LF:
//
//   <code>=<field 1>ÿ<field 2>ÿ...ÿ<field n>
//
// <code> is two letters, "ÿ" is the single character with code 255 (no separator
// after the last field). Fields are written as they are, without quoting or
// escaping, so a field must not hold that character, CR or LF: such a record
// could not be read back as written and is refused (as is a character that 1252
// lacks). DA and SN lines carry one text and no separator.
//
// Numbers are written in the classic print form of an integer: a sign position
// (blank, or "-" for a negative value), the digits and one trailing blank, so 1234
// becomes " 1234 ". Readers convert leniently (LogNumber), so that form, a bare
// number and an empty field (0) all read back.
//
// Readers see at most kMaxLogLines lines (0 .. 20000); later lines stay in the
// file but are invisible to every reader.
#include <concepts>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "varnix/shell/fieldsep.h"

namespace vx {

inline constexpr size_t kMaxLogLines = 20001;

// Order in which the log window lists the record types, two letters each. FC, FZ,
// PC and PZ are written by nothing and have no type name.
inline constexpr std::wstring_view kLogTypeOrder = L"FCFZFDPCPZPDIEISRKRVAC";

// " 1234 ", " 0 ", "-5 ".
std::wstring PrintNumber(long long value);
// Skips leading blanks, reads an optional sign and the digits, stops at the first
// other character; "" and "abc" give 0. Values beyond 64 bits saturate.
long long LogNumber(std::wstring_view field);

// One field of a record: a text, or an integer turned into its print form.
class LogField {
 public:
  LogField(std::wstring text) : text_(std::move(text)) {}
  LogField(std::wstring_view text) : text_(text) {}
  LogField(const wchar_t* text) : text_(text) {}
  template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, wchar_t> && !std::same_as<T, char>)
  LogField(T number) : text_(PrintNumber(static_cast<long long>(number))) {}

  const std::wstring& Text() const { return text_; }

 private:
  std::wstring text_;
};

// "<code>=<fields joined by character 255>", without line end.
std::wstring FormatLogRecord(std::wstring_view code, std::span<const LogField> fields);

// One line in 1252 followed by CR LF; empty when the line holds CR, LF or a
// character 1252 lacks.
std::optional<std::string> EncodeLogLine(std::wstring_view line);
// A whole record line with CR LF; empty when it cannot be written faithfully
// (see above: separator, CR or LF inside the code or a field, or no 1252 code).
std::optional<std::string> EncodeLogRecord(std::wstring_view code,
                                           std::span<const LogField> fields);
inline std::optional<std::string> EncodeLogRecord(std::wstring_view code,
                                                  std::initializer_list<LogField> fields) {
  return EncodeLogRecord(code, std::span<const LogField>(fields.begin(), fields.size()));
}

// A line taken apart: code = the first two characters; the payload starts at the
// fourth; fields = the payload split at every character 255, untrimmed (an empty
// payload gives one empty field).
struct LogRecord {
  std::wstring code;
  std::vector<std::wstring> fields;
};
LogRecord ParseLogLine(std::wstring_view line);
// Payload up to the first character 255, blanks trimmed from both ends: what the
// readers that only group or filter by the first field look at.
std::wstring FirstLogField(std::wstring_view line);

// IE records come in two forms: the INI form when the first field ends in ".ini"
// (any case; the literal "WIN.INI" included), the line form of a plain text file
// otherwise.
bool IsIniFormEntry(std::wstring_view firstField);

// Caption of a record type for the log window; empty for codes without one.
std::wstring_view LogTypeName(std::wstring_view code);

// Splits 1252 file bytes into at most maxLines decoded lines. A line ends at CR LF
// (a lone CR or LF also ends one); a last line without line end counts, an empty
// remainder after the last line end does not. *consumed receives the number of
// bytes the returned lines took up, line ends included, so that bytes beyond the
// limit can be kept as they are.
std::vector<std::wstring> SplitLogLines(std::string_view bytes, size_t maxLines = kMaxLogLines,
                                        size_t* consumed = nullptr);

}  // namespace vx
