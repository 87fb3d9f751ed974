/*
 * Checks the shell's file system queries against real files that the FsQuery fixture creates in a
 * test::Sandbox directory. The queries covered are existence (with wildcards, environment
 * references, command lines and a scoped existence cache), name checks, version resources,
 * executable headers, long and short names, cluster-rounded sizes, directory usage with
 * cancellation, and listings. The sandbox's ui recorder captures the messages and progress updates
 * that tests then compare word for word. ScopedEnv and ScopedCurrentDir change process-wide state
 * only for their scope; tests that change g_excludedDirs save and restore it themselves. Version
 * resources and executable headers are built as byte images and handed straight to the parsers.
 */
#include "varnix/shell/fsquery.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "common/text.h"
#include "common/unique.h"
#include "tests/support/sandbox.h"
#include "varnix/shell/globals.h"

namespace vx {
namespace {

using test::MakeDirs;
using test::WriteFileBytes;

// Sets an environment variable for the test's lifetime and puts the old value back.
class ScopedEnv {
 public:
  // The buffer holds 32768 wide characters, the largest an environment value can be. A zero return
  // leaves old_ unset, so the destructor then deletes the variable instead of restoring it.
  ScopedEnv(const wchar_t* name, const std::wstring& value) : name_(name) {
    wchar_t buf[32768];
    DWORD n = ::GetEnvironmentVariableW(name, buf, 32768);
    if (n) old_ = std::wstring(buf, n);
    ::SetEnvironmentVariableW(name, value.c_str());
  }
  // Passing nullptr as the value deletes the variable, which undoes a variable that did not exist
  // before the test.
  ~ScopedEnv() { ::SetEnvironmentVariableW(name_, old_ ? old_->c_str() : nullptr); }

 private:
  // Only the pointer is stored, so the name must outlive the object; the tests pass string
  // literals.
  const wchar_t* name_;
  // nullopt means GetEnvironmentVariableW returned 0 when the old value was read.
  std::optional<std::wstring> old_;
};

// Switches the process's current directory for one scope, so tests can show that bare names are
// not resolved against it.
class ScopedCurrentDir {
 public:
  explicit ScopedCurrentDir(const std::wstring& dir) {
    wchar_t buf[MAX_PATH];
    // The returned length is the character count without the terminator, so old_ holds exactly the
    // path.
    old_.assign(buf, ::GetCurrentDirectoryW(MAX_PATH, buf));
    ::SetCurrentDirectoryW(dir.c_str());
  }
  ~ScopedCurrentDir() { ::SetCurrentDirectoryW(old_.c_str()); }

