// The codecs and the small text readers: Windows-1252, CP437 and UTF-8, the
// command line, EXCLUDES.LST, the path-name checks and lenient integers.
// Encoding what was decoded gives the bytes back where the codec is exact.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/pathname.h"
#include "common/text.h"
#include "common/win1252.h"
#include "varnix/log/zipformat.h"
#include "varnix/shell/cmdline.h"
#include "varnix/shell/excludes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::wstring cp1252 = vx::DecodeCp1252(bytes);
  const auto back = vx::EncodeCp1252(cp1252);
  if (!back || *back != bytes) __builtin_trap();  // every byte has a character
  vx::DecodeCp437(bytes);
  if (auto utf8 = vx::DecodeUtf8(bytes))
    if (vx::EncodeUtf8(*utf8) != bytes) __builtin_trap();
  vx::WideToUtf8(vx::Utf8ToWide(bytes));

  vx::ParseCmdLine(cp1252);
  vx::ParseExclusionList(cp1252, L"Win95");
  vx::CheckPathName(cp1252);
  vx::WithoutLongPathPrefix(cp1252);
  vx::IsSameOrBelow(cp1252, L"C:\\Programme");
  vx::LeadingInteger(cp1252);
  vx::Trim(cp1252);
  vx::TrimWhite(cp1252);
  vx::Upper(cp1252);
  vx::FindNoCase(cp1252, L"ü");
  return 0;
}
