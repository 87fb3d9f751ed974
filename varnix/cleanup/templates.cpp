/*
 * Keeps the scan templates, the current template name of each kind and the user's own file types
 * in the settings file through the profile functions. ReadTemplate and WriteTemplate convert
 * between a section's FileExt and ExPaths values and a ScanTemplate's lists, using SplitList and
 * Join. LoadTemplate and SaveTemplate move a template between its section and the shared
 * g_templateTypes and g_excludedDirs. CurrentTemplateKind takes the letter from
 * g_run.FunctionState, and TemplatesKey turns it into the [Templates] key. The file-type rows
 * start from a built-in table per kind, take in [UserTypes], and WriteUserTypes stores back only
 * what differs from that table.
 */
#include "varnix/cleanup/templates.h"

#include <algorithm>

#include "common/profile.h"
#include "common/text.h"
#include "varnix/shell/fsquery.h"
#include "varnix/shell/globals.h"

namespace vx {

// The template in use and its types; LoadTemplate replaces the types but never sets the name, so
// callers set g_currentTemplate themselves.
std::wstring g_currentTemplate;
std::vector<std::wstring> g_templateTypes;

namespace {

constexpr wchar_t kFileExtKey[] = L"FileExt";
constexpr wchar_t kExPathsKey[] = L"ExPaths";

// A whole value: the profile functions cut a value to the buffer, and a cut
// type list or directory list would name other types or directories than were
// saved (a cut "C:\Programme\" excludes every "C:\Pro..." path).
std::wstring ReadWholeValue(const std::wstring& section, const std::wstring& key,
                            const std::wstring& def) {
  // The buffer grows 1024, 4096, 16384, … up to 1<<22 (4194304). A result within two characters of
  // the buffer size is taken as possibly cut and read again. For example, a 1369-character value
  // fills the 1024 buffer, so it is read again at 4096, where 1369+2 < 4096 returns it. At the
  // cap, whatever came back is returned.
  for (size_t size = 1024;; size *= 4) {
    std::wstring v = ReadIniString(g_sys.SettingsFile, section, key, def, size);
    if (v.size() + 2 < size || size >= (1u << 22)) return v;
  }
}

// For example, "LEigene" gives the section "Template:LEigene".
std::wstring SectionOf(const std::wstring& fullName) { return kTemplateSectionPrefix + fullName; }

// Puts the separator only between parts, so an empty list gives an empty string, which SplitList
// reads back as an empty list.
std::wstring Join(const std::vector<std::wstring>& parts, wchar_t separator) {
  std::wstring out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out.push_back(separator);
    out += parts[i];
  }
  return out;
}

struct BuiltIn {
  const wchar_t* ext;
  const wchar_t* descr;
};

// The 20 rows of the "L" kind in display order. The table also holds HTM, which
// kStandardDeleteTypes (19 types) lacks.
constexpr BuiltIn kDeleteRows[] = {
    {L"BAK", L"Sicherungskopien"},   {L"SIK", L"Sicherungskopien"},
    {L"TMP", L"Temporäre Dateien"},  {L"$$$", L"Temporäre Dateien"},
    {L"OLD", L"Sicherungskopien"},   {L"CNT", L"Hilfe-Inhalt"},
    {L"GID", L"Hilfe-Inhaltsindex"}, {L"ICO", L"Icons"},
    {L"ARC", L"ARJ-Archiv"},         {L"ARJ", L"ARJ-Archiv"},
    {L"ICE", L"Archiv"},             {L"LHA", L"LHA-Archiv"},
    {L"LZH", L"LHA-Archiv"},         {L"PAK", L"Archiv"},
    {L"ZIP", L"ZIP-Archiv"},         {L"BAT", L"DOS-Batch"},
    {L"CHK", L"Verlorene Cluster"},  {L"SCR", L"Bildschirmschoner"},
    {L"WAV", L"Sounddateien"},       {L"HTM", L"Internetseiten"},
};

constexpr BuiltIn kDuplicateRows[] = {
    {L"DLL", L"Bibliotheken"},
    {L"ICO", L"Icons"},
    {L"VBX", L"VB-Bibliotheken 16 Bit"},
    {L"WAV", L"Sounddateien"},
};

}  // namespace

