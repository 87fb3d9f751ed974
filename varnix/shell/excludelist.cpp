/*
 * Parses the decoded text of the exclusion list. Only lines under "[all]" and under the platform's
 * own section are kept, lower-cased, and "@" lines are unscrambled first.
 */
#include "varnix/shell/excludes.h"

#include "common/text.h"

// The text of EXCLUDES.LST (portable; reading the file is in excludes.cpp).

namespace vx {

std::wstring UnscrambleExcludeEntry(std::wstring_view s) {
  std::wstring out(s);
  for (auto& c : out)
    if (c >= 32 && c <= 126) c = static_cast<wchar_t>(158 - c);
  return out;
}

std::vector<std::wstring> ParseExclusionList(std::wstring_view text, const std::wstring& osName) {
  std::vector<std::wstring> out;
  const std::wstring wanted = L"[" + Lower(osName) + L"]";
  bool reading = false;
  size_t pos = 0;
  // The "<=" lets a last line without a line end be read. Empty text yields one empty line and
  // stops.
  while (pos <= text.size()) {
    size_t nl = text.find(L'\n', pos);
    if (nl == std::wstring_view::npos) nl = text.size();
    std::wstring line = TrimWhite(text.substr(pos, nl - pos));
    pos = nl + 1;
    if (line.empty() || line[0] == L';') continue;
    // A section header turns reading on or off. Any other header, even the unclosed "[win95",
    // turns it off.
    if (line[0] == L'[') {
      const std::wstring l = Lower(line);
      reading = l == L"[all]" || l == wanted;
      continue;
    }
    if (!reading) continue;
    // The entry is unscrambled before it is lower-cased, since the mirror maps upper and lower
    // case to different characters.
    if (line[0] == L'@') line = UnscrambleExcludeEntry(line.substr(1));
    out.push_back(Lower(line));
  }
  return out;
}

}  // namespace vx