 private:
  std::wstring old_;
};

// Builds a path to a file in the platform's system directory, used wherever a real signed system
// file is needed.
std::wstring SystemFile(const wchar_t* name) {
  wchar_t buf[MAX_PATH];
  UINT n = ::GetSystemDirectoryW(buf, MAX_PATH);
  return std::wstring(buf, n) + L"\\" + name;
}

// Computes the cluster size independently of the shell code, as sectors per cluster times bytes
// per sector for the root that the first three characters name. For example, 8 sectors of 512
// bytes give 4096. A failed call leaves both factors 0 and gives 0.
std::int64_t DriveCluster(const std::wstring& path) {
  DWORD spc = 0, bps = 0, fc = 0, tc = 0;
  ::GetDiskFreeSpaceW(path.substr(0, 3).c_str(), &spc, &bps, &fc, &tc);
  return static_cast<std::int64_t>(spc) * bps;
}

// The attribute bits must read back as well as be set, because some file systems drop DOS
// attributes; the tests depend on really hidden, system or read-only files.
void SetAttributes(const std::wstring& path, DWORD attributes) {
  ASSERT_TRUE(::SetFileAttributesW(path.c_str(), attributes));
  ASSERT_EQ(::GetFileAttributesW(path.c_str()) & attributes, attributes)
      << "the file system keeps no DOS attributes for " << WideToUtf8(path);
}

// Takes the vector by value and returns it sorted, so listings that come in file system order can
// be compared.
std::vector<std::wstring> Sorted(std::vector<std::wstring> v) {
  std::sort(v.begin(), v.end());
  return v;
}

class FsQuery : public ::testing::Test {
 protected:
  test::Sandbox sb;
  // Creates every missing parent directory, then writes the file. The default content is one byte,
  // so files are non-empty unless a test says otherwise. Returns the full path.
  std::wstring Make(std::wstring_view rel, std::string_view bytes = "x") {
    std::wstring p = sb.Path(rel);
    // The part before the last backslash is the parent; for "a\\b.txt" that creates "a" inside the
    // sandbox.
    MakeDirs(p.substr(0, p.find_last_of(L'\\')));
    WriteFileBytes(p, bytes);
    return p;
  }
  std::wstring MakeDir(std::wstring_view rel) {
    std::wstring p = sb.Path(rel);
    MakeDirs(p);
    return p;
  }
};

// ---- existence -----------------------------------------------------------------------

TEST_F(FsQuery, ExpandEnvironmentKeepsLongResultsWhole) {
  // 600 characters pass the 500-character length named below, so any cut would show up.
  const std::wstring longValue = L"C:\\" + std::wstring(600, L'x');
  ScopedEnv a(L"VXT_DIR", sb.dir.Path());
  ScopedEnv b(L"VXT_LONG", longValue);
  EXPECT_EQ(ExpandEnvironment(L"%VXT_DIR%\\a.txt"), sb.dir.Path() + L"\\a.txt");
  // Variable names are matched without regard to case.
  EXPECT_EQ(ExpandEnvironment(L"%vxt_dir%"), sb.dir.Path());
  EXPECT_EQ(ExpandEnvironment(L"kein Verweis"), L"kein Verweis");
  // An unknown reference stays in the text unchanged instead of expanding to nothing.
  EXPECT_EQ(ExpandEnvironment(L"%VXT_UNBEKANNT%\\x"), L"%VXT_UNBEKANNT%\\x");
  EXPECT_EQ(ExpandEnvironment(L""), L"");
  // No cut at 500 characters: a cut result could name another, existing path.
  EXPECT_EQ(ExpandEnvironment(L"%VXT_LONG%\\b"), longValue + L"\\b");
}

TEST_F(FsQuery, FileExistsMatchesFilesOfEveryKindButNoDirectories) {
  Make(L"plain.txt");
  SetAttributes(Make(L"hidden.txt"), FILE_ATTRIBUTE_HIDDEN);
  SetAttributes(Make(L"system.sys"), FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_HIDDEN);
  SetAttributes(Make(L"ro.dat"), FILE_ATTRIBUTE_READONLY);
  // A directory with a file-like name must not count as a file.
  MakeDir(L"ordner.txt");
  MakeDir(L"nurordner\\unter");
  ScopedEnv env(L"VXT_DIR", sb.dir.Path());
  struct Case { std::wstring path; bool exists; } cases[] = {
      {sb.Path(L"plain.txt"), true},
      {sb.Path(L"PLAIN.TXT"), true},
      {sb.Path(L"hidden.txt"), true},
      {sb.Path(L"system.sys"), true},
      {sb.Path(L"ro.dat"), true},
      {L"%VXT_DIR%\\plain.txt", true},
      {sb.Path(L"*.sys"), true},
      {sb.Path(L"pl?in.*"), true},
      {sb.Path(L"*.txt"), true},  // the directory "ordner.txt" matches as well, files win
      {sb.Path(L"ordner.txt"), false},
      {sb.Path(L"nurordner\\*"), false},  // ".", ".." and "unter" only
      {sb.Path(L"nurordner"), false},
      {sb.Path(L"fehlt.txt"), false},
      {sb.Path(L"*.fehlt"), false},
      {sb.Path(L"plain.txt\\"), false},
      {L"", false},
  };
  // The path is printed on failure so the failing case can be told apart.
  for (const auto& c : cases) EXPECT_EQ(FileExists(c.path), c.exists) << WideToUtf8(c.path);
}

TEST_F(FsQuery, DirExistsAndDirHasEntries) {
  const std::wstring empty = MakeDir(L"leer");
  const std::wstring withFile = MakeDir(L"mitdatei");
  Make(L"mitdatei\\a.txt");
  const std::wstring withDir = MakeDir(L"mitordner\\unter");
  const std::wstring file = Make(L"datei.txt");

  EXPECT_TRUE(DirExists(empty));
  // A trailing backslash still names the same directory.
  EXPECT_TRUE(DirExists(empty + L"\\"));
  EXPECT_FALSE(DirExists(file));
  EXPECT_FALSE(DirExists(sb.Path(L"fehlt")));
  EXPECT_FALSE(DirExists(L""));

  EXPECT_FALSE(DirHasEntries(empty));
  EXPECT_TRUE(DirHasEntries(withFile));
  EXPECT_TRUE(DirHasEntries(withFile + L"\\"));
  // A directory holding only a subdirectory counts as having entries.
  EXPECT_TRUE(DirHasEntries(sb.Path(L"mitordner")));
  EXPECT_FALSE(DirHasEntries(file));
  EXPECT_FALSE(DirHasEntries(sb.Path(L"fehlt")));
  EXPECT_TRUE(DirHasEntries(L"C:\\"));  // a root lists no "." and ".."
}

// Runs each check twice, with the sandbox bin directory as the last PATH entry both with and
// without a trailing backslash.
TEST_F(FsQuery, IsOnSearchPathTakesEveryPathEntryWithOrWithoutBackslash) {
  const std::wstring bin = MakeDir(L"bin");
  for (const std::wstring& last : {bin, bin + L"\\"}) {
    ScopedEnv path(L"PATH", L"C:\\irgendwo;" + last);
    EXPECT_TRUE(IsOnSearchPath(bin + L"\\tool.dll")) << WideToUtf8(last);
    // Paths and PATH entries are compared without regard to case.
    EXPECT_TRUE(IsOnSearchPath(Upper(bin) + L"\\TOOL.DLL"));
    EXPECT_TRUE(IsOnSearchPath(L"C:\\IRGENDWO\\x.exe"));
    // Only files directly in a PATH directory count, not files in its subdirectories.
    EXPECT_FALSE(IsOnSearchPath(bin + L"\\unter\\tool.dll"));
    EXPECT_FALSE(IsOnSearchPath(sb.Path(L"tool.dll")));
  }
  // Checked after the loop's ScopedEnv has put the original PATH back.
  EXPECT_TRUE(IsOnSearchPath(g_sys.WindowsDir + L"\\win.ini"));
  EXPECT_TRUE(IsOnSearchPath(g_sys.SystemDir + L"\\x.dll"));
  // Empty entries name no directory: a bare file name is not "on the path".
  ScopedEnv path(L"PATH", L"C:\\irgendwo;;" + bin + L";");
  // Without the empty entries' guard, a bare name could be taken as a file in an empty directory
  // and match.
  EXPECT_FALSE(IsOnSearchPath(L"tool.dll"));
  EXPECT_TRUE(IsOnSearchPath(bin + L"\\tool.dll"));
}

// Compares SearchOnPath with a file the system is expected to find, then with a sandbox tool
// reached only through PATH.
TEST_F(FsQuery, SearchOnPathUsesTheSystemSearch) {
  const std::wstring found = SearchOnPath(L"notepad.exe");
  ASSERT_FALSE(found.empty());
  EXPECT_TRUE(EndsWithNoCase(found, L"\\notepad.exe"));
  EXPECT_TRUE(FileExists(found));
  EXPECT_EQ(SearchOnPath(L"vxt_gibtesnicht.exe"), L"");
  EXPECT_EQ(SearchOnPath(L""), L"");
  const std::wstring bin = MakeDir(L"bin");
  Make(L"bin\\vxtool.exe");
  ScopedEnv path(L"PATH", L"C:\\irgendwo;" + bin);
  // Compared without regard to case, since the returned path may differ in case from the one built
  // here.
  EXPECT_TRUE(EqualsNoCase(SearchOnPath(L"vxtool.exe"), bin + L"\\vxtool.exe"));
}

// Checks whether the program or file that a command line names exists, with or without directories
// allowed.
TEST_F(FsQuery, CommandTargetExists) {
  const std::wstring app = Make(L"app.exe");
  Make(L"Prog Dir\\tool.exe");
  Make(L"doc.txt");
  const std::wstring sub = MakeDir(L"sub");
  ScopedEnv env(L"VXT_DIR", sb.dir.Path());
  // Bare names must come from the system search, not from the current directory.
  ScopedCurrentDir cd(sub);
  // d is the sandbox root, used to build absolute command lines.
  const std::wstring d = sb.dir.Path();
  // The table shows how the command is parsed before the check. Bare names go through the system
  // search, and arguments after a blank are cut. Quotes and the blanks inside them are trimmed,
  // and ".EXE" is added when missing. A "file:" prefix is taken off in either case. Tails after
  // ',', ';', '/', '|' and '%' are dropped. A directory passes only when allowDir is set, or when
  // it ends with a backslash.
  struct Case {
    std::wstring command;
    bool allowDir;
    bool exists;
  } cases[] = {
      {L"notepad", false, true},
      {L"NOTEPAD /p", false, true},
      {L"notepad.exe %1", false, true},
      {L"rundll32.exe shell32.dll,Control_RunDLL", false, true},
      {L"vxt_gibtesnicht", false, false},
      {app, false, true},
      {app + L";", false, true},
      {L"%VXT_DIR%\\app.exe", false, true},
      {d + L"\\fehlt\\app.exe -x", false, false},
      {d + L"\\fehlt.exe", false, false},
      {d + L"\\app.exe -x", false, true},
      {L"\"" + d + L"\\Prog Dir\\tool.exe\" /x", false, true},
      {L"\" " + d + L"\\Prog Dir\\tool \" -y", false, true},  // trimmed, ".EXE" added
      {L"\"" + d + L"\\Prog Dir\\fehlt.exe\" /x", false, false},
      {L"file:" + d + L"\\doc.txt", false, true},
      {L"FILE:" + d + L"\\doc.txt", false, true},
      {L"file:" + sub, true, true},
      {L"file:" + sub, false, false},
      {app + L",1", false, true},
      {app + L";x", false, true},
      {app + L"/s", false, true},
      {app + L"|x", false, true},
      {app + L"%x", false, true},
      {d + L"\\fehlt.exe,1", false, false},
      {sub + L",0", true, true},
      {sub + L",0", false, false},
      {sub + L"\\", false, true},
      {sub + L"\\", true, true},
      {d + L"\\fehlt\\", true, false},
      {sub, true, true},
      {sub, false, false},
  };
  // The command and the allowDir flag are printed on failure to name the case.
  for (const auto& c : cases)
    EXPECT_EQ(CommandTargetExists(c.command, c.allowDir), c.exists)
        << WideToUtf8(c.command) << (c.allowDir ? " (directories allowed)" : "");
}

// Within a cache's scope a path is asked once: a file that appears later is
// not seen there, and is seen once the (outermost) scope has ended.
TEST_F(FsQuery, ExistenceCacheHoldsAnswersForItsScopeOnly) {
  // Neither path exists when the cache scope opens, so the first answers are negative.
  const std::wstring file = sb.Path(L"spaeter.exe"), dir = sb.Path(L"spaeter");
  {
    // Answers are held while this object lives, so each path is looked up only once in this scope.
    const ExistenceCache scan;
    EXPECT_FALSE(FileExists(file));
    EXPECT_FALSE(DirExists(dir));
    // Asked with directories allowed, so both the file and the directory answer enter the cache.
    EXPECT_FALSE(CommandTargetExists(sb.Path(L"spaeter"), true));
    Make(L"spaeter.exe");
    MakeDir(L"spaeter");
    {
      // A nested cache ends here; the outer scope's answers must survive it.
      const ExistenceCache inner;
    }
    EXPECT_FALSE(FileExists(file)) << "answered from the scope's first question";
    EXPECT_FALSE(DirExists(dir));
    // Wildcard patterns bypass the cache and list the directory again.
    EXPECT_TRUE(FileExists(sb.Path(L"spaeter.*"))) << "wildcards are listed as before";
  }
  EXPECT_TRUE(FileExists(file));
  EXPECT_TRUE(DirExists(dir));
  // Now true with directories not allowed, because ".EXE" is added and spaeter.exe exists.
  EXPECT_TRUE(CommandTargetExists(sb.Path(L"spaeter"), false));
}

// The second argument decides whether a message box is shown for an invalid name.
TEST_F(FsQuery, IsValidNameRejectsReservedCharactersAndSaysSo) {
  EXPECT_TRUE(IsValidName(L"Meine Installation 1.0", true));
  // An empty name holds no reserved character and so passes.
  EXPECT_TRUE(IsValidName(L"", true));
  // Each of the nine reserved characters is tried alone between two letters.
  for (wchar_t c : std::wstring(L"/\\:*?\"<>|"))
    EXPECT_FALSE(IsValidName(std::wstring(L"a") + c + L"b", false)) << static_cast<int>(c);
  // With the flag false, no message is shown for any of them.
  EXPECT_TRUE(sb.ui.shown.empty());

  // One invalid name with the flag set shows exactly one message, whose text, title and icon are
  // checked.
  EXPECT_FALSE(IsValidName(L"Test: 1", true));
  ASSERT_EQ(sb.ui.shown.size(), 1u);
  EXPECT_EQ(sb.ui.shown[0].text,
            L"Der Name\r\nTest: 1\r\nenthält ungültige Zeichen!\r\n"
            L"Folgende Zeichen dürfen nicht verwendet werden:\r\n/\\:*?\"<>|");
  EXPECT_EQ(sb.ui.shown[0].title, L"Ungültiger Name");
  EXPECT_EQ(sb.ui.shown[0].icon, MsgIcon::Exclamation);
}

// ---- version resources ---------------------------------------------------------------

// One string value through the platform's own reader, the oracle for FileVersionText.
std::wstring QueryVersionString(const std::vector<unsigned char>& res, const wchar_t* key) {
  // Uses the first entry of the translation table to build the string path. Language 0x0407 and
  // code page 0x04E4 give "\\StringFileInfo\\040704e4\\" plus the key.
  struct Translation { WORD language, codePage; } *tr = nullptr;
  UINT len = 0;
  // A table shorter than one entry gives an empty result instead of reading past it.
  if (!::VerQueryValueW(res.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&tr),
                        &len) || len < sizeof *tr)
    return {};
  // 100 characters hold the fixed prefix, eight hex digits and the short key names used here.
  wchar_t q[100];
  swprintf(q, 100, L"\\StringFileInfo\\%04x%04x\\%ls", tr->language, tr->codePage, key);
  wchar_t* v = nullptr;
  // A failed lookup or a null value pointer gives an empty string.
  if (!::VerQueryValueW(res.data(), q, reinterpret_cast<void**>(&v), &len) || !v) return {};
  return std::wstring(v);
}

// Reads a real system DLL's resource through the platform and expects FileVersionText to agree
// with it field by field.
TEST_F(FsQuery, FileVersionTextReadsARealVersionResource) {
  const std::wstring dll = SystemFile(L"kernel32.dll");
  DWORD ignored = 0;
  // A size of 0 means the file has no version resource; the next assertion stops the test in that
  // case.
  std::vector<unsigned char> res(::GetFileVersionInfoSizeW(dll.c_str(), &ignored));
  ASSERT_FALSE(res.empty());
  ASSERT_TRUE(::GetFileVersionInfoW(dll.c_str(), 0, static_cast<DWORD>(res.size()), res.data()));
  const std::wstring desc = QueryVersionString(res, L"FileDescription");
  const std::wstring ver = QueryVersionString(res, L"FileVersion");
  ASSERT_FALSE(desc.empty());
  ASSERT_FALSE(ver.empty());

  std::wstring version, copyright, product;
  // The result joins the description and the version as "description, Version: version".
  EXPECT_EQ(FileVersionText(dll, version, copyright, product), desc + L", Version: " + ver);
  EXPECT_EQ(version, ver);
  EXPECT_EQ(copyright, QueryVersionString(res, L"LegalCopyright"));
  EXPECT_EQ(product, QueryVersionString(res, L"ProductName"));
}

// A file without a version resource falls back to its type name.
TEST_F(FsQuery, FileVersionTextWithoutResourceGivesTheTypeName) {
  const std::wstring txt = Make(L"liesmich.txt", "Hallo");
  // Sentinel values show that the output parameters are left untouched when there is no resource.
  std::wstring version = L"v", copyright = L"c", product = L"p";
  const std::wstring text = FileVersionText(txt, version, copyright, product);
  EXPECT_FALSE(text.empty());
  EXPECT_EQ(text, FileTypeName(txt));
  EXPECT_EQ(version, L"v");
  EXPECT_EQ(copyright, L"c");
  EXPECT_EQ(product, L"p");
  // A missing file gives an empty string, checked through the overload without output parameters.
  EXPECT_EQ(FileVersionText(sb.Path(L"fehlt.dll")), L"");
}

// Builds one block of a version resource: 32-bit layout (wide) with UTF-16 keys
// and wType, or the 16-bit layout with ANSI (Windows-1252) text.
std::string VersionBlock(bool wide, const std::string& key, const std::string& value, bool text,
                         const std::vector<std::string>& children = {}) {
  // Rounds up to a multiple of 4, e.g. 13 bytes become 16, because each key, value and child block
  // starts on a 4-byte boundary.
  auto pad = [](std::string& s) { s.resize((s.size() + 3) & ~size_t{3}, '\0'); };
  // Writes a 16-bit little-endian value at a byte offset; anything above 16 bits is lost.
  auto put16 = [](std::string& s, size_t at, size_t v) {
    s[at] = static_cast<char>(v & 0xFF);
    s[at + 1] = static_cast<char>(v >> 8);
  };
  // In wide mode each byte is widened by a zero high byte, which is only right for ASCII keys; a
  // 2-byte or 1-byte terminator follows.
  auto str = [wide](const std::string& s) {
    std::string out;
    for (char c : s) {
      out.push_back(c);
      if (wide) out.push_back('\0');
    }
    out.append(wide ? 2 : 1, '\0');
    return out;
  };
  // The header holds wLength and wValueLength, plus wType in the wide layout, giving 6 bytes or 4.
  std::string b(wide ? 6 : 4, '\0');
  size_t valueLength = value.size();
  // wType is 1 for a text value and 0 for a binary one.
  if (wide) put16(b, 4, text ? 1 : 0);
  b += str(key);
  pad(b);
  if (text) {
    b += str(value);
    valueLength = value.size() + 1;  // characters (32-bit) or bytes (16-bit), NUL included
  } else {
    b += value;
  }
  // Each child starts aligned, and the parent's length covers all of them.
  for (const auto& c : children) {
    pad(b);
    b += c;
  }
  // Lengths are patched in last, once the block is complete. For wide key "A" with text "B":
  // header 6, key 4, padded to 12, value 4, so wLength is 16 and wValueLength is 2.
  put16(b, 0, b.size());
  put16(b, 2, valueLength);
  return b;
}

// Builds a resource with two string tables. FileDescription and FileVersion appear in both, so the
// first must win. ProductName and LegalCopyright appear only in the second, so the parser has to
// go on past the first table. The narrow description holds a non-ASCII byte, so 16-bit text must
// be converted rather than widened.
std::string VersionResource(bool wide) {
  auto s = [wide](const char* k, const char* v) { return VersionBlock(wide, k, v, true); };
  std::string first = VersionBlock(wide, "040704E4", "", false,
                                   {s("CompanyName", "Firma"),
                                    s("FileDescription", wide ? "Erstes Programm" : "Schrift f\xfcr Tests"),
                                    s("FileVersion", "4.00.950")});
  std::string second = VersionBlock(wide, "040904B0", "", false,
                                    {s("FileDescription", "Second"), s("FileVersion", "9.9"),
                                     s("ProductName", "Produkt"), s("LegalCopyright", "(c) 1998")});
  // Both tables go under StringFileInfo, in order, so the first one is found first.
  std::string strings = VersionBlock(wide, "StringFileInfo", "", false, {first, second});
  // VarFileInfo comes before StringFileInfo, so the parser has to skip a sibling block to reach
  // the strings.
  std::string vars = VersionBlock(wide, "VarFileInfo", "", false,
                                  {VersionBlock(wide, "Translation", std::string("\x07\x04\xE4\x04", 4), false)});
  // 52 bytes is the size of VS_FIXEDFILEINFO, the binary value of the root block.
  std::string fixed(52, '\0');
  fixed[0] = '\xBD';  // VS_FIXEDFILEINFO signature, never read as text
  // The root holds the fixed info as its value, with the two info blocks as children.
  return VersionBlock(wide, "VS_VERSION_INFO", fixed, false, {vars, strings});
}

TEST_F(FsQuery, ParseVersionResourceTakesTheFirstOccurrenceOfEachKey) {
  VersionStrings v;
  const std::string wide = VersionResource(true);
  // Both layouts must be handled by the same call, with the data size given explicitly.
  ASSERT_TRUE(ParseVersionResource(wide.data(), wide.size(), v));
  EXPECT_EQ(v.description, L"Erstes Programm");
  EXPECT_EQ(v.version, L"4.00.950");
  EXPECT_EQ(v.product, L"Produkt");
  EXPECT_EQ(v.copyright, L"(c) 1998");

  const std::string narrow = VersionResource(false);
  // v is reused, so the narrow results must overwrite the wide ones.
  ASSERT_TRUE(ParseVersionResource(narrow.data(), narrow.size(), v));
  EXPECT_EQ(v.description, L"Schrift für Tests");
  EXPECT_EQ(v.version, L"4.00.950");
  EXPECT_EQ(v.product, L"Produkt");

  // Cut short or not a version resource at all.
  EXPECT_FALSE(ParseVersionResource(wide.data(), wide.size() / 2, v));
  // Starts like an executable but is no resource block.
  const std::string junk = "MZ\x90\x00 this is no resource";
  EXPECT_FALSE(ParseVersionResource(junk.data(), junk.size(), v));
  // A null pointer with zero length is rejected.
  EXPECT_FALSE(ParseVersionResource(nullptr, 0, v));
}

// ---- executables ---------------------------------------------------------------------

// A minimal old-style header: relocation offset at 24, new-header offset at 60.
std::string ExeFixture(unsigned relocations, unsigned newHeader, const char* signature) {
  // The buffer reaches 64 bytes past the new-header offset, so the signature always fits.
  std::string b(newHeader + 64, '\0');
  b[0] = 'M';
  b[1] = 'Z';
  // The relocation-table offset is stored as 16-bit little-endian at byte 24.
  b[24] = static_cast<char>(relocations & 0xFF);
  b[25] = static_cast<char>(relocations >> 8);
  // The new-header offset is stored as 32-bit little-endian at byte 60, so offsets beyond 64 KiB
  // can be tested.
  for (int i = 0; i < 4; ++i) b[60 + i] = static_cast<char>((newHeader >> (8 * i)) & 0xFF);
  // Two signature bytes go at the new-header offset.
  std::memcpy(&b[newHeader], signature, 2);
  return b;
}

TEST_F(FsQuery, ExecutableKindReadsTheHeaders) {
  // The table gives NE as Win16 and PE as Win32, even far into the file. A relocation offset below
  // 0x40 means DOS despite a PE signature. An LE signature, a header offset at or beyond the
  // file's end, and short or empty files also count as DOS.
  struct Case { const wchar_t* name; std::string bytes; int kind; } cases[] = {
      {L"win16.exe", ExeFixture(0x40, 0x80, "NE"), kExeWin16},
      {L"win32.exe", ExeFixture(0x40, 0x80, "PE"), kExeWin32},
      {L"far.exe", ExeFixture(0x40, 0x10400, "PE"), kExeWin32},  // new header beyond 64 KiB
      {L"dos.exe", ExeFixture(0x1C, 0x80, "PE"), kExeDos},      // relocations below 64
      {L"vxd.exe", ExeFixture(0x40, 0x80, "LE"), kExeDos},
      {L"pointsout.exe", ExeFixture(0x40, 0x80, "NE").substr(0, 0x80), kExeDos},
      {L"tiny.com", "\xEB\xFE", kExeDos},
      {L"empty.exe", "", kExeDos},
  };
  for (const auto& c : cases) {
    // Each case is tried both by path and through an open handle.
    const std::wstring p = Make(c.name, c.bytes);
    EXPECT_EQ(ExecutableKindOfFile(p), c.kind) << WideToUtf8(c.name);
    UniqueFile f(::CreateFileW(p.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                               nullptr));
    ASSERT_TRUE(f);
    LARGE_INTEGER to{}, pos{};
    // The handle starts at offset 17 before the query.
    to.QuadPart = 17;
    ::SetFilePointerEx(f.Get(), to, nullptr, FILE_BEGIN);
    EXPECT_EQ(ExecutableKind(f.Get()), c.kind);
    ::SetFilePointerEx(f.Get(), LARGE_INTEGER{}, &pos, FILE_CURRENT);
    // The handle is expected at offset 0 afterwards, whatever position it had before the query.
    EXPECT_EQ(pos.QuadPart, 0) << "position not put back for " << WideToUtf8(c.name);
  }
  EXPECT_EQ(ExecutableKindOfFile(SystemFile(L"notepad.exe")), kExeWin32);
  // A missing file counts as DOS rather than as an error.
  EXPECT_EQ(ExecutableKindOfFile(sb.Path(L"fehlt.exe")), kExeDos);
  // An invalid handle also gives DOS.
  EXPECT_EQ(ExecutableKind(INVALID_HANDLE_VALUE), kExeDos);
}

// ---- long and short names ----------------------------------------------------------------

std::wstring PlatformShortPath(const std::wstring& p) {
  wchar_t buf[MAX_PATH];
  // A failed call returns 0 and so yields an empty string.
  DWORD n = ::GetShortPathNameW(p.c_str(), buf, MAX_PATH);
  return std::wstring(buf, n);
}

TEST_F(FsQuery, LongAndShortPathWalksTheRealEntries) {
  const std::wstring file = Make(L"Ein langer Ordner\\Eine lange Datei.text");
  const std::wstring dir = sb.Path(L"Ein langer Ordner");
  const std::wstring shortFile = PlatformShortPath(file);
  const std::wstring shortDir = PlatformShortPath(dir);
  // 8.3 name creation can be turned off on a volume; without a distinct short name the comparisons
  // below prove nothing.
  ASSERT_NE(shortFile, file) << "the platform made no 8.3 name";

  std::wstring s;
  EXPECT_EQ(LongAndShortPath(file, s), file);
  EXPECT_EQ(s, shortFile);
  // Given in another case or in its short form, the path comes back as stored
  // (the drive is taken over as given).
  auto lowerAfterDrive = [](const std::wstring& p) { return p.substr(0, 2) + Lower(p.substr(2)); };
  EXPECT_EQ(LongAndShortPath(lowerAfterDrive(file), s), file);
  EXPECT_EQ(s, shortFile);
  EXPECT_EQ(LongAndShortPath(shortFile, s), file);
  EXPECT_EQ(s, shortFile);

  // From a missing middle directory on, the rest stays exactly as given.
  const std::wstring rest = L"\\fehlt\\Noch ein Ordner\\datei.txt";
  // The existing directory is resolved and the missing part and everything after it are appended
  // unchanged to both forms.
  EXPECT_EQ(LongAndShortPath(lowerAfterDrive(dir) + rest, s), dir + rest);
  EXPECT_EQ(s, shortDir + rest);

  // A trailing backslash is kept on the short form only.
  EXPECT_EQ(LongAndShortPath(dir + L"\\", s), dir);
  EXPECT_EQ(s, shortDir + L"\\");
  // When the last part is missing, the backslash stays on both forms.
  EXPECT_EQ(LongAndShortPath(dir + L"\\fehlt\\", s), dir + L"\\fehlt\\");
  EXPECT_EQ(s, shortDir + L"\\fehlt\\");

  // Wildcards are not resolved into whatever entry they match.
  EXPECT_EQ(LongAndShortPath(dir + L"\\Eine*.text", s), dir + L"\\Eine*.text");

  // A relative name that does not exist comes back unchanged in both forms.
  EXPECT_EQ(LongAndShortPath(L"nichtda", s), L"nichtda");
  EXPECT_EQ(s, L"nichtda");
  EXPECT_EQ(LongAndShortPath(L"", s), L"");
  EXPECT_EQ(s, L"");
  // A drive that does not exist leaves the path unchanged.
  EXPECT_EQ(LongAndShortPath(L"Q:\\fehlt\\x", s), L"Q:\\fehlt\\x");
}

TEST_F(FsQuery, GetSpecialFolderHasNoTrailingBackslash) {
  wchar_t buf[MAX_PATH];
  std::wstring windows(buf, ::GetWindowsDirectoryW(buf, MAX_PATH));
  EXPECT_TRUE(EqualsNoCase(GetSpecialFolder(0x24), windows));  // CSIDL_WINDOWS
  const std::wstring fonts = GetSpecialFolder(0x14);            // CSIDL_FONTS
  ASSERT_FALSE(fonts.empty());
  EXPECT_NE(fonts.back(), L'\\');
  // Expects an empty string for this id.
  EXPECT_EQ(GetSpecialFolder(0x7F), L"");
}

// ---- sizes -------------------------------------------------------------------------------

TEST_F(FsQuery, ClusterSizeAndAllocatedSizeOfRealFiles) {
  // The sandbox drive's cluster size is expected to match DriveCluster.
  const std::int64_t c = ClusterSize(sb.dir.Path());
  ASSERT_GT(c, 1);
  EXPECT_EQ(c, DriveCluster(sb.dir.Path()));
  // Only the drive part counts: a lowercase letter and a path that does not exist still give the
  // drive's size.
  EXPECT_EQ(ClusterSize(L"c:\\irgendwas"), c);
  // A non-letter drive, a UNC path or an empty string gives 0.
  EXPECT_EQ(ClusterSize(L"1:\\x"), 0);
  EXPECT_EQ(ClusterSize(L"\\\\server\\share\\x"), 0);
  EXPECT_EQ(ClusterSize(L""), 0);

  // With 4096-byte clusters: 1 -> 4096, 4096 -> 4096, 4097 -> 8192.
  struct Case { const wchar_t* name; std::int64_t length; std::int64_t clusters; } cases[] = {
      {L"one.bin", 1, 1}, {L"full.bin", c, 1}, {L"over.bin", c + 1, 2}, {L"empty.bin", 0, 0}};
  for (const auto& k : cases) {
    // Each file is written with exactly its length in bytes.
    const std::wstring p = Make(k.name, std::string(static_cast<size_t>(k.length), 'x'));
    std::int64_t size = 0;
    // The length is rounded up to whole clusters; 0 bytes take no cluster at all.
    EXPECT_EQ(AllocatedSize(p, size), k.clusters * c) << WideToUtf8(k.name);
    EXPECT_EQ(size, k.length) << "size 0 is replaced by the file's length";
    // The overload without a size reads the file's length itself.
    EXPECT_EQ(AllocatedSize(p), k.clusters * c);
    std::int64_t length = -1, allocated = -1;
    GetFileSizes(p, length, allocated);
    EXPECT_EQ(length, k.length);
    EXPECT_EQ(allocated, k.clusters * c);
  }
  // A size given is taken as it is (the file need not exist).
  std::int64_t given = 5LL * 1024 * 1024 * 1024 + 1;
  // A given size is used without touching the file. With c = 4096, 5368709121 bytes need 1310721
  // clusters, which is 5 GiB + 4096.
  EXPECT_EQ(AllocatedSize(sb.Path(L"fehlt.bin"), given), 5LL * 1024 * 1024 * 1024 + c);
  // No drive letter, no cluster size: the size stays unrounded.
  given = 100;
  // A path without a drive letter has no cluster size, so 100 stays 100 instead of being rounded.
  EXPECT_EQ(AllocatedSize(L"1abc", given), 100);
  given = 100;
  EXPECT_EQ(AllocatedSize(L"\\abc", given), 100);

  std::int64_t length = -1, allocated = -1;
  // A missing file sets both outputs to 0, replacing the -1 sentinels.
  GetFileSizes(sb.Path(L"fehlt.bin"), length, allocated);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(allocated, 0);
  // A directory entry itself counts as one cluster.
  EXPECT_EQ(DirectoryEntrySize(sb.dir.Path()), c);
}

TEST_F(FsQuery, SizesAbove4GiBAreNotCut) {
  const std::wstring p = sb.Path(L"gross.bin");
  // 4 GiB + 4097 needs more than 32 bits, so any cut to 32 bits would show up.
  const std::int64_t length = (4LL << 30) + 4097;  // sparse: nothing is written
  {
    UniqueFile f(::CreateFileW(p.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    ASSERT_TRUE(f);
    LARGE_INTEGER end;
    end.QuadPart = length;
    // Moving the pointer past the end and setting the end there makes the file this long without
    // writing data.
    ASSERT_TRUE(::SetFilePointerEx(f.Get(), end, nullptr, FILE_BEGIN));
    ASSERT_TRUE(::SetEndOfFile(f.Get()));
  }
  const std::int64_t c = ClusterSize(p);
  std::int64_t size = -1, allocated = -1;
  GetFileSizes(p, size, allocated);
  EXPECT_EQ(size, length);
  // With c = 4096: (4294971393 - 1) / 4096 + 1 = 1048578 clusters, which is 4 GiB + 8192 bytes.
  EXPECT_EQ(allocated, ((length - 1) / c + 1) * c);
  std::int64_t listed = 0;
  // FindEntries returns the name and passes the listed size back through its third parameter.
  EXPECT_EQ(FindEntries(p, kFilesOnly, listed), L"gross.bin");
  EXPECT_EQ(listed, length);
  EXPECT_EQ(FindEntries(L"", kFilesOnly), L"");
  // The directory's byte total holds the full 64-bit length.
  EXPECT_EQ(DirectoryUsage(sb.dir.Path()).bytes, length);
}

TEST_F(FsQuery, DiskFreeBytes) {
  std::int64_t free = -1;
  EXPECT_TRUE(TryDiskFreeBytes(sb.dir.Path(), free));
  EXPECT_GT(free, 0);
  // A bare drive letter is accepted.
  EXPECT_GT(DiskFreeBytes(L"c"), 0);
  // An invalid drive returns false and sets the output to 0.
  EXPECT_FALSE(TryDiskFreeBytes(L"1:\\", free));
  EXPECT_EQ(free, 0);
  EXPECT_EQ(DiskFreeBytes(L""), 0);
  // Checked only if no drive Q: exists on this machine.
  if (::GetDriveTypeW(L"Q:\\") == DRIVE_NO_ROOT_DIR) {
    EXPECT_EQ(DiskFreeBytes(L"Q:\\"), 0);
  }
}

// root: a.txt (1 byte); sub1: b.bin (c + 1 bytes), deep (empty); sub2: leer.txt (0 bytes);
// .punkt: c.txt (3 bytes) -- names beginning with "." are no subdirectories.
DirUsage ExpectedSmallTree(std::int64_t c) {
  // Files: 1 + 2 clusters; directories root, sub1, deep, sub2: one cluster each.
  return {3, 3, c + 2, 7 * c};
}

// The expected values skip .punkt and its file entirely, and count an empty file as no cluster but
// each directory as one.
TEST_F(FsQuery, DirectoryUsageCountsTheWholeTree) {
  const std::wstring root = MakeDir(L"baum");
  const std::int64_t c = ClusterSize(root);
  Make(L"baum\\a.txt", "1");
  Make(L"baum\\sub1\\b.bin", std::string(static_cast<size_t>(c + 1), 'b'));
  MakeDir(L"baum\\sub1\\deep");
  Make(L"baum\\sub2\\leer.txt", "");
  Make(L"baum\\.punkt\\c.txt", "ccc");
  const DirUsage want = ExpectedSmallTree(c);
  // The same totals must come with and without a trailing backslash.
  for (const std::wstring& dir : {root, root + L"\\"}) {
    DirUsage u = DirectoryUsage(dir);
    EXPECT_EQ(u.subdirectories, want.subdirectories);
    EXPECT_EQ(u.files, want.files);
    EXPECT_EQ(u.bytes, want.bytes);
    EXPECT_EQ(u.allocated, want.allocated);
  }
  // An empty path gives all zeros.
  const DirUsage none = DirectoryUsage(L"");
  EXPECT_EQ(none.files + none.bytes + none.allocated + none.subdirectories, 0);

  // Stop pressed while the first subdirectory is counted: the walk ends there.
  int calls = 0;
  // The hook runs on each DoEvents call during the walk; setting CancelRequested on the second
  // call stops it.
  sb.ui.onDoEvents = [&] {
    if (++calls == 2) g_run.CancelRequested = true;
  };
  DirUsage u = DirectoryUsage(root);
  // Exactly two calls show that the walk stops as soon as cancellation is seen.
  EXPECT_EQ(calls, 2);
  EXPECT_LT(u.files, want.files);
}

TEST_F(FsQuery, ShowDirectoryInfoTellsTheUsage) {
  const std::wstring root = MakeDir(L"info");
  const std::int64_t c = ClusterSize(root);
  if (c != 4096) GTEST_SKIP() << "the texts below are written for 4096-byte clusters";
  Make(L"info\\a.txt", std::string(1000, 'a'));
  Make(L"info\\unter\\b.bin", std::string(4097, 'b'));

  // The empty second argument and true third argument show both the progress window and the
  // message.
  DirUsage u = ShowDirectoryInfo(root, L"", true);
  EXPECT_EQ(u.subdirectories, 1);
  EXPECT_EQ(u.files, 2);
  EXPECT_EQ(u.bytes, 5097);
  // Files take 1 and 2 clusters, and the two directories, root and unter, take one each: 20480
  // bytes.
  EXPECT_EQ(u.allocated, 4096 + 8192 + 2 * 4096);
  // One Update at 0 percent names the directory, and a Close follows.
  ASSERT_EQ(sb.ui.progress.size(), 2u);
  EXPECT_EQ(sb.ui.progress[0].kind, L"Update");
  EXPECT_EQ(sb.ui.progress[0].text, L"Prüfe Verzeichnis\r\n" + root);
  EXPECT_EQ(sb.ui.progress[0].percent, 0);
  EXPECT_EQ(sb.ui.progress[1].kind, L"Close");
  // The busy state must be cleared again after the walk.
  EXPECT_FALSE(sb.ui.busy);

  ASSERT_EQ(sb.ui.shown.size(), 1u);
  EXPECT_EQ(sb.ui.shown[0].title, L"Verzeichnis-Info");
  EXPECT_EQ(sb.ui.shown[0].icon, MsgIcon::Information);
  const std::wstring& t = sb.ui.shown[0].text;
  // German number format: thousands separated by dots and a decimal comma. The loss (20480 - 5097)
  // / 20480 = 0.7511 is shown as 75,1 %.
  const std::wstring head = root + L"\r\n\r\n"
                            L"1  Unterverzeichnis\r\n"
                            L"2  Dateien\r\n"
                            L"5.097  Bytes\r\n"
                            L"belegt  20.480  Bytes auf " + root.substr(0, 3) +
                            L" (75,1 % Verlust)\r\n\r\n";
  ASSERT_EQ(t.substr(0, head.size()), head);
  // The free space changes while other programs write; only its form is fixed.
  const std::wstring last = t.substr(head.size());
  const std::wstring tail = L"  Bytes frei auf " + root.substr(0, 3);
  ASSERT_GT(last.size(), tail.size());
  EXPECT_EQ(last.substr(last.size() - tail.size()), tail);
  // Only digits and dots may come before the fixed tail, so the free-byte count is formatted like
  // the others.
  EXPECT_EQ(last.find_first_not_of(L"0123456789."), last.size() - tail.size());

  // More subdirectories, and without display nothing is shown.
  MakeDir(L"info\\zwei");
  sb.ui.shown.clear();
  sb.ui.progress.clear();
  // With false as the third argument, the count is still returned but no message or progress is
  // produced.
  EXPECT_EQ(ShowDirectoryInfo(root, root.substr(0, 3), false).subdirectories, 2);
  EXPECT_TRUE(sb.ui.shown.empty());
  EXPECT_TRUE(sb.ui.progress.empty());
  ShowDirectoryInfo(root, L"", true);
  ASSERT_EQ(sb.ui.shown.size(), 1u);
  // Two subdirectories switch the text to the plural form.
  EXPECT_NE(sb.ui.shown[0].text.find(L"\r\n2  Unterverzeichnisse\r\n"), std::wstring::npos);
}

TEST_F(FsQuery, ShowDirectoryInfoStoppedOrDriveNotReady) {
  const std::wstring root = MakeDir(L"info");
  Make(L"info\\a.txt");
  // Cancelling at the first DoEvents stops the walk before any result.
  sb.ui.onDoEvents = [] { g_run.CancelRequested = true; };
  ShowDirectoryInfo(root, L"", true);
  // A stopped walk shows no message, yet the progress window is still closed.
  EXPECT_TRUE(sb.ui.shown.empty());
  ASSERT_FALSE(sb.ui.progress.empty());
  EXPECT_EQ(sb.ui.progress.back().kind, L"Close");
  // The flag and hook are reset so the drive check below runs normally.
  g_run.CancelRequested = false;
  sb.ui.onDoEvents = nullptr;
  sb.ui.progress.clear();

  // The check below needs a drive letter that does not exist.
  ASSERT_EQ(::GetDriveTypeW(L"Q:\\"), static_cast<UINT>(DRIVE_NO_ROOT_DIR));
  DirUsage u = ShowDirectoryInfo(L"Q:\\Daten", L"", true);
  EXPECT_EQ(u.files + u.bytes + u.allocated + u.subdirectories, 0);
  ASSERT_EQ(sb.ui.shown.size(), 1u);
  EXPECT_EQ(sb.ui.shown[0].text, L"Laufwerk Q:\\ nicht bereit!");
  EXPECT_EQ(sb.ui.shown[0].title, L"Fehler");
  EXPECT_EQ(sb.ui.shown[0].icon, MsgIcon::Exclamation);
  // A drive that is not ready fails before any progress is shown.
  EXPECT_TRUE(sb.ui.progress.empty());
}

// ---- listing -----------------------------------------------------------------------------

class Listing : public FsQuery {
 protected:
  // Five files: a plain one, one with a leading blank, and hidden, system and read-only ones.
  // Three directories: one with a file-like name, one starting with a dot, and a hidden one.
  void SetUp() override {
    Make(L"l\\plain.txt", "12345");
    Make(L"l\\ leerzeichen.txt", "");
    SetAttributes(Make(L"l\\hidden.dll"), FILE_ATTRIBUTE_HIDDEN);
    SetAttributes(Make(L"l\\system.drv"), FILE_ATTRIBUTE_SYSTEM);
    SetAttributes(Make(L"l\\ro.DLL"), FILE_ATTRIBUTE_READONLY);
    MakeDir(L"l\\unter.dll");
    MakeDir(L"l\\.punkt");
    SetAttributes(MakeDir(L"l\\versteckt"), FILE_ATTRIBUTE_HIDDEN);
  }
  // An empty argument gives the listing directory itself; otherwise the argument is joined below
  // it.
  std::wstring L(std::wstring_view rel = L"") {
    return rel.empty() ? sb.Path(L"l") : sb.Path(L"l\\" + std::wstring(rel));
  }
};

TEST_F(Listing, FindEntriesWithMask39ListsFilesOnly) {
  std::vector<std::wstring> names;
  std::int64_t size = -1;
  // A non-empty pattern starts the shared listing and an empty one continues it; size receives
  // each entry's length.
  for (std::wstring n = FindEntries(L(L"*"), kFilesOnly, size); !n.empty();
       n = FindEntries(L"", 0, size)) {
    names.push_back(n);
    if (n == L"plain.txt") {
      EXPECT_EQ(size, 5);
    }
  }
  // Names come exactly as stored: the one with a leading blank keeps it.
  EXPECT_EQ(Sorted(names), (std::vector<std::wstring>{L" leerzeichen.txt", L"hidden.dll",
                                                       L"plain.txt", L"ro.DLL", L"system.drv"}));
  // Once the listing has ended, further empty-pattern calls keep returning empty.
  EXPECT_EQ(FindEntries(L"", kFilesOnly), L"") << "an ended listing stays ended";

  // Hidden files are left out when the mask does not hold the hidden bit.
  names.clear();
  // Read-only and archive bits alone let neither hidden.dll nor the directory unter.dll through.
  for (std::wstring n = FindEntries(L(L"*.dll"), kAttrReadOnly | kAttrArchive); !n.empty();
       n = FindEntries(L"", 0))
    names.push_back(n);
  EXPECT_EQ(names, std::vector<std::wstring>{L"ro.DLL"});

  // With the directory bit, directories (and "." "..") come too.
  names.clear();
  // Adding the directory bit lists directories too, including hidden ones and the "." and ".."
  // entries.
  for (std::wstring n = FindEntries(L(L"*"), kFilesOnly | kAttrDirectory); !n.empty();
       n = FindEntries(L"", 0))
    names.push_back(n);
  for (const wchar_t* d : {L".", L"..", L"unter.dll", L".punkt", L"versteckt"})
    EXPECT_NE(std::find(names.begin(), names.end(), d), names.end()) << WideToUtf8(d);

  // A pattern with no match gives an empty string at once.
  EXPECT_EQ(FindEntries(L(L"*.fehlt"), kFilesOnly), L"");
  EXPECT_EQ(FindEntries(L"", kFilesOnly), L"");
}

TEST_F(Listing, NewPatternRestartsAndListersNest) {
  EXPECT_FALSE(FindEntries(L(L"*"), kFilesOnly).empty());
  // A new pattern closes the open listing and starts over.
  EXPECT_EQ(FindEntries(L(L"plain.*"), kFilesOnly), L"plain.txt");
  EXPECT_EQ(FindEntries(L"", kFilesOnly), L"");

  // Own listers inside the shared listing, and inside each other, disturb nothing.
  std::vector<std::wstring> outer, inner;
  // Each turn of this shared listing opens its own listers and a ListFilesByExtension call, none
  // of which may change the shared listing's sequence.
  for (std::wstring n = FindEntries(L(L"*"), kFilesOnly); !n.empty(); n = FindEntries(L"", 0)) {
    outer.push_back(n);
    EntryLister a(L(L"*.dll"), kFilesOnly);
    FoundEntry e;
    while (a.Next(e)) {
      EntryLister b(L(L"*.txt"), kFilesOnly);
      FoundEntry f;
      while (b.Next(f)) inner.push_back(e.name + L"/" + f.name);
    }
    std::vector<std::wstring> list;
    ListFilesByExtension(L(), list, 0, {L"drv"});
  }
  // All five files were still seen by the outer listing.
  EXPECT_EQ(outer.size(), 5u);
  // Per outer file, the two .dll files times the two .txt files make 4 pairs, so 20 in all.
  EXPECT_EQ(inner.size(), 5u * 2 * 2);

  EntryLister moved(L(L"*"), kFilesOnly);
  // After the move only the target lists; the moved-from lister yields nothing.
  EntryLister other = std::move(moved);
  FoundEntry e;
  int n = 0;
  while (other.Next(e)) ++n;
  EXPECT_EQ(n, 5);
  EXPECT_FALSE(moved.Next(e));
}

TEST_F(Listing, ListFilesByExtension) {
  std::vector<std::wstring> list{L"früher"};
  // Entries are added after what the list already holds, and the return value is the index of the
  // last one: 5 entries give 4.
  EXPECT_EQ(ListFilesByExtension(L(), list, 0, {L"txt", L"dll", L"fehlt"}), 4);
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(list[0], L"früher");
  EXPECT_EQ(Sorted({list[1], list[2]}),
            (std::vector<std::wstring>{L" leerzeichen.txt", L"plain.txt"}));
  // Without kKeepCase names come back lowercased, so "ro.DLL" becomes "ro.dll"; extensions match
  // without regard to case.
  EXPECT_EQ(Sorted({list[3], list[4]}), (std::vector<std::wstring>{L"hidden.dll", L"ro.dll"}));

  list.clear();
  // With kKeepCase the stored case stays, and two entries give index 1.
  EXPECT_EQ(ListFilesByExtension(L() + L"\\", list, kKeepCase, {L"DLL"}), 1);
  EXPECT_EQ(Sorted(list), (std::vector<std::wstring>{L"hidden.dll", L"ro.DLL"}));

  list.clear();
  EXPECT_EQ(ListFilesByExtension(L(), list, kKeepCase, {L"*"}), 4);
  list.clear();
  // A directory without files gives -1 and adds nothing.
  EXPECT_EQ(ListFilesByExtension(L(L"unter.dll"), list, 0, {L"*"}), -1);
  EXPECT_TRUE(list.empty());
}

TEST_F(Listing, ListSubdirectoriesModes) {
  MakeDir(L"l\\Ausgeschlossen");
  const auto saved = g_excludedDirs;
  // The empty entry must exclude nothing; only the second entry excludes Ausgeschlossen.
  g_excludedDirs = {L"", L"\\AUSGESCHLOSSEN\\"};

  std::vector<std::wstring> list{L"alt"};
  // The list is replaced, not appended to: "alt" is gone. Dot-named directories are left out, and
  // the hidden one is kept.
  EXPECT_EQ(ListSubdirectories(L(), list, kAllSubdirs), 2);
  EXPECT_EQ(Sorted(list),
            (std::vector<std::wstring>{L"Ausgeschlossen", L"unter.dll", L"versteckt"}));

  // This mode drops the excluded directory, and a trailing backslash on the path makes no
  // difference.
  EXPECT_EQ(ListSubdirectories(L() + L"\\", list, kSubdirsNotExcluded), 1);
  EXPECT_EQ(Sorted(list), (std::vector<std::wstring>{L"unter.dll", L"versteckt"}));

  // Only one directory is returned, with index 0; which one depends on listing order, so only its
  // existence is checked.
  EXPECT_EQ(ListSubdirectories(L(), list, kFirstSubdirOnly), 0);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_TRUE(DirExists(L(list[0])));

  // No subdirectories, or a missing directory, give -1 and an empty list.
  EXPECT_EQ(ListSubdirectories(L(L"unter.dll"), list, kAllSubdirs), -1);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(ListSubdirectories(L(L"fehlt"), list, kFirstSubdirOnly), -1);
  EXPECT_TRUE(list.empty());
  g_excludedDirs = saved;
}

// One listing gives what the pattern listings and the subdirectory listing
// give, in the same grouping.
TEST_F(Listing, ListFolderAgreesWithTheSeparateListings) {
  // Names around the "lnk" extension: a case change, a longer extension, a bare name, a double
  // extension and a directory.
  Make(L"l\\b.LNK");
  Make(L"l\\c.pif");
  Make(L"l\\d.lnkx");
  Make(L"l\\lnk");
  Make(L"l\\e.txt.lnk");
  MakeDir(L"l\\ordner.lnk");
  MakeDir(L"l\\Ausgeschlossen");
  const auto saved = g_excludedDirs;
  g_excludedDirs = {L"\\AUSGESCHLOSSEN\\"};
  const std::vector<std::vector<std::wstring>> extensionLists = {
      {L"lnk", L"pif"}, {L"DLL", L"txt"}, {L"*"}, {L"*", L"lnk"}, {L"fehlt"}};
  for (const auto& extensions : extensionLists) {
    for (int flags : {0, kKeepCase}) {
      for (int mode : {kAllSubdirs, kSubdirsNotExcluded}) {
        std::vector<std::wstring> files{L"davor"}, subdirs{L"alt"}, expectedFiles{L"davor"},
            expectedSubdirs;
        // ListFolder must match ListFilesByExtension for the files and ListSubdirectories for the
        // subdirectories in every mix of extensions, flags and modes.
        ListFolder(L(), files, flags, extensions, &subdirs, mode);
        ListFilesByExtension(L(), expectedFiles, flags, extensions);
        ListSubdirectories(L(), expectedSubdirs, mode);
        // Each extension's group in turn; the listing's order within a group.
        size_t at = 1;
        for (const std::wstring& ext : extensions) {
          std::vector<std::wstring> one;
          ListFilesByExtension(L(), one, flags, {ext});
          // Each extension's group must fit within what was listed before it is compared.
          ASSERT_LE(at + one.size(), files.size()) << WideToUtf8(ext);
          EXPECT_EQ(Sorted({files.begin() + at, files.begin() + at + one.size()}), Sorted(one))
              << WideToUtf8(ext);
          at += one.size();
        }
        EXPECT_EQ(files.size(), expectedFiles.size());
        EXPECT_EQ(files[0], L"davor");
        EXPECT_EQ(Sorted(subdirs), Sorted(expectedSubdirs));
      }
    }
  }
  std::vector<std::wstring> files;
  // A null subdirectory list is allowed when only files are wanted.
  ListFolder(L(), files, 0, {L"lnk"}, nullptr, kAllSubdirs);
  std::vector<std::wstring> lnk;
  ListFilesByExtension(L(), lnk, 0, {L"lnk"});
  EXPECT_EQ(Sorted(files), Sorted(lnk));
  // A double extension matches on its last part.
  EXPECT_NE(std::find(files.begin(), files.end(), L"e.txt.lnk"), files.end());
  g_excludedDirs = saved;
}

TEST(IsNotExcludedPath, MatchesAnywhereIgnoringCase) {
  const auto saved = g_excludedDirs;
  // The empty entry is ignored, and the others are found anywhere in the path.
  g_excludedDirs = {L"C:\\Windows\\Temp\\", L"", L"\\Cache\\"};
  struct Case { const wchar_t* path; bool notExcluded; } cases[] = {
      {L"c:\\windows\\temp", false},  // the backslash is added first
      {L"C:\\WINDOWS\\TEMP\\x\\y", false},
      {L"D:\\Netscape\\cache", false},
      {L"D:\\Netscape\\Cache2", true},
      {L"C:\\Windows", true},
      {L"C:\\Programme", true},
  };
  // "cache" matches "\\Cache\\" once a backslash is appended, while "Cache2" does not.
  for (const auto& c : cases) EXPECT_EQ(IsNotExcludedPath(c.path), c.notExcluded) << WideToUtf8(c.path);
  g_excludedDirs.clear();
  // An empty exclusion list excludes nothing.
  EXPECT_TRUE(IsNotExcludedPath(L"C:\\Windows\\Temp"));
  g_excludedDirs = saved;
}

// ---- system components ---------------------------------------------------------------------

TEST_F(FsQuery, SystemComponentList) {
  Make(L"WINDOWS\\Foo.DLL");
  Make(L"WINDOWS\\bar.ocx");
  Make(L"WINDOWS\\nix.txt");
  Make(L"WINDOWS\\Skip.dll");
  Make(L"WINDOWS\\SYSTEM\\Sys32.dll");
  Make(L"WINDOWS\\SYSTEM\\alt.vbx");
  Make(L"WINDOWS\\SYSTEM\\weg.drv");
  Make(L"WINDOWS\\SYSTEM\\treiber.drv");
  MakeDir(L"WINDOWS\\SYSTEM\\ordner.dll");
  // Exclusions match by base name ("skip") or by full name ("weg.drv").
  g_sys.ExcludedSystemFiles = {L"skip", L"weg.drv"};
  // The previous content "Walt" must be replaced, not kept.
  g_systemComponents = {L"Walt"};

  BuildSystemComponentList();
  // Entries are "W" for the Windows directory or "S" for the system directory, plus the lowercased
  // name. ".dll" is dropped while other extensions stay. Other file types, excluded names and
  // directories are skipped.
  EXPECT_EQ(g_systemComponents, (std::vector<std::wstring>{L"Wfoo", L"Wbar.ocx", L"Ssys32",
                                                           L"Salt.vbx", L"Streiber.drv"}));

  EXPECT_EQ(SystemComponentPath(L"Wfoo"), g_sys.WindowsDir + L"\\foo.dll");
  // "I" also resolves to the Windows directory; a bare name gets ".dll" back, lowercased.
  EXPECT_EQ(SystemComponentPath(L"Ifoo"), g_sys.WindowsDir + L"\\foo.dll");
  EXPECT_EQ(SystemComponentPath(L"SSys32"), g_sys.SystemDir + L"\\sys32.dll");
  EXPECT_EQ(SystemComponentPath(L"Salt.vbx"), g_sys.SystemDir + L"\\alt.vbx");
  // An unknown prefix gives no directory, only the backslash and file name.
  EXPECT_EQ(SystemComponentPath(L"Xfoo"), L"\\foo.dll");

  // The part before the first dot is compared without regard to case, so "skip.dll.bak" is
  // excluded but "skipper.dll" is not.
  struct Case { const wchar_t* name; bool excluded; } cases[] = {
      {L"skip", true}, {L"SKIP.DLL", true}, {L"skip.dll.bak", true}, {L"weg.drv", true},
      {L"skipper.dll", false}, {L"foo.dll", false}, {L"", false}};
  for (const auto& c : cases) EXPECT_EQ(IsExcludedSystemFile(c.name), c.excluded) << WideToUtf8(c.name);
}

}  // namespace
}  // namespace vx
