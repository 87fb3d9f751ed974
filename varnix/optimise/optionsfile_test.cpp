// Setting keys of one section while every other byte of the file stays.
#include "varnix/optimise/optionsfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vx {
namespace {

// A boot-drive MSDOS.SYS as the setup writes it: [Paths], [Options], a
// comment with an 8-bit character, and the padding lines that keep the file
// above 1024 bytes.
std::string Msdos(const std::string& options, const std::string& nl = "\r\n") {
  // nl lets the same layout be built with LF-only ends. The caller's option lines come directly
  // after [Options], so keys added after the last of them land before the comment.
  std::string s = "[Paths]" + nl + "WinDir=C:\\WINDOWS" + nl + "WinBootDir=C:\\WINDOWS" + nl +
                  "HostWinBootDrv=C" + nl + nl + "[Options]" + nl + options;
  // The escape is a single byte outside ASCII and must come back unchanged.
  s += ";" + nl + ";Die folgenden Zeilen werden ben\xF6tigt (MSDOS.SYS > 1024 Bytes)." + nl;
  // Nineteen padding lines ('a' to 's'), each made of ";", 68 x's and the letter. None holds "=",
  // so none is a key line.
  for (char c = 'a'; c <= 's'; ++c) s += ";" + std::string(68, 'x') + c + nl;
  // The padding's last line also ends with nl, so line ends stay uniform across the file.
  s += ";;;;;;" + nl;
  return s;
}

TEST(SetSectionValues, ChangesOnlyTheKeysItIsGiven) {
  // One row per case: a label printed on failure, the input, the keys to set and the exact
  // expected output.
  struct Case {
    const char* what;
    std::string before;
    std::vector<OptionValue> values;
    std::string after;
  } cases[] = {
      {"existing keys change in place, blanks before = and the key's spelling stay",
       Msdos("BootMulti=1\r\nbootgui = 1\r\nWinVer=4.10.2222\r\n"), {{"BootGUI", "0"}, {"BootMulti", "0"}},
       Msdos("BootMulti=0\r\nbootgui =0\r\nWinVer=4.10.2222\r\n")},
      {"missing keys go after the last key line, before the comments and padding",
       Msdos("BootMulti=1\r\n"), {{"Logo", "0"}, {"BootMulti", "1"}, {"BootDelay", "2"}},
       Msdos("BootMulti=1\r\nLogo=0\r\nBootDelay=2\r\n")},
      {"a key of another section with the same name is not touched",
       "[Paths]\r\nLogo=7\r\n[Options]\r\nLogo=1\r\n", {{"Logo", "0"}},
       "[Paths]\r\nLogo=7\r\n[Options]\r\nLogo=0\r\n"},
      {"a commented-out key is no key", "[Options]\r\n;Logo=1\r\n", {{"Logo", "0"}},
       "[Options]\r\nLogo=0\r\n;Logo=1\r\n"},
      {"only the first of two equal keys counts", "[options]\r\nLogo=1\r\nLogo=1\r\n", {{"LOGO", "0"}},
       "[options]\r\nLogo=0\r\nLogo=1\r\n"},
      {"LF-only lines stay LF, new lines too", Msdos("BootMulti=1\n", "\n"), {{"Logo", "1"}},
       Msdos("BootMulti=1\nLogo=1\n", "\n")},
      {"a last line without line end", "[Options]\r\nLogo=1", {{"BootGUI", "1"}},
       "[Options]\r\nLogo=1\r\nBootGUI=1\r\n"},
      {"a section without keys gets them after its header", "[Options]\r\n;;;;\r\n[Next]\r\n",
       {{"Logo", "1"}}, "[Options]\r\nLogo=1\r\n;;;;\r\n[Next]\r\n"},
      {"a missing section is appended", "[Paths]\r\nWinDir=C:\\WINDOWS", {{"Logo", "1"}},
       "[Paths]\r\nWinDir=C:\\WINDOWS\r\n[Options]\r\nLogo=1\r\n"},
      {"an empty file", "", {{"Logo", "1"}}, "[Options]\r\nLogo=1\r\n"},
  };
  // Every case edits "Options"; the header comparison ignores ASCII case, so the "[options]" case
  // also matches.
  for (const Case& c : cases)
    EXPECT_EQ(SetSectionValues(c.before, "Options", c.values), c.after) << c.what;
}

}  // namespace
}  // namespace vx
