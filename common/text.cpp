/*
 * Wide-string helpers that need no platform calls of their own: case-insensitive prefix, suffix,
 * search and replace built on Lower and EqualsNoCase, trimming of spaces or of white space,
 * access-key lookup in captions, UTF-8 to wide conversion in both directions, and a saturating
 * parse of a leading integer. The case-insensitive search and replace lower both the text and the
 * pattern, search the lowered copies, and use the positions found as indexes into the original
 * text. This holds only while Lower keeps each string's length, as MapCase in textcase.cpp does by
 * mapping into a buffer of the input's size.
 */
#include "common/text.h"

// Portable: the case mapping that needs the platform lives in textcase.cpp.

namespace vx {
namespace {

// Only these four characters count; a no-break space or any other Unicode space is kept by
// TrimWhite.
bool IsWhite(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

// With a 16-bit wchar_t a code point above U+FFFF becomes a surrogate pair: U+1F600 minus 0x10000
// is 0xF600, which gives 0xD800+0x3D=0xD83D and 0xDC00+0x200=0xDE00. With a 32-bit wchar_t the
// code point is pushed unchanged.
void AppendCodePoint(std::wstring& out, char32_t c) {
  if constexpr (sizeof(wchar_t) == 2) {
    if (c >= 0x10000) {
      c -= 0x10000;
      out.push_back(static_cast<wchar_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<wchar_t>(0xDC00 + (c & 0x3FF)));
      return;
    }
  }
  out.push_back(static_cast<wchar_t>(c));
}

}  // namespace

bool StartsWithNoCase(std::wstring_view s, std::wstring_view prefix) {
  return s.size() >= prefix.size() && EqualsNoCase(s.substr(0, prefix.size()), prefix);
}

bool EndsWithNoCase(std::wstring_view s, std::wstring_view suffix) {
  return s.size() >= suffix.size() && EqualsNoCase(s.substr(s.size() - suffix.size()), suffix);
}

size_t FindNoCase(std::wstring_view s, std::wstring_view what, size_t from) {
  // An empty pattern matches at from itself, as std::wstring::find does, and gives npos once from
  // is past the end.
  if (what.empty()) return from <= s.size() ? from : std::wstring_view::npos;
  const std::wstring ls = Lower(s), lw = Lower(what);
  return ls.find(lw, from);
}

std::wstring ReplaceNoCase(std::wstring_view s, std::wstring_view what, std::wstring_view with) {
  if (what.empty()) return std::wstring(s);
  const std::wstring ls = Lower(s), lw = Lower(what);
  std::wstring out;
  size_t from = 0;
  // Each search resumes after the previous match, so matches never overlap and inserted text is
  // never searched: "aaa" with "aa" replaced by "b" gives "ba".
  for (size_t at = ls.find(lw); at != std::wstring::npos; at = ls.find(lw, from)) {
    out.append(s.substr(from, at - from)).append(with);
    from = at + what.size();
  }
  return out.append(s.substr(from));
}

std::wstring Trim(std::wstring_view s) {
  // Only U+0020 is trimmed here; tabs and line ends stay, unlike TrimWhite. An empty or all-blank
  // text gives an empty result.
  size_t b = s.find_first_not_of(L' ');
  if (b == std::wstring_view::npos) return {};
  size_t e = s.find_last_not_of(L' ');
  return std::wstring(s.substr(b, e - b + 1));
}

std::wstring TrimWhite(std::wstring_view s) {
  size_t b = 0, e = s.size();
  while (b < e && IsWhite(s[b])) ++b;
  while (e > b && IsWhite(s[e - 1])) --e;
  return std::wstring(s.substr(b, e - b));
}

wchar_t AccessKey(std::wstring_view caption) {
  // The i + 1 bound leaves a final "&" without a key, so "Ende&" gives 0.
  for (size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != L'&') continue;
    if (caption[i + 1] == L'&') {
      // Skips the second "&" of a pair so that it cannot start a key: "A&&B &c" gives 'c'.
      ++i;
      continue;
    }
    // Lowered through Lower so that umlauts map too, e.g. "&Überblick" gives 'ü'.
    return Lower(caption.substr(i + 1, 1))[0];
  }
  return 0;
}

// UTF-8 as the platform converts it: a byte that starts no valid sequence (an
// overlong form, a surrogate, a code beyond U+10FFFF, a cut sequence) becomes
// U+FFFD, and decoding goes on with the next byte.
std::wstring Utf8ToWide(std::string_view s) {
  std::wstring out;
  // The output never has more units than the input has bytes: a 4-byte sequence gives at most two
  // units.
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    // Sequence length from the lead byte: 110xxxxx gives 2, 1110xxxx gives 3 and 11110xxx gives 4.
    // A stray continuation byte or 0xF8 and above gives 0, and that fails below.
    size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    bool ok = len > 0 && i + len <= s.size();
    for (size_t k = 1; ok && k < len; ++k) {
      const unsigned char t = static_cast<unsigned char>(s[i + k]);
      ok = (t & 0xC0) == 0x80;
      c = (c << 6) | (t & 0x3F);
    }
    // The smallest code point that each length may carry. C0 80 decodes to 0, which is below 0x80,
    // so it is rejected as overlong.
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    ok = ok && c >= kMin[len] && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
    if (!ok) {
      out.push_back(L'\uFFFD');
      // Only the lead byte is consumed, so the bytes after it are decoded again on their own.
      ++i;
      continue;
    }
    AppendCodePoint(out, c);
    i += len;
  }
  return out;
}

// An unpaired surrogate becomes U+FFFD.
std::string WideToUtf8(std::wstring_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t c = static_cast<char32_t>(s[i]);
    // A high surrogate followed by a low one joins into one code point: D83D DE00 gives 0x10000 +
    // (0x3D << 10) + 0x200 = U+1F600.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
        s[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(s[i + 1]) - 0xDC00);
      ++i;
    } else if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

long long LeadingInteger(std::wstring_view s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == L' ' || s[i] == L'\t')) ++i;
  bool neg = false;
  // Only one sign is taken, after spaces or tabs; "- 5" gives 0 because no digit follows the sign.
  if (i < s.size() && (s[i] == L'-' || s[i] == L'+')) neg = s[i++] == L'-';
  // Saturates at the largest value instead of overflowing (a result file's
  // line number can hold any count of digits).
  constexpr long long kMax = 9223372036854775807LL;
  long long v = 0;
  for (; i < s.size() && s[i] >= L'0' && s[i] <= L'9'; ++i) {
    const int d = s[i] - L'0';
    // v > (kMax - d) / 10 tests v * 10 + d > kMax without computing it. Once v is kMax it stays
    // kMax for every further digit.
    v = v > (kMax - d) / 10 ? kMax : v * 10 + d;
  }
  // A saturated negative value gives -kMax, one above the smallest long long.
  return neg ? -v : v;
}

}  // namespace vx
