/*
 * Builds the tree text shown for a saved result and turns such a text, or a "::" choice, back into
 * the name of its .VXR file.
 */
#include "varnix/apps/selection.h"

#include "common/text.h"
#include "varnix/shell/paths.h"

namespace vx {

std::wstring SavedResultNodeText(const std::wstring& fileName, int year, int month, int day) {
  return StripExtension(fileName) + L"   (" + std::to_wstring(day) + L"." + std::to_wstring(month) +
         L"." + std::to_wstring(year) + L")";
}

std::wstring SavedResultFile(const std::wstring& choice) {
  std::wstring rest = choice.starts_with(L"::") ? choice.substr(2) : choice;
  // The last " (" is used, so a name holding one survives: "::Tool (2)   (d.m.yyyy)" keeps "Tool
  // (2)  ", which is trimmed to "Tool (2).VXR".
  const size_t cut = rest.rfind(L" (");
  if (cut != std::wstring::npos) rest.resize(cut);
  return Trim(rest) + L".VXR";
}

}  // namespace vx
