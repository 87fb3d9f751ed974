/*
 * Builds the Datei-Info description of one file without a window. BuildFileInfo writes the common
 * lines (path, alias, sizes, date, install counter) into a Panel. It then picks the type from the
 * last three characters of the path, adds that type's lines and sets the show mode. Finally it
 * derives the button caption from the mode. The association comes from a finder installed through
 * SetAssociationFinder; while none is installed, no file shows one.
 */
#include "varnix/info/fileinfo.h"

#include <windows.h>

#include "common/shelllink.h"
#include "common/text.h"
#include "varnix/apps/imports.h"
#include "varnix/result/resultlist.h"
#include "varnix/shell/fsquery.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/paths.h"
#include "varnix/shell/reghelpers.h"

namespace vx {
namespace {

AssociationFinder g_associationFinder = nullptr;

constexpr int kNameIdCopyright = 0;
// Each name is enclosed in commas, with a comma at both ends, so a search for "," + name + ","
// matches whole entries only.
constexpr wchar_t kStandardFonts[] =
    L",ms sans serif,courier,ms serif,arial,times new roman,symbol,small fonts,roman,script,"
    L"modern,courier new,wingdings,system,terminal,fixedsys,marlett,tahoma,";

bool OneOf(std::wstring_view key, std::initializer_list<std::wstring_view> keys) {
  for (std::wstring_view k : keys)
    if (key == k) return true;
  return false;
}

// Gives 0 for a missing path or a directory, so the show button stays hidden for both.
std::int64_t Length(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA d;
  if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &d) ||
      (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return 0;
  return (static_cast<std::int64_t>(d.nFileSizeHigh) << 32) | d.nFileSizeLow;
}

class Panel {
 public:
  void Line(const std::wstring& text) { lines_.push_back(text); }
  void Gap() { lines_.emplace_back(); }
  // The version lines of a file: description, copyright and product of its
  // version resource.
  void VersionLines(const std::wstring& file) {
    std::wstring version, copyright, product;
    const std::wstring t = FileVersionText(file, version, copyright, product);
    if (t.empty()) return;
    Line(L" = Version: \"" + t + L"\"");
    if (!copyright.empty()) Line(L" = Copyright: " + copyright);
    if (!product.empty()) Line(L" = Produkt: " + product);
  }
  std::wstring Text() const {
    std::wstring text;
    // Lines are joined by CR LF with nothing after the last one; a Gap shows as an empty line
    // between two separators.
    for (size_t i = 0; i < lines_.size(); ++i) {
      if (i) text += L"\r\n";
      text += lines_[i];
    }
    return text;
  }

