#pragma once
// Result files (".VXR"): the global result list saved to and loaded from the
// program directory. The installation monitor keeps what an installation added
// this way; uninstalling it later means loading that file and executing it. The
// byte layout is in resultformat.h.
#include <string>
#include <string_view>

namespace vx {

// "<ProgramDir>\<base>.VXR"; while that exists "<base>_1.VXR", "<base>_2.VXR", ...
// up to "<base>_999.VXR", which is used even if it exists.
std::wstring UniqueName(std::wstring_view base);

// Saves the whole list. The base name is "Ergebnis" for an empty name, otherwise
// the name's file part (any directory is dropped) without a trailing ".VXR"
// (ignoring case); UniqueName gives the file. A list the format cannot hold (too
// many entries, a text too long or with a character Windows-1252 lacks) is
// refused with a message and nothing is written. The file is written completely
// under a temporary name before it takes its place, so a failed write leaves no
// half file. Write errors are not shown: false goes to the caller. savedPath
// receives the file's path on success.
bool SaveResult(std::wstring_view name, std::wstring* savedPath = nullptr);

// Replaces the list with the file's entries (every one shown) and appends one
// more entry for the file itself (kind 1, "Überwachungsdatei", green, marked), so
// that executing the loaded result also deletes the file.
//  - An empty name, or none that exists as given: "Ungültiger Ergebnisdateiname"
//    (title "Fehler!"); the list is unchanged.
//  - The file read is "<ProgramDir>\<file part of name>" with ".VXR" appended
//    unless it ends so; the directory part of name serves only the check above.
//  - That file missing, unreadable, not starting with "SR", or damaged anywhere
//    (truncated, impossible counts or lengths): "Ungültige Ergebnisdatei:" and
//    the path (title "Fehlerhafte Datei!"); the list is left empty. A damaged
//    file is never half loaded: empty records could name the wrong things.
// True when the file was loaded.
bool LoadResult(std::wstring_view name);

}  // namespace vx