// Only the duplicate search gives "D"; every other state, including 0, gives "L".
wchar_t CurrentTemplateKind() {
  return g_run.FunctionState == kStateDuplicates ? kTemplateKindDuplicates
                                                      : kTemplateKindDelete;
}

std::wstring TemplatesKey(wchar_t kind) {
  return kind == kTemplateKindDuplicates ? L"DDuplikate" : L"LLöschen";
}

// Walks from one separator to the next; the last part runs to the end of the text. A separator at
// the end therefore yields a final empty part, so "A B " gives "A", "B", "".
std::vector<std::wstring> SplitList(std::wstring_view text, wchar_t separator) {
  std::vector<std::wstring> out;
  if (text.empty()) return out;
  size_t start = 0;
  for (;;) {
    const size_t p = text.find(separator, start);
    out.push_back(Trim(text.substr(start, p == std::wstring_view::npos ? p : p - start)));
    if (p == std::wstring_view::npos) break;
    start = p + 1;
  }
  return out;
}

// The prefix check is case-sensitive, so "[template:X]" is not a template. The standard names are
// appended in a fixed order, delete kind first.
std::vector<std::wstring> ListTemplates() {
  std::vector<std::wstring> names;
  const std::wstring_view prefix = kTemplateSectionPrefix;
  for (const auto& section : ReadIniSectionNames(g_sys.SettingsFile)) {
    if (section.compare(0, prefix.size(), prefix) == 0)
      names.push_back(Trim(std::wstring_view(section).substr(prefix.size())));
  }
  for (std::wstring_view standard : {kStandardDeleteTemplate, kStandardDuplicatesTemplate}) {
    if (std::find(names.begin(), names.end(), standard) == names.end())
      names.emplace_back(standard);
  }
  return names;
}

// The built-in types are only the default for a missing key. A FileExt key that is present but
// empty yields an empty list, even for a standard template.
ScanTemplate ReadTemplate(const std::wstring& fullName) {
  ScanTemplate t;
  t.fullName = fullName;
  std::wstring defaultTypes;
  if (fullName == kStandardDeleteTemplate) defaultTypes = kStandardDeleteTypes;
  if (fullName == kStandardDuplicatesTemplate) defaultTypes = kStandardDuplicatesTypes;
  const std::wstring section = SectionOf(fullName);
  t.types = SplitList(ReadWholeValue(section, kFileExtKey, defaultTypes), L' ');
  t.excludedDirs = SplitList(ReadWholeValue(section, kExPathsKey, L""), kLogFieldSeparator);
  return t;
}

// Trim drops the blank that an empty first or last type would leave. ExPaths is joined untrimmed
// with the separator character.
void WriteTemplate(const ScanTemplate& t) {
  const std::wstring section = SectionOf(t.fullName);
  WriteIniString(g_sys.SettingsFile, section, kFileExtKey, Trim(Join(t.types, L' ')));
  WriteIniString(g_sys.SettingsFile, section, kExPathsKey,
                 Join(t.excludedDirs, kLogFieldSeparator));
}

void DeleteTemplate(const std::wstring& fullName) {
  DeleteIniSection(g_sys.SettingsFile, SectionOf(fullName));
}

// Replaces both globals wholesale, so any directories a script added earlier are dropped at the
// next load.
void LoadTemplate(const std::wstring& fullName) {
  ScanTemplate t = ReadTemplate(fullName);
  g_templateTypes = std::move(t.types);
  g_excludedDirs = std::move(t.excludedDirs);
}

// Writes both keys even when the lists are empty. A standard template saved this way then loads
// empty instead of falling back to its built-in types.
void SaveTemplate(const std::wstring& fullName) {
  WriteTemplate({fullName, g_templateTypes, g_excludedDirs});
}

// The default is the key plus " Standard", for example "LLöschen Standard", which is exactly
// kStandardDeleteTemplate.
std::wstring ReadCurrentTemplateName(wchar_t kind) {
  const std::wstring key = TemplatesKey(kind);
  return ReadWholeValue(kTemplatesSection, key, key + L" Standard");
}

