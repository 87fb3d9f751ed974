/*
 * Converts action-log records between wide text and Windows-1252 bytes. For writing,
 * FormatLogRecord joins the code and fields, EncodeLogRecord refuses any separator inside them,
 * and EncodeLogLine refuses CR, LF or text that 1252 cannot hold, then appends CR LF. For reading,
 * SplitLogLines decodes file bytes into lines up to a limit. ParseLogLine or FirstLogField then
 * take a line apart, and LogNumber reads a numeric field back leniently.
 */
#include "varnix/log/logformat.h"

#include <limits>

#include "common/text.h"
#include "common/win1252.h"

namespace vx {

std::wstring PrintNumber(long long value) {
  // The sign position is a blank for values that are not negative.
  std::wstring out = value < 0 ? L"-" : L" ";
  // The magnitude is computed in unsigned arithmetic so that the most negative value also works.
  // Negating it as long long would overflow, but 0 minus its unsigned value gives
  // 9223372036854775808 exactly.
  unsigned long long magnitude =
      value < 0 ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  out += std::to_wstring(magnitude);
  out += L' ';
  return out;
}

long long LogNumber(std::wstring_view field) {
  size_t i = 0;
  while (i < field.size() && (field[i] == L' ' || field[i] == L'\t')) ++i;
  bool negative = false;
  // A sign counts only when it directly follows the leading blanks. A blank after the sign ends
  // the digits, so " - 4" reads as 0.
  if (i < field.size() && (field[i] == L'-' || field[i] == L'+')) negative = field[i++] == L'-';
  constexpr unsigned long long kLimit = std::numeric_limits<long long>::max();
  unsigned long long v = 0;
  for (; i < field.size() && field[i] >= L'0' && field[i] <= L'9'; ++i) {
    unsigned digit = static_cast<unsigned>(field[i] - L'0');
    // Overflow is tested before multiplying. With v = 922337203685477580 and digit 8, (kLimit - 8)
    // / 10 is 922337203685477579, so the result saturates instead of wrapping.
    if (v > (kLimit - digit) / 10)
      return negative ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
    v = v * 10 + digit;
  }
  return negative ? -static_cast<long long>(v) : static_cast<long long>(v);
}

std::wstring FormatLogRecord(std::wstring_view code, std::span<const LogField> fields) {
  std::wstring line(code);
  line += L'=';
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i) line += kLogFieldSeparator;
    line += fields[i].Text();
  }
  return line;
}

std::optional<std::string> EncodeLogLine(std::wstring_view line) {
  // CR or LF would split the record into extra lines when it is read back, so such a line is
  // refused before encoding.
  if (line.find_first_of(L"\r\n") != std::wstring_view::npos) return std::nullopt;
  auto bytes = EncodeCp1252(line);
  if (!bytes) return std::nullopt;
  *bytes += "\r\n";
  return bytes;
}

std::optional<std::string> EncodeLogRecord(std::wstring_view code,
                                           std::span<const LogField> fields) {
  // A separator inside the code or a field would shift every later field when
  // the line is read back (a path restored to the wrong place).
  if (code.find(kLogFieldSeparator) != std::wstring_view::npos) return std::nullopt;
  // Each field is checked for the separator as well. CR and LF are left to EncodeLogLine, which
  // sees the joined line.
  for (const LogField& f : fields)
    if (f.Text().find(kLogFieldSeparator) != std::wstring::npos) return std::nullopt;
  return EncodeLogLine(FormatLogRecord(code, fields));
}

LogRecord ParseLogLine(std::wstring_view line) {
  LogRecord r;
  // The code is the first two characters, whatever follows them, and fewer when the line is
  // shorter. The payload skips the third character, and a line of three characters or fewer has an
  // empty payload.
  r.code = std::wstring(line.substr(0, 2));
  std::wstring_view payload = line.size() > 3 ? line.substr(3) : std::wstring_view();
  for (;;) {
    size_t p = payload.find(kLogFieldSeparator);
    // substr with npos takes the rest of the payload, so a trailing separator yields a final empty
    // field.
    r.fields.emplace_back(payload.substr(0, p));
    if (p == std::wstring_view::npos) break;
    payload.remove_prefix(p + 1);
  }
  return r;
}

std::wstring FirstLogField(std::wstring_view line) {
  std::wstring_view payload = line.size() > 3 ? line.substr(3) : std::wstring_view();
  return Trim(payload.substr(0, payload.find(kLogFieldSeparator)));
}

bool IsIniFormEntry(std::wstring_view firstField) { return EndsWithNoCase(firstField, L".ini"); }

std::wstring_view LogTypeName(std::wstring_view code) {
  static constexpr struct {
    std::wstring_view code, name;
  } kNames[] = {
      {L"AC", L"Aktionen"},
      {L"ER", L"Fehler aufgetreten"},
      {L"FD", L"Dateien gelöscht"},
      {L"PD", L"Verzeichnisse gelöscht"},
      {L"IE", L"INI-Einträge gelöscht"},
      {L"IS", L"INI-Abschnitte gelöscht"},
      {L"RK", L"Registry-Schlüssel gelöscht"},
      {L"RV", L"Registry-Eintrag gelöscht"},
  };
  // The search is linear over the table. Codes not in it, such as FC or FZ, give an empty view.
  for (const auto& n : kNames)
    if (n.code == code) return n.name;
  return {};
}

std::vector<std::wstring> SplitLogLines(std::string_view bytes, size_t maxLines,
                                        size_t* consumed) {
  std::vector<std::wstring> lines;
  size_t pos = 0;
  // When maxLines is reached, pos stays at the start of the first unread line, so *consumed marks
  // where the kept bytes begin.
  while (pos < bytes.size() && lines.size() < maxLines) {
    size_t end = bytes.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) {
      lines.push_back(DecodeCp1252(bytes.substr(pos)));
      pos = bytes.size();
      break;
    }
    lines.push_back(DecodeCp1252(bytes.substr(pos, end - pos)));
    pos = end + 1;
    // A CR directly followed by LF is one line end. A lone CR or a lone LF ends a line by itself.
    if (bytes[end] == '\r' && pos < bytes.size() && bytes[pos] == '\n') ++pos;
  }
  // The loop runs only while bytes remain, so an empty tail after the last line end adds no line.
  if (consumed) *consumed = pos;
  return lines;
}

}  // namespace vx
