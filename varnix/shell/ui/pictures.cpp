/*
 * Loads icon and bitmap resources from the running executable; a missing one gives nullptr.
 */
#include "varnix/shell/ui/pictures.h"

#include "common/text.h"

namespace vx {

// Size serves as both width and height.
HICON LoadPictureIcon(const std::wstring& name, int size) {
  // Resource names are stored in upper case.
  return static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), Upper(name).c_str(),
                                         IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
}

HBITMAP LoadPictureBitmap(int id) {
  // Zero width and height keep the bitmap's own size.
  return static_cast<HBITMAP>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id),
                                           IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
}

}  // namespace vx
