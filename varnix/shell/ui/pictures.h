#pragma once
// The program's pictures, all resources of Varnix.exe (drawn by
// tools/make-pictures.py):
//   ICON "I2000" ... "I5021"  function buttons: "I" + caption id is the normal
//                             picture, "I" + (id + 1) the touched one; also
//                             "I2030A", "I2031A", "I5010A", "I5011A"
//   ICON "CLOSED", "OPEN", "LEAF"  tree pictures (closed/open group, record)
//   ICON "BESEN"              the broom picture of the main window's pages
//   BITMAP IDB_BUTTONBACK     background tile of the picture buttons
//   BITMAP IDB_WASSERZEICHEN  the watermark tile (PaintWatermark)
// A missing picture gives nullptr; callers then go on without it.
#include <windows.h>

#include <string>

#define IDB_WASSERZEICHEN 150
#define IDB_BUTTONBACK 151

namespace vx {

// An icon resource by name at the given size (pixels); the caller destroys it.
HICON LoadPictureIcon(const std::wstring& name, int size);
// A bitmap resource by id; the caller deletes it.
HBITMAP LoadPictureBitmap(int id);

}  // namespace vx