 private:
  std::vector<std::wstring> lines_;
};

std::wstring FontName(const std::wstring& file, int nameId) {
  const FontNameReader reader = InstalledFontNameReader();
  // Without an installed reader the name is empty, so the font lines keep only their fixed text.
  return reader ? reader(file, nameId, kFontLanguageGerman) : std::wstring();
}

}  // namespace

void SetAssociationFinder(AssociationFinder finder) { g_associationFinder = finder; }

FileInfoView BuildFileInfo(std::wstring_view tag) {
  FileInfoView v;
  const std::wstring path = Trim(tag);
  if (path.empty()) return v;
  // The type key is the last three characters, upper-cased: "C:\a\Prog.Exe" gives "EXE". A path
  // shorter than three characters is used whole.
  const std::wstring key = Upper(path.size() >= 3 ? path.substr(path.size() - 3) : path);
  v.caption = L"Info zu: " + path;
  const std::int64_t length = Length(path);
  v.showButton = length > 0;

  Panel p;
  std::wstring shortPath;
  const std::wstring longPath = LongAndShortPath(path, shortPath);
  p.Line(L"Datei: " + longPath);
  if (!EqualsNoCase(shortPath, longPath)) p.Line(L"Alias:  " + shortPath);
  p.Gap();
  p.Line(L"Größe: " + FormatNumber(length) + L" Bytes");
  // AllocatedSize is asked only for existing files; anything else shows 0.
  p.Line(L"Belegt: " + FormatNumber(FileExists(path) ? AllocatedSize(path) : 0) + L" Bytes");
  const std::wstring date = FormatFileTime(path);
  p.Line(L"Datum: " + (date.empty() ? std::wstring(L"-") : date));
  // The SharedDlls value is looked up by the path exactly as given, not by its long form.
  const std::wstring counter =
      ReadRegValue(HKEY_LOCAL_MACHINE, g_sys.CurrentVersionKey + L"SharedDlls", path, L"");
  if (!counter.empty()) p.Line(L"Installationszähler: " + counter);

  // EXE and SCR files get no association. A finder answer that equals the file itself is dropped
  // as well.
  if (!OneOf(key, {L"EXE", L"SCR"}) && g_associationFinder) {
    std::wstring program = g_associationFinder(path);
    if (!program.empty() && !EqualsNoCase(program, path)) v.associatedProgram = program;
  }
  v.showMode = kShowOpen;
  std::wstring pendingCaption;
  if (!v.associatedProgram.empty()) {
    v.associatedProgram = LongAndShortPath(v.associatedProgram);
    p.Gap();
    p.Line(L"Verknüpft mit:");
    p.Line(v.associatedProgram);
    // Held back until the end: it becomes the button caption only if the show mode is still
    // kShowOpen there.
    pendingCaption = L"Datei &bearbeiten...";
  }

  if (OneOf(key, {L"LNK", L"PIF"})) {
    v.showMode = kShowShortcut;
    const LinkInfo link = ReadLink(path);
    p.Gap();
    p.Line(L"Verweis auf: " + link.target);
    // A missing target still gets its "Verweis auf:" line, but no version lines and no paired
    // file.
    if (!link.target.empty() && FileExists(link.target)) {
      p.VersionLines(link.target);
      v.pairedFile = link.target;
    }
    if (!link.workingDirectory.empty()) p.Line(L"Standardverzeichnis: " + link.workingDirectory);
    if (!link.iconLocation.empty()) p.Line(L"Icon: " + link.iconLocation);
  } else if (key == L"SCR") {
    v.showMode = kShowScreenSaver;
    // A missing file or a DOS program falls back to the open mode and gets no screen-saver lines.
    if (!FileExists(path) || ExecutableKindOfFile(path) == kExeDos) {
      v.showMode = kShowOpen;
    } else {
      p.Gap();
      p.Line(L"Bildschirmschoner");
      p.VersionLines(path);
    }
  } else if (OneOf(key, {L"EXE", L"DLL", L"VBX", L"OCX", L"DRV", L"COM", L"SYS"})) {
    // EXE gets the program mode even when the file is missing; the other types here keep
    // kShowOpen.
    if (key == L"EXE") v.showMode = kShowProgram;
    if (FileExists(path)) {
      const int kind = ExecutableKindOfFile(path);
      p.Gap();
      if (kind == kExeDos) {
        p.Line(L"Keine Windows-Anwendung");
      } else {
        const wchar_t* word = key == L"DLL"   ? L"Bibliothek"
                              : key == L"DRV" ? L"Treiber"
                              : key == L"SYS" ? L"Systemdatei"
                              : key == L"EXE" ? L"Anwendung"
                              : (key == L"VBX" || key == L"OCX") ? L"Control"
                                                                 : L"Datei";
        p.Line(std::wstring(L"Windows-") + word + (kind == kExeWin16 ? L" (16 Bit)" : L" (32 Bit)"));
        p.VersionLines(path);
        const ImportList imports = ReadImportList(path, false);
        // The library list is filled and shown only when the import list was read; otherwise it
        // stays hidden.
        if (imports.status == ImportStatus::Read) {
          v.libraries = imports.names;
          v.showLibraries = true;
        }
      }
    }
  } else if (key == L"TTF") {
    v.showMode = kShowFont;
    p.Gap();
    p.Line(L"TrueType-Schrift \"" + FontName(path, kFontNameFull) + L"\"");
    p.Line(FontName(path, kNameIdCopyright));
    p.Line(L"Schriftenfamilie \"" + FontName(path, kFontNameFamily) + L"\"");
  } else if (OneOf(key, {L"FOT", L"FON"})) {
    const std::wstring t = FileVersionText(path);
    if (!t.empty()) {
      p.Gap();
      if (key == L"FON") {
        p.Line(L"Windows-Schriftendatei (Bitmap-Font)");
        v.showMode = kShowFont;
      } else {
        p.Line(L"Windows-Schriftendatei");
      }
      p.VersionLines(path);
    }
    // The text is set here so the suffix can follow the panel; the check at the end then leaves it
    // alone. The suffix needs the version text, lower-cased, to match a whole entry of
    // kStandardFonts.
    v.text = p.Text();
    if (!t.empty() && std::wstring_view(kStandardFonts).find(L"," + Lower(t) + L",") !=
                          std::wstring_view::npos)
      v.text += L"  (Standardschrift)";
  }

  switch (v.showMode) {
    case kShowScreenSaver: v.buttonCaption = L"&Bildschirmschoner testen"; break;
    case kShowProgram: v.buttonCaption = L"&Programm testen"; break;
    case kShowFont: v.buttonCaption = L"&Schrift anschauen"; break;
    case kShowShortcut: v.buttonCaption = L"&Ausführen"; break;
    // Only kShowOpen reaches this branch. It takes the association's caption, which is empty when
    // there is no association.
    default: v.buttonCaption = pendingCaption; break;
  }
  if (v.text.empty()) v.text = p.Text();
  return v;
}

}  // namespace vx
