#pragma once
// Scan settings: named file-type templates with their excluded directories, the
// table of standard file types and the user's own types, all kept in the
// settings file (g_sys.SettingsFile) through the profile functions.
//
// A template has a kind and a name. The kind is one letter in front of the name
// ("L" unnecessary files and, for its excluded directories, every other function
// that selects scan settings; "D" duplicates); letter and name together form the
// full name, which the settings file and g_currentTemplate hold.
//
// Layout in the settings file:
//   [Template:<full name>]   FileExt=<upper-case extensions without dot, one blank between>
//                            ExPaths=<directories with trailing "\", separated by
//                                     the character with code 255, none after the last>
//   [Templates]              LLöschen=<full name of the current "L" template>
//                            DDuplikate=<full name of the current "D" template>
//   [UserTypes]              FileExt1=<extension> <description>, FileExt2=..., up to
//                            FileExt99; reading stops at the first missing or empty key
#include <string>
#include <string_view>
#include <vector>

namespace vx {

inline constexpr wchar_t kTemplateKindDelete = L'L';
inline constexpr wchar_t kTemplateKindDuplicates = L'D';
inline constexpr std::wstring_view kStandardDeleteTemplate = L"LLöschen Standard";
inline constexpr std::wstring_view kStandardDuplicatesTemplate = L"DDuplikate Standard";
// Types of a standard template whose section is missing.
inline constexpr std::wstring_view kStandardDeleteTypes =
    L"$$$ ARC ARJ BAK BAT CHK CNT GID ICE ICO LHA LZH OLD PAK SCR SIK TMP WAV ZIP";
inline constexpr std::wstring_view kStandardDuplicatesTypes = L"DLL ICO VBX WAV";

inline constexpr wchar_t kTemplateSectionPrefix[] = L"Template:";
inline constexpr wchar_t kTemplatesSection[] = L"Templates";
inline constexpr wchar_t kUserTypesSection[] = L"UserTypes";
inline constexpr int kMaxUserTypes = 99;

// FunctionState codes of the functions that select scan settings or walk the
// disks: the duplicate search uses the "D" templates, every other function "L".
inline constexpr int kStateUnnecessaryFiles = 3;
inline constexpr int kStateDuplicates = 4;
inline constexpr int kStateWindowsCleanup = 5;
inline constexpr int kStateUninstallList = 10;
inline constexpr int kStateFonts = 12;

// The scan settings in use (one set for the whole program). The excluded
// directories are g_excludedDirs of fsquery.h, which IsNotExcludedPath reads; it
// stays empty until the first SelectScanSettings.
extern std::wstring g_currentTemplate;
extern std::vector<std::wstring> g_templateTypes;

struct ScanTemplate {
  std::wstring fullName;                  // kind letter + name
  std::vector<std::wstring> types;        // as stored, without dot
  std::vector<std::wstring> excludedDirs;  // each with trailing "\"
};

// "D" while FunctionState is the duplicate search, else "L".
wchar_t CurrentTemplateKind();
// Key of [Templates] for a kind: "DDuplikate" or "LLöschen".
std::wstring TemplatesKey(wchar_t kind);

// Empty text: empty list. Otherwise the text cut at every separator, each part
// trimmed of blanks (empty parts stay).
std::vector<std::wstring> SplitList(std::wstring_view text, wchar_t separator);

// Full names of all templates: the sections whose name begins with exactly
// "Template:", that prefix removed and the rest trimmed, in file order; then the
// two standard templates, each unless already listed (exact comparison).
std::vector<std::wstring> ListTemplates();

// A template as stored. A missing FileExt gives the built-in types for the two
// standard templates and nothing for any other; a missing ExPaths nothing.
ScanTemplate ReadTemplate(const std::wstring& fullName);
void WriteTemplate(const ScanTemplate& t);
void DeleteTemplate(const std::wstring& fullName);

// ReadTemplate into g_templateTypes and g_excludedDirs.
void LoadTemplate(const std::wstring& fullName);
// g_templateTypes and g_excludedDirs into the template's section.
void SaveTemplate(const std::wstring& fullName);

// [Templates]: the current template of a kind (default key + " Standard").
std::wstring ReadCurrentTemplateName(wchar_t kind);
void WriteCurrentTemplateName(wchar_t kind, const std::wstring& fullName);

// ---- file types ---------------------------------------------------------------

struct FileTypeRow {
  std::wstring ext;    // upper case, without dot
  std::wstring descr;
  bool userType = false;
  bool operator==(const FileTypeRow&) const = default;
};

// The built-in rows of a kind, in table order.
std::vector<FileTypeRow> BuiltInTypeRows(wchar_t kind);
// [UserTypes] as (extension, description) rows, all flagged as user types: the
// text before the first blank is the extension (upper-cased), the trimmed rest
// the description.
std::vector<FileTypeRow> ReadUserTypes();
// The built-in rows of the kind with the user types merged in: a user type whose
// extension is already a row only replaces that row's description; the others
// are appended as user-type rows.
std::vector<FileTypeRow> StandardTypeRows(wchar_t kind);
// Rewrites [UserTypes] from the rows of the standard list: every user-type row,
// and every built-in row whose description differs from its built-in one (so
// that a description the user changed survives), in list order.
void WriteUserTypes(wchar_t kind, const std::vector<FileTypeRow>& rows);

// True when one of the excluded directories (ignoring case) occurs in the new
// path: the new path lies in an excluded directory already.
bool IsInExcludedDir(const std::vector<std::wstring>& excluded, std::wstring_view newPath);

}  // namespace vx
