// Native (Linux) driver of the portable import reader for imports_interop.sh:
//   imports_dump FILE...        one line per file: path TAB status TAB names
//   imports_dump --make-ne DIR  writes the generated NE files of the check
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "tests/support/exegen.h"
#include "varnix/apps/imports.h"

namespace {

// Maps each status to the short word the script compares in the second column.
const char* StatusName(vx::ImportStatus s) {
  switch (s) {
    case vx::ImportStatus::Read: return "read";
    case vx::ImportStatus::NotExecutable: return "none";
    case vx::ImportStatus::Damaged: return "damaged";
    case vx::ImportStatus::Unreadable: return "unreadable";
  }
  // Reached only for a value that none of the four cases names.
  return "?";
}

// Keeps each character below 128 and writes '?' for any other, so "Ü" prints as "?".
std::string Narrow(const std::wstring& w) {
  std::string s;
  for (wchar_t c : w) s.push_back(c < 128 ? static_cast<char>(c) : '?');
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  // Only exactly two arguments with "--make-ne" first take this branch; "--make-ne" alone is read
  // as a file path below.
  if (argc == 3 && std::string(argv[1]) == "--make-ne") {
    using vx::test::NeSpec;
    // Each entry is a file name and its NeSpec: module name, module-reference table, then one
    // module-list resource per inner list.
    const std::pair<const char*, NeSpec> files[] = {
        {"plain.exe", {"PLAIN", {"KERNEL", "USER", "GDI"}, {}}},
        {"none.exe", {"NONE", {}, {}}},
        {"vbx.exe", {"VBAPP", {"KERNEL", "VBRUN300"}, {{"main.frm", "module1.bas", "THREED.VBX"}}}},
        {"twolists.dll", {"TWO", {"KERNEL"}, {{"GRID.VBX"}, {"CMDIALOG.VBX", "x.frm", "MSOLE2.VBX"}}}},
        {"many.exe", {"MANY", {"KERNEL", "USER", "GDI", "SHELL", "COMMDLG", "MMSYSTEM", "TOOLHELP",
                               "VER", "LZEXPAND", "WIN87EM", "KEYBOARD", "SOUND", "DDEML"}, {}}},
    };
    // Each file goes into DIR under its name; the exit code is 0 whether or not the writes
    // succeed.
    for (const auto& [name, spec] : files) {
      std::ofstream(std::string(argv[2]) + "/" + name, std::ios::binary) << vx::test::MakeNe(spec);
    }
    return 0;
  }
  for (int i = 1; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const vx::ImportList list = vx::ParseImports(bytes);
    std::cout << argv[i] << '\t' << StatusName(list.status) << '\t';
    // Names are joined by single spaces, so an empty list leaves the line ending in the tab.
    for (size_t k = 0; k < list.names.size(); ++k) std::cout << (k ? " " : "") << Narrow(list.names[k]);
    std::cout << '\n';
  }
  return 0;
}
