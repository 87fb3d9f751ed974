#pragma once
// Font cleanup: the fonts the system's font registration does not name.
//
// The registration lists (value name, file) pairs; the file is a bare name
// (meaning the fonts folder) or a full path. A font file counts as registered
// when a registered file text, compared whole and ignoring case, is its name or
// its full path: a registration of C:\Elsewhere\x.ttf does not cover
// FONTS\x.ttf, one of C:\WINDOWS\FONTS\x.ttf does, and a bare registration of
// x.ttf covers an x.ttf in the Windows or system directory as well.
#include <string>
#include <vector>

namespace vx {

// The font phase of "System aufräumen" (progress text "Prüfe unbenötigte
// Schriften..."): for the fonts, Windows and system directories in this order,
// the normal (not hidden, not system) files "*.TTF" and then "*.FON" that no
// registration names become result entries: a ".TTF" a font entry (kind 10,
// coloured by AddEntry), a ".FON" a file entry (yellow).
void CheckUnusedFonts();

}  // namespace vx
