/*
 * Moves an application directory to a destination supplied by an installed asker, then rewrites
 * the marked references so they point to the new place. MoveApplication canonicalises both places,
 * asks for confirmation, writes an action record and moves the directory by copying, checking,
 * recording and then deleting the source. Only after that does it pass each marked and shown
 * result entry to a rewriter chosen by its kind. Each rewriter builds the new value with
 * Move::Replace, skips any value that would not change, and checks that its record can be written
 * before changing anything; it writes the record only after the change has succeeded. The three
 * destination functions hold the rules of the destination window.
 */
#include "varnix/apps/moveapp.h"

#include <windows.h>

#include <vector>

#include "common/pathname.h"
#include "common/profile.h"
#include "common/text.h"
#include "varnix/apps/shelllink.h"
#include "varnix/log/actionlog.h"
#include "varnix/log/deleteops.h"
#include "varnix/log/moverecords.h"
#include "varnix/log/pathguard.h"
#include "varnix/log/regsave.h"
#include "varnix/result/resultlist.h"
#include "varnix/shell/fsquery.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/paths.h"
#include "varnix/shell/reghelpers.h"
#include "varnix/shell/ui.h"

namespace vx {
namespace {

// While no asker is installed, MoveApplication returns without doing anything.
MoveDestinationAsker g_asker = nullptr;

constexpr wchar_t kMoveError[] = L"Verschieben";

// One move: the old and the new directory and what a reference becomes.
struct Move {
  std::wstring from;  // TargetPath, without trailing "\"
  std::wstring to;    // D

