// The Windows half of the interoperability check with other archivers
// (tests/interop/zip_interop.sh). It runs only when that script starts it:
//   VX_ZIP_INTEROP       a shared folder (Windows path) holding the folders src and in
//   VX_ZIP_INTEROP_STEP  "write": pack src into ours_*.zip for the Linux tools;
//                        "extract": unpack every in\*.zip into the folder out\<name>
// Each operation appends "<name> <result code>" to results.txt; the script judges.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <iostream>

#include "common/text.h"
#include "tests/support/sandbox.h"
#include "varnix/log/zipfiles.h"

namespace vx {
namespace {

TEST(ZipInterop, Step) {
  const std::wstring root = test::ChildEnv(L"VX_ZIP_INTEROP");
  const std::wstring step = test::ChildEnv(L"VX_ZIP_INTEROP_STEP");
  if (root.empty()) GTEST_SKIP() << "only run by tests/interop/zip_interop.sh";
  test::FakeUi ui;
  std::ofstream results(WideToUtf8(root + L"\\results.txt"), std::ios::app | std::ios::binary);
  auto report = [&](const std::wstring& name, const ZipResult& r) {
    results << WideToUtf8(name) << ' ' << r.Code() << '\n';
    if (!r.Ok()) std::cout << WideToUtf8(name) << ": " << WideToUtf8(r.message) << "\n";
  };

  if (step == L"write") {
    const std::wstring src = root + L"\\src";
    report(L"ours_tree", ZipAdd(root + L"\\ours_tree.zip", src + L"\\*.*", true, 5));
    report(L"ours_dir", ZipAdd(root + L"\\ours_dir.zip", src, true, 9));
    report(L"ours_single", ZipAdd(root + L"\\ours_single.zip", src + L"\\text.txt", false, 5));
    report(L"ours_list", ZipAdd(root + L"\\ours_list.zip",
                                L"\"" + src + L"\\zufall.bin\" \"" + src + L"\\Unter\\Tiefer\\datei.txt\"",
                                false, 5));
    report(L"ours_stored", ZipAdd(root + L"\\ours_stored.zip", src + L"\\*.*", true, 0));
  } else if (step == L"extract") {
    WIN32_FIND_DATAW fd;
    HANDLE h = ::FindFirstFileW((root + L"\\in\\*.zip").c_str(), &fd);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    do {
      std::wstring name = fd.cFileName;
      std::wstring stem = name.substr(0, name.size() - 4);
      report(stem, UnzipTo(root + L"\\in\\" + name, root + L"\\out\\" + stem, L"*.*", true));
    } while (::FindNextFileW(h, &fd));
    ::FindClose(h);
  } else {
    FAIL() << "unknown VX_ZIP_INTEROP_STEP";
  }
}

}  // namespace
}  // namespace vx
