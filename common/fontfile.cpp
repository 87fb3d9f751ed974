#include "common/filebytes.h"
#include "common/truetype.h"

namespace vx {

// The tables a name needs sit in the first megabytes of any real font; a huge
// file that merely carries the extension is not read whole.
constexpr size_t kFontReadLimit = 32u << 20;

std::wstring ReadFontName(std::wstring_view fontFile, int nameId, int languageId) {
  const auto bytes = ReadBytes(std::wstring(fontFile), kFontReadLimit);
  return bytes ? FontNameFromBytes(*bytes, nameId, languageId) : std::wstring();
}

FontFullAndFamily ReadFontFullAndFamily(std::wstring_view fontFile, int languageId) {
  const auto bytes = ReadBytes(std::wstring(fontFile), kFontReadLimit);
  if (!bytes) return {};
  return {FontNameFromBytes(*bytes, kFontNameFull, languageId),
          FontNameFromBytes(*bytes, kFontNameFamily, languageId)};
}

}  // namespace vx