  // Replaces every occurrence of from, ignoring case; with from "C:\Programme\Tool" and to
  // "D:\Tool", "C:\PROGRAMME\TOOL\x.exe" becomes "D:\Tool\x.exe".
  std::wstring Replace(std::wstring_view text) const { return ReplaceNoCase(text, from, to); }
  // A file that lay in the old directory or below it has moved with it.
  std::wstring Relocated(const std::wstring& dir, const std::wstring& name) const {
    std::wstring d = dir;
    RemoveBackslash(d);
    // The remainder keeps its leading "\": with from "C:\A" and to "D:\A", the folder "C:\A\Daten"
    // becomes "D:\A\Daten".
    if (IsSameOrBelow(d, from)) d = to + d.substr(from.size());
    return JoinPath(d, name);
  }
};

// A reference is rewritten only when its record can be written: a move that
// could not be undone is not made. The ER line tells what stayed.
bool Record(std::initializer_list<LogField> fields, const std::wstring& what) {
  // Writability is checked before the change; the record itself is written only after the change
  // has succeeded.
  if (CanWriteLog(kReferenceCode, fields)) return true;
  WriteErrorRecord(kMoveError, what + L" wurde nicht korrigiert (Protokolleintrag nicht möglich)");
  return false;
}

void RewriteShortcut(const Move& m, const ResultEntry& e) {
  // e.Path holds the folder in profile-relative form; if the shortcut lay inside the moved
  // directory, it is looked for at its new place.
  std::wstring dir = ExpandLinkPath(e.Path);
  LinkRecord link;
  link.linkFile = m.Relocated(dir, e.Name);
  if (!FileExists(link.linkFile)) return;
  ReadLink(link);
  // A shortcut whose three fields are all empty has nothing to rewrite.
  if (link.target.empty() && link.workingDirectory.empty() && link.iconLocation.empty()) return;
  LinkRecord rewritten = link;
  rewritten.target = m.Replace(link.target);
  rewritten.workingDirectory = m.Replace(link.workingDirectory);
  rewritten.iconLocation = m.Replace(link.iconLocation);
  if (rewritten.target == link.target && rewritten.workingDirectory == link.workingDirectory &&
      rewritten.iconLocation == link.iconLocation)
    return;
  // Both the old and the new triple are recorded, so the undo can restore each field exactly.
  const std::initializer_list<LogField> fields{
      kReferenceLink,   link.linkFile,    link.target,
      link.workingDirectory, link.iconLocation, rewritten.target,
      rewritten.workingDirectory, rewritten.iconLocation};
  if (!Record(fields, L"Die Verknüpfung " + link.linkFile)) return;
  if (RewriteLink(rewritten)) WriteLog(kReferenceCode, fields);
}

void RewriteTextLine(const Move& m, const ResultEntry& e) {
  const std::wstring file = m.Relocated(e.Path, e.Name);
  // e.Content is the whole line as the scan found it; that line is replaced in the file with its
  // rewritten form.
  const std::wstring newLine = m.Replace(e.Content);
  if (!FileExists(file) || e.Content.empty() || newLine == e.Content) return;
  const std::initializer_list<LogField> fields{kReferenceLine, file, e.Content, newLine};
  if (!Record(fields, L"Die Zeile in " + file)) return;
  if (ReplaceTextInFile(file, e.Content, newLine)) WriteLog(kReferenceCode, fields);
}

void RewriteIniEntry(const Move& m, const ResultEntry& e) {
  const size_t eq = e.Content.find(L'=');
  if (eq == std::wstring::npos || e.Extra.size() < 3) return;
  // Extra holds the section in brackets: "[Pfade]" gives "Pfade", and anything shorter than three
  // characters is rejected.
  const std::wstring section = e.Extra.substr(1, e.Extra.size() - 2);
  const std::wstring key = Trim(e.Content.substr(0, eq));
  const std::wstring file = m.Relocated(e.Path, e.Name);
  if (key.empty() || !FileExists(file)) return;
  // The value is read again from the file; the scanned value serves as the default when the key is
  // no longer there.
  const std::wstring oldValue = ReadIniString(file, section, key, Trim(e.Content.substr(eq + 1)));
  const std::wstring newValue = m.Replace(oldValue);
  if (newValue == oldValue) return;
  const std::initializer_list<LogField> fields{kReferenceIni, file, section, key, oldValue, newValue};
  if (!Record(fields, L"Der INI-Eintrag " + key + L" in " + file)) return;
  if (WriteIniString(file, section, key, newValue)) {
    // The INI file is flushed before the change is recorded.
    FlushIni(file);
    WriteLog(kReferenceCode, fields);
  }
}

// A registry value keeps its type: an expandable string stays expandable, a
// list of strings has each of its strings rewritten. Other types hold no path.
std::optional<RegValueData> RewrittenValue(const Move& m, const RegValueData& data) {
  if (data.type == REG_SZ || data.type == REG_EXPAND_SZ)
    return MakeRegStringData(m.Replace(RegStringFromData(data)), data.type);
  if (data.type == REG_MULTI_SZ) {
    std::vector<std::wstring> items = RegMultiStringFromData(data);
    for (std::wstring& item : items) item = m.Replace(item);
    return MakeRegMultiStringData(items);
  }
  return std::nullopt;
}

TypedRegData Typed(const RegValueData& d) { return {d.type, {d.bytes.begin(), d.bytes.end()}}; }

void RewriteRegistryValue(const Move& m, const ResultEntry& e) {
  // The text before the first "\" names the root key and the rest is the subkey; trailing
  // backslashes are trimmed. Extra is the value name and may be empty.
  const size_t slash = e.Path.find(L'\\');
  if (slash == std::wstring::npos) return;
  const std::wstring rootName = e.Path.substr(0, slash);
  const HKEY root = RegRootHandle(rootName);
  std::wstring subkey = e.Path.substr(slash + 1);
  while (!subkey.empty() && subkey.back() == L'\\') subkey.pop_back();
  if (!root || subkey.empty()) return;
  const auto current = ReadRegValueData(root, subkey, e.Extra);
  if (!current) return;
  const auto rewritten = RewrittenValue(m, *current);
  // Types that hold no string are skipped, and so are values that would not change.
  if (!rewritten || *rewritten == *current) return;
  const std::initializer_list<LogField> fields{
      kReferenceRegistry, RegRootAbbreviation(root), subkey, e.Extra,
      EncodeTypedRegData(Typed(*current)), EncodeTypedRegData(Typed(*rewritten))};
  if (!Record(fields, L"Der Registry-Eintrag " + e.Extra + L" in " + subkey)) return;
  if (WriteRegValueData(root, subkey, e.Extra, *rewritten)) WriteLog(kReferenceCode, fields);
}

// Only entries that are both marked and shown take part in the move.
bool TakesPart(const ResultEntry& e) { return e.Marked == 1 && e.Shown == 1; }

// The directory itself: copied, checked, recorded, then the source goes.
// False when the move must stop here (nothing has changed then).
bool MoveDirectory(const Move& m) {
  // A directory the guard refuses is reported and recorded, and nothing is copied.
  const GuardedPath source = DeletableDirectory(m.from);
  if (!source.Ok()) {
    TheUi().Message(source.refusal, L"Verschieben verweigert", MsgIcon::Stop);
    WriteErrorRecord(kMoveError, source.refusal);
    return false;
  }
  TheUi().SetBusy(true);
  const std::wstring error = CopyTreeChecked(m.from, m.to);
  TheUi().SetBusy(false);
  const PathUsage copied = MeasurePath(m.to);
  if (!error.empty() ||
      !WriteLog(kMovedDirectoryCode, {m.from, m.to, copied.files, copied.bytes})) {
    // If only the record failed, the copy is complete; it is removed again so that nothing lies at
    // the destination.
    if (error.empty()) RemoveTreeUnasked(m.to);
    const std::wstring reason =
        error.empty() ? L"Das Verschieben kann nicht ins Protokoll geschrieben werden." : error;
    WriteErrorRecord(kMoveError, reason);
    TheUi().Message(L"Das Verzeichnis\r\n" + m.from + L"\r\nkonnte nicht nach\r\n" + m.to +
                        L"\r\nkopiert werden.\r\n\r\n" + reason +
                        L"\r\n\r\nEs wurde nichts verschoben und kein Verweis geändert.",
                    L"Verschieben fehlgeschlagen", MsgIcon::Stop);
    return false;
  }
  // Both copies stay when the source cannot be deleted; the references then
  // point to the complete new one.
  if (!RemoveTreeUnasked(m.from))
    WriteErrorRecord(kMoveError, L"Das Verzeichnis " + m.from +
                                     L" konnte nicht gelöscht werden und ist doppelt vorhanden.");
  return true;
}

}  // namespace

void SetMoveDestinationAsker(MoveDestinationAsker asker) { g_asker = asker; }

std::wstring MoveDestinationPreset(std::wstring_view targetPath) {
  const size_t cut = targetPath.find_last_of(L'\\');
  // "C:\Programme\Tool": the cut falls at the last "\" and substr keeps "\Tool", giving "C:\Tool";
  // a name without "\" gets a "\" added in front.
  return L"C:" + std::wstring(cut == std::wstring_view::npos ? L"\\" : L"") +
         std::wstring(cut == std::wstring_view::npos ? targetPath : targetPath.substr(cut));
}

std::wstring BrowsedMoveDestination(std::wstring_view folder, std::wstring_view targetPath) {
  std::wstring dir(folder);
  // Removing the trailing "\" first means a root such as "D:\" gives "D:\Tool", not "D:\\Tool".
  RemoveBackslash(dir);
  const size_t cut = targetPath.find_last_of(L'\\');
  return dir + L"\\" +
         std::wstring(cut == std::wstring_view::npos ? targetPath : targetPath.substr(cut + 1));
}

std::wstring CheckMoveDestination(std::wstring_view text, std::wstring_view targetPath) {
  std::wstring dest = Trim(text);
  while (dest.size() > 3 && dest.back() == L'\\') dest.pop_back();
  if (dest.empty()) return L"Bitte geben Sie zuerst ein Zielverzeichnis ein!";
  if (FileExists(dest) || DirExists(dest))
    return L"Das gewünschte Zielverzeichnis\r\n" + dest +
           L"\r\nexistiert bereits! Bitte wählen Sie ein anderes!";
  const GuardedPath canonical = CanonicalPath(dest);
  if (!canonical.Ok() || canonical.path.size() <= 3)
    return L"Das Zielverzeichnis\r\n" + dest + L"\r\nist kein gültiger Verzeichnisname!";
  const GuardedPath target = CanonicalPath(targetPath);
  // If the target cannot be canonicalised, the check for a destination inside the target is
  // skipped.
  if (target.Ok() && IsSameOrBelow(canonical.path, target.path))
    return L"Das Zielverzeichnis\r\n" + dest +
           L"\r\nliegt im zu verschiebenden Verzeichnis! Bitte wählen Sie ein anderes!";
  return {};
}

void MoveApplication() {
  if (!g_asker) return;
  Move m;
  m.from = g_run.TargetPath;
  RemoveBackslash(m.from);
  m.to = g_asker(m.from);
  if (m.to.empty()) {
    // A cancelled destination dialog also clears any pending cancel request, so the next run
    // starts fresh.
    g_run.CancelRequested = false;
    return;
  }
  while (m.to.size() > 3 && m.to.back() == L'\\') m.to.pop_back();
  // The records name both places in their canonical form, as the undo checks
  // them.
  for (std::wstring* place : {&m.from, &m.to}) {
    const GuardedPath canonical = CanonicalPath(*place);
    if (canonical.Ok()) *place = canonical.path;
  }

  int backupChoice = 99;
  if (!AskDelete(L"Möchten Sie das gewählte Verzeichnis\r\n" + m.from + L"\r\n wirklich nach\r\n" +
                     m.to + L"\r\nverschieben und alle markierten Verweise korrigieren?",
                 backupChoice, L"Sind Sie sicher?", L"&Verschieben"))
    return;
  // The action record comes before any change, so the move's records belong to it.
  if (!WriteLog(L"AC", {L"Verschieben", m.from + L" nach " + m.to + L" verschoben"})) {
    TheUi().Message(L"Die Aktion \"Verschieben\" kann nicht ins Protokoll geschrieben werden!\r\n"
                    L"Es wurde nichts ausgeführt.",
                    L"Fehler!", MsgIcon::Exclamation);
    return;
  }

  // References are rewritten only once the directory is complete at its new
  // place; the directory is the scan's first entry, but a list in another
  // order (or with the directory unmarked) must not change that.
  bool directoryMoved = false;
  // The directory entry is searched for first, whatever its position in the list; if its move
  // fails, the function returns before any reference is touched.
  for (const ResultEntry& e : g_result)
    if (TakesPart(e) && e.Kind == kKindDirectory) {
      if (!MoveDirectory(m)) return;
      directoryMoved = true;
      break;
    }
  if (!directoryMoved) {
    TheUi().Message(L"Das Verzeichnis\r\n" + m.from +
                        L"\r\nist nicht zum Verschieben markiert. Ohne das Verzeichnis werden "
                        L"keine Verweise geändert.",
                    L"Verschieben", MsgIcon::Exclamation);
    return;
  }

  for (size_t i = 0; i < g_result.size(); ++i) {
    const ResultEntry e = g_result[i];
    if (!TakesPart(e)) continue;
    TheUi().DoEvents();
    switch (e.Kind) {
      case kKindShortcut:
        RewriteShortcut(m, e);
        break;
      case kKindIniEntry:
        // Entries of this kind in files ending in ".ini" are rewritten by section and key; entries
        // in any other file are rewritten as whole lines.
        if (EndsWithNoCase(e.Name, L".ini"))
          RewriteIniEntry(m, e);
        else
          RewriteTextLine(m, e);
        break;
      case kKindRegValue:
        RewriteRegistryValue(m, e);
        break;
      // The directory entry was already handled above; any other kind is left alone.
      default:
        break;
    }
  }
}

}  // namespace vx
