#pragma once
// The program's pictures, all resources of Varnix.exe (drawn by
// tools/make-pictures.py, which also writes pictures.rc):
//   ICON "I2000" ... "I5021"  function buttons: "I" + caption id is the normal
//                             picture, "I" + (id + 1) the touched one; also
//                             "I2030A", "I2031A", "I5010A", "I5011A"
//   ICON "CLOSED", "OPEN", "LEAF"  tree pictures (closed/open group, record)
//   ICON "BESEN"              the broom picture of the main window's pages
//   BITMAP IDB_BUTTONBACK     background of the picture buttons: 512 x 64, wide
//                             and high enough for a whole button, and periodic
//                             in 8 pixels both ways, so it also tiles
//   BITMAP IDB_WASSERZEICHEN  the watermark tile (PaintWatermark), 140 x 140, on
//                             the button-face grey 192/192/192
// Icons hold 32 x 32 and 16 x 16 images (BESEN 48 x 48 and 32 x 32) of 32 bits
// with alpha and an AND mask for systems that ignore alpha. Their images are
// RT_ICON resources 20001 and up (pictures.rc gives the parts of each icon);
// ICON statements in other .rc files number theirs from 1, far below.
// A missing picture gives nullptr; callers then go on without it.
#include <windows.h>

#define IDB_WASSERZEICHEN 150
#define IDB_BUTTONBACK 151

#ifndef RC_INVOKED
#include <string>

namespace vx {

// An icon resource by name at the given size (pixels); the caller destroys it.
HICON LoadPictureIcon(const std::wstring& name, int size);
// A bitmap resource by id; the caller deletes it.
HBITMAP LoadPictureBitmap(int id);

}  // namespace vx
#endif
