#pragma once
// An archive with exactly the given entry names, written straight through the
// format code, which (unlike the extraction) does not judge names: for tests
// of what the extraction refuses. Header-only, so that only the tests that
// link the zip code pull it in. A name ending in "/" is a folder entry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/sandbox.h"
#include "varnix/log/zipformat.h"

namespace vx::test {

inline void WriteArchiveWithNames(const std::wstring& path, const std::vector<std::wstring>& names,
                                  const char* content = "alt") {
  MemoryZipSink sink;
  ZipWriter w(sink, 5);
  for (const auto& n : names) {
    ZipEntryInfo info;
    info.name = n;
    info.dosDate = 0x21;
    MemoryZipSource src(content);
    ASSERT_TRUE((n.back() == L'/' ? w.AddDirectory(info) : w.AddFile(info, src)).Ok());
  }
  ASSERT_TRUE(w.Finish().Ok());
  WriteFileBytes(path, sink.bytes);
}

}  // namespace vx::test
