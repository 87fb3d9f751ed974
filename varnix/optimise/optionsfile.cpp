/*
 * Rewrites one section of an INI-style text so that given keys get new values while every other
 * line keeps its exact bytes. SplitLines cuts the input into text and line-end pairs, SectionName
 * and KeyOf sort each line into header, key line or other, and SetSectionValues scans the lines
 * once to find the section's header, its last key line and the first line of each wanted key. It
 * then rebuilds the text line by line, putting new values in place and adding missing keys after
 * the last key line, or appends a new section when none matched.
 */
#include "varnix/optimise/optionsfile.h"

#include <cstddef>

namespace vx {
namespace {

// Both views point into the caller's file, so a Line is valid only while that buffer lives.
struct Line {
  std::string_view text;  // without its line end
  std::string_view end;   // "\r\n", "\n", "\r" or "" for a last line without one
};

std::vector<Line> SplitLines(std::string_view file) {
  std::vector<Line> lines;
  size_t pos = 0;
  while (pos < file.size()) {
    size_t stop = file.find_first_of("\r\n", pos);
    if (stop == std::string_view::npos) {
      lines.push_back({file.substr(pos), {}});
      break;
    }
    // A CR followed by LF is one two-byte end, and a lone CR or LF is one byte; "a\r\nb" gives
    // {"a","\r\n"} and then {"b",""}.
    size_t endLen = file[stop] == '\r' && stop + 1 < file.size() && file[stop + 1] == '\n' ? 2 : 1;
    lines.push_back({file.substr(pos, stop - pos), file.substr(stop, endLen)});
    pos = stop + endLen;
  }
  return lines;
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool EqualsAsciiNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// The section name of a header line, or nothing when the line is no header.
bool SectionName(std::string_view text, std::string_view& name) {
  std::string_view t = TrimBlanks(text);
  if (t.empty() || t.front() != '[') return false;
  t.remove_prefix(1);
  const size_t close = t.find(']');
  // An unclosed header still counts: "[Options" yields the name "Options".
  name = TrimBlanks(close == std::string_view::npos ? t : t.substr(0, close));
  return true;
}

// The key of a key line (nothing for comments and lines without "=").
bool KeyOf(std::string_view text, std::string_view& key) {
  std::string_view t = TrimBlanks(text);
  if (t.empty() || t.front() == ';') return false;
  // The key is whatever comes before the first "=", with blanks trimmed, so "=1" gives an empty
  // key and is not treated as a key line.
  const size_t eq = text.find('=');
  if (eq == std::string_view::npos) return false;
  key = TrimBlanks(text.substr(0, eq));
  return !key.empty();
}

}  // namespace

std::string SetSectionValues(std::string_view file, std::string_view section,
                             const std::vector<OptionValue>& values) {
  const std::vector<Line> lines = SplitLines(file);
  // New lines copy the first line's end; an empty file, or one line without an end, falls back to
  // CR LF.
  const std::string newline =
      !lines.empty() && !lines.front().end.empty() ? std::string(lines.front().end) : "\r\n";

  // Find the section and, inside it, the first line of each wanted key.
  size_t header = lines.size();
  // Starting at the header means keys are inserted right after the header when the section has no
  // key line; with no section found it stays at lines.size() and never matches below.
  size_t lastKeyLine = lines.size();
  // lines.size() marks a wanted key that has not been found yet.
  std::vector<size_t> keyLine(values.size(), lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string_view name;
    if (SectionName(lines[i].text, name)) {
      // Only the first matching section is edited, because the scan stops at the next header and
      // never reaches a later section of the same name.
      if (header != lines.size()) break;  // the next section ends ours
      if (EqualsAsciiNoCase(name, section)) {
        header = i;
        lastKeyLine = i;
      }
      continue;
    }
    if (header == lines.size()) continue;
    std::string_view key;
    if (!KeyOf(lines[i].text, key)) continue;
    lastKeyLine = i;
    // Only a key's first occurrence is recorded; if the same key appears twice in values, both
    // point to that line and the lower index's value is written.
    for (size_t v = 0; v < values.size(); ++v)
      if (keyLine[v] == lines.size() && EqualsAsciiNoCase(key, values[v].key)) keyLine[v] = i;
  }

  std::string added;
  // Missing keys are collected in the order of values.
  for (size_t v = 0; v < values.size(); ++v)
    if (keyLine[v] == lines.size()) added += values[v].key + "=" + values[v].value + newline;

  std::string out;
  out.reserve(file.size() + added.size() + 32);
  for (size_t i = 0; i < lines.size(); ++i) {
    // Finds the first value whose key line is this line.
    size_t v = 0;
    while (v < values.size() && keyLine[v] != i) ++v;
    if (v < values.size()) {
      const std::string_view text = lines[i].text;
      // Everything up to and including the first "=" is kept, blanks and the key's spelling
      // included: "bootgui = 1" with value 0 becomes "bootgui =0".
      out += text.substr(0, text.find('=') + 1);
      out += values[v].value;
    } else {
      out += lines[i].text;
    }
    out += lines[i].end;
    if (i == lastKeyLine && !added.empty()) {
      // Without this, the first added key would be glued to a last line that had no line end.
      if (lines[i].end.empty()) out += newline;  // the last line had no line end
      out += added;
    }
  }
  if (header == lines.size()) {
    // "[Paths]\r\nWinDir=C:\\WINDOWS" ends without a line end, so one is added before "[Options]".
    if (!out.empty() && out.back() != '\n' && out.back() != '\r') out += newline;
    // The header uses the section name as the caller spelled it, and added holds every key here
    // because none was found.
    out += "[" + std::string(section) + "]" + newline + added;
  }
  return out;
}

}  // namespace vx