void WriteCurrentTemplateName(wchar_t kind, const std::wstring& fullName) {
  WriteIniString(g_sys.SettingsFile, kTemplatesSection, TemplatesKey(kind), fullName);
}

// ---- file types -----------------------------------------------------------------

std::vector<FileTypeRow> BuiltInTypeRows(wchar_t kind) {
  std::vector<FileTypeRow> rows;
  // Generic over the two arrays of different length.
  auto add = [&](const auto& table) {
    for (const BuiltIn& b : table) rows.push_back({b.ext, b.descr, false});
  };
  if (kind == kTemplateKindDuplicates)
    add(kDuplicateRows);
  else
    add(kDeleteRows);
  return rows;
}

std::vector<FileTypeRow> ReadUserTypes() {
  std::vector<FileTypeRow> rows;
  // FileExt1 to FileExt99 in order; a missing key reads as "" and ends the loop, so keys after a
  // gap are never read.
  for (int i = 1; i <= kMaxUserTypes; ++i) {
    const std::wstring value =
        ReadWholeValue(kUserTypesSection, kFileExtKey + std::to_wstring(i), L"");
    if (value.empty()) break;
    const size_t blank = value.find(L' ');
    FileTypeRow row;
    // The text up to the first blank is kept as written, with no case change. Without a blank, the
    // whole value is the extension and the description stays empty.
    row.ext = value.substr(0, blank);
    if (blank != std::wstring::npos) row.descr = Trim(std::wstring_view(value).substr(blank + 1));
    row.userType = true;
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<FileTypeRow> StandardTypeRows(wchar_t kind) {
  std::vector<FileTypeRow> rows = BuiltInTypeRows(kind);
  // Matches ignore case. A matched row keeps its own spelling and its userType flag. Appended rows
  // are searched too, so a repeated user extension only changes the description of the first.
  for (FileTypeRow& user : ReadUserTypes()) {
    auto same = std::find_if(rows.begin(), rows.end(),
                             [&](const FileTypeRow& r) { return EqualsNoCase(r.ext, user.ext); });
    if (same != rows.end())
      same->descr = user.descr;
    else
      rows.push_back(std::move(user));
  }
  return rows;
}

void WriteUserTypes(wchar_t kind, const std::vector<FileTypeRow>& rows) {
  const std::vector<FileTypeRow> builtIn = BuiltInTypeRows(kind);
  std::vector<std::wstring> lines;
  for (const FileTypeRow& row : rows) {
    // A built-in row is skipped only when both its extension (exact case) and its description
    // equal the table's. User rows, and rows whose extension is not in the table, are always
    // written.
    if (!row.userType) {
      auto own = std::find_if(builtIn.begin(), builtIn.end(),
                              [&](const FileTypeRow& b) { return b.ext == row.ext; });
      if (own != builtIn.end() && own->descr == row.descr) continue;
    }
    if (lines.size() >= static_cast<size_t>(kMaxUserTypes)) break;
    // Keys are numbered from 1 without gaps, for example "FileExt2=XYZ Eigene Daten", so
    // ReadUserTypes reads every written line.
    std::wstring line = kFileExtKey + std::to_wstring(lines.size() + 1) + L"=" + row.ext;
    if (!row.descr.empty()) line += L" " + row.descr;
    lines.push_back(std::move(line));
  }
  // Deleting first removes stale higher keys such as FileExt7. When no line remains, the section
  // stays deleted.
  DeleteIniSection(g_sys.SettingsFile, kUserTypesSection);
  if (!lines.empty()) WriteIniSection(g_sys.SettingsFile, kUserTypesSection, lines);
}

// Matches the lowered directory anywhere in the lowered path, not only at its start. The trailing
// backslash of each entry keeps "c:\temp\" from matching "c:\temporary\". Empty entries are
// skipped because an empty string occurs in every path.
bool IsInExcludedDir(const std::vector<std::wstring>& excluded, std::wstring_view newPath) {
  const std::wstring path = Lower(newPath);
  for (const auto& dir : excluded) {
    if (!dir.empty() && path.find(Lower(dir)) != std::wstring::npos) return true;
  }
  return false;
}

}  // namespace vx
