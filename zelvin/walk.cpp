/*
 * Builds a recursive directory listing into a Listing. WalkDirectory normalises the start path,
 * works out which Windows directory to exclude and the lower-case program directory, then hands a
 * Walker to its recursive Walk. Walk enumerates one directory: it records files at once and
 * collects its subdirectories, then records each subdirectory and descends into it. Record appends
 * each lower-case path through AppendCp1252Ref into the reused buffer before adding it to the
 * listing.
 */
#include "zelvin/walk.h"

#include <windows.h>

#include <vector>

#include "common/text.h"
#include "common/win1252ref.h"

namespace vx::zelvin {
namespace {

constexpr int kMaxDepth = 512;

struct Walker {
  const WalkSpec& spec;
  Listing& out;
  const std::function<void(const std::wstring&)>& entry;
  std::wstring excluded;        // lower case, no trailing "\"; empty = none
  std::wstring programLower;    // lower case, trailing "\"
  std::string buf;

  // True when nothing below a directory with this lower-case path (trailing
  // "\") can be recorded.
  bool Barren(const std::wstring& lowerDir) const {
    return (!programLower.empty() && lowerDir.find(programLower) != std::wstring::npos) ||
           lowerDir.find(L"recycle") != std::wstring::npos;
  }

  void Record(const std::wstring& dir, const std::wstring& lowerPath, bool isDir) {
    if (lowerPath.find(L"recycle") != std::wstring::npos) return;
    buf.clear();
    AppendCp1252Ref(buf, lowerPath);
    if (isDir) buf.push_back('\\');
    out.Add(buf);
    if (entry) entry(dir);
  }

  void Walk(const std::wstring& dir, const std::wstring& lowerDir, int depth) {
    WIN32_FIND_DATAW fd;
    HANDLE h = ::FindFirstFileExW((dir + L"*.*").c_str(), FindExInfoBasic, &fd,
                                  FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (h == INVALID_HANDLE_VALUE) return;
    struct Sub { std::wstring name; bool link; };
    std::vector<Sub> subs;
    do {
      const wchar_t* n = fd.cFileName;
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        // Only the exact names "." and ".." are dropped; other names starting with a dot are kept.
        if (!(n[0] == L'.' && (n[1] == 0 || (n[1] == L'.' && n[2] == 0))))
          subs.push_back({n, (fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0});
      } else {
        Record(dir, lowerDir + LowerPath(n), false);
      }
    } while (::FindNextFileW(h, &fd));
    ::FindClose(h);
    // Subdirectories are handled after FindClose, so find handles do not pile up as the recursion
    // deepens.
    for (const Sub& s : subs) {
      std::wstring lower = lowerDir + LowerPath(s.name);
      // The whole lower-case path is compared: with windowsDir "C:\Windows" and start "C:\",
      // "c:\windows" is neither recorded nor entered.
      if (!excluded.empty() && lower == excluded) continue;
      Record(dir, lower, true);
      lower.push_back(L'\\');
      // Links and directories at depth 512 are still recorded just above; they are only not
      // entered.
      if (s.link || depth >= kMaxDepth || Barren(lower)) continue;
      Walk(dir + s.name + L"\\", lower, depth + 1);
    }
  }
};

}  // namespace

std::wstring LowerPath(std::wstring_view s) {
  std::wstring out(s);
  for (wchar_t& c : out) {
    // Any non-ASCII character discards the partial work and lowers the original string through
    // Lower.
    if (c >= 0x80) return Lower(s);
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c + 32);
  }
  return out;
}

void WalkDirectory(const WalkSpec& spec, Listing& out,
                   const std::function<void(const std::wstring& dir)>& entry) {
  Walker w{spec, out, entry, {}, {}, {}};
  std::wstring start = spec.start;
  if (start.empty()) return;
  // A start equal to the Windows directory, with or without a trailing backslash, leaves excluded
  // empty.
  if (!EqualsNoCase(start, spec.windowsDir) && !EqualsNoCase(start, spec.windowsDir + L"\\"))
    w.excluded = LowerPath(spec.windowsDir);
  if (start.back() != L'\\') start.push_back(L'\\');
  w.programLower = LowerPath(spec.programDir);
  if (!w.programLower.empty() && w.programLower.back() != L'\\') w.programLower.push_back(L'\\');
  const std::wstring lower = LowerPath(start);
  // A start below the program directory, or one containing "recycle", yields no entries at all.
  if (w.Barren(lower)) return;
  w.Walk(start, lower, 0);
}

}  // namespace vx::zelvin
