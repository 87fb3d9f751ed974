/*
 * Loads, suggests, checks and saves the file-system and CD cache settings. LoadCacheSettings reads
 * registry values and the [VCache] keys of System.INI into text fields, and keeps their
 * whole-number values and the full NoDriveTypeAutoRun number in CacheState. SaveCacheSettings
 * compares the edited fields with those loaded numbers to tell whether a cache size changed, and
 * writes back the loaded NoDriveTypeAutoRun number with only its CD-ROM bit changed. Numbers go to
 * the registry as four-byte binaries through WriteBinary. With nt set, the name, path and VCache
 * settings are neither read nor written.
 */
#include "varnix/optimise/cachesettings.h"

#include <windows.h>

#include "common/profile.h"
#include "common/text.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/paths.h"
#include "varnix/shell/reghelpers.h"

namespace vx {
namespace {

constexpr wchar_t kFileSystemKey[] = L"System\\CurrentControlSet\\control\\FileSystem";
constexpr wchar_t kCdfsKey[] = L"System\\CurrentControlSet\\control\\FileSystem\\CDFS";
constexpr wchar_t kAudioCdKey[] = L"AudioCD\\Shell";
constexpr wchar_t kVCache[] = L"VCache";
constexpr std::uint32_t kNoAutorunCdRom = 0x20;  // bit of NoDriveTypeAutoRun: CD-ROM drives

std::wstring ExplorerPolicies() { return g_sys.CurrentVersionKey + L"Policies\\Explorer"; }
std::wstring TemplateKey(const wchar_t* name) { return g_sys.CurrentVersionKey + L"FS Templates\\" + name; }

// A missing value is read as "" and so gives 0.
long long RegNumber(HKEY root, const std::wstring& key, const wchar_t* value) {
  return FieldNumber(ReadRegValue(root, key, value, L""));
}

// Four bytes, little-endian; what does not fit (or is negative) is stored as 0.
void WriteBinary(HKEY root, const std::wstring& key, const wchar_t* value, long long number) {
  // For example -5 and 0x100000000 are both stored as 0.
  if (number < 0 || number > 0xFFFFFFFFLL) number = 0;
  WriteRegValue(root, key, value, LongToChars(number, 4), REG_BINARY);
}

}  // namespace

long long FieldNumber(const std::wstring& text) { return LeadingInteger(text); }

std::wstring SystemIniPath() { return JoinPath(g_sys.WindowsDir, L"System.INI"); }

CacheState LoadCacheSettings(bool nt) {
  CacheState s;
  CacheFields& f = s.fields;
  if (!nt) {
    f.nameCache = ReadRegValue(HKEY_LOCAL_MACHINE, kFileSystemKey, L"NameCache", L"");
    f.pathCache = ReadRegValue(HKEY_LOCAL_MACHINE, kFileSystemKey, L"PathCache", L"");
    f.minCache = ReadIniString(SystemIniPath(), kVCache, L"MinFileCache", L"", 1024);
    f.maxCache = ReadIniString(SystemIniPath(), kVCache, L"MaxFileCache", L"", 1024);
  }
  // Autoplay counts as on when the default value of AudioCD\Shell holds any text; saving writes
  // "play" or an empty text.
  f.audioCdAutoplay = !ReadRegValue(HKEY_CLASSES_ROOT, kAudioCdKey, L"", L"").empty();
  s.noDriveTypeAutoRun =
      static_cast<std::uint32_t>(RegNumber(HKEY_CURRENT_USER, ExplorerPolicies(), L"NoDriveTypeAutoRun"));
  // A set CD-ROM bit turns autorun off, so the field is true only while the bit is clear.
  f.dataCdAutorun = (s.noDriveTypeAutoRun & kNoAutorunCdRom) == 0;
  // The registry counts 2-KByte units, so the field shows KByte: a CacheSize of 5 shows as "10".
  f.cdCache = std::to_wstring(2 * RegNumber(HKEY_LOCAL_MACHINE, kCdfsKey, L"CacheSize"));
  const std::wstring* texts[] = {&f.nameCache, &f.pathCache, &f.minCache, &f.maxCache, &f.cdCache};
  // Same order as loaded[]; on NT the first four texts are empty and so load as 0.
  for (int i = 0; i < 5; ++i) s.loaded[i] = FieldNumber(*texts[i]);
  return s;
}

// The minimum is always cleared, and the maximum is cleared unless the preset is Thrifty. Each
// value is divided before it is multiplied by 10, so it ends in 0: with 33554432 bytes, Generous
// gives 33554432/110000 = 305, shown as "3050" names, and 33554432/4000000 = 8, shown as "80"
// paths.
void ApplyCachePreset(CachePreset preset, std::uint64_t ram, CacheFields& f) {
  f.minCache.clear();
  f.maxCache.clear();
  switch (preset) {
    case CachePreset::kGenerous:
      f.nameCache = std::to_wstring(ram / 110000 * 10);
      f.pathCache = std::to_wstring(ram / 4000000 * 10);
      break;
    case CachePreset::kThrifty:
      f.nameCache = std::to_wstring(ram / 900000 * 10);
      f.pathCache = std::to_wstring(ram / 12000000 * 10);
      f.maxCache = std::to_wstring(ram / 20480 * 10);
      break;
    case CachePreset::kMiserly:
      f.nameCache = L"0";
      f.pathCache = L"0";
      break;
  }
}

// Both fields go through FieldNumber, so a field that is not a number counts as 0.
bool PathsExceedNames(const CacheFields& f) { return FieldNumber(f.pathCache) > FieldNumber(f.nameCache); }

bool ServerTemplateFaulty() {
  const std::wstring key = TemplateKey(L"Server");
  // Missing values read as 0, so a template without these values is not faulty.
  return RegNumber(HKEY_LOCAL_MACHINE, key, L"PathCache") > RegNumber(HKEY_LOCAL_MACHINE, key, L"NameCache");
}

void RepairTemplates() {
  for (const wchar_t* name : {L"Server", L"Mobile"}) {
    const std::wstring key = TemplateKey(name);
    const long long names = RegNumber(HKEY_LOCAL_MACHINE, key, L"NameCache");
    const long long paths = RegNumber(HKEY_LOCAL_MACHINE, key, L"PathCache");
    // Only a template with more paths than names is swapped: names 0 and paths 2 become names 2
    // and paths 0, and equal values stay.
    if (paths <= names) continue;
    WriteBinary(HKEY_LOCAL_MACHINE, key, L"NameCache", paths);
    WriteBinary(HKEY_LOCAL_MACHINE, key, L"PathCache", names);
  }
}

std::wstring CacheWarningText(bool templatesFaulty) {
  std::wstring text = L"Die Puffereinstellungen sind";
  if (templatesFaulty) text += L" aufgrund eines Fehlers in den Windows-Vorlagen";
  text += L" unkorrekt eingestellt, da mehr Pfade als Dateien gepuffert werden!\r\n"
          L"Es empfiehlt sich sehr, eine der Voreinstellungen zu verwenden bzw. eine eigene "
          L"Einstellung festzulegen, bei der mehr Dateien und weniger Pfade gepuffert werden!";
  if (templatesFaulty) text += L"\r\nSollen die fehlerhaften Windows-Vorlagen jetzt korrigiert werden?";
  return text;
}

bool SaveCacheSettings(const CacheState& loaded, const CacheFields& f, bool nt) {
  // Same order as CacheState::loaded, which the restart check below relies on.
  const long long now[5] = {FieldNumber(f.nameCache), FieldNumber(f.pathCache), FieldNumber(f.minCache),
                            FieldNumber(f.maxCache), FieldNumber(f.cdCache)};
  bool changed = false;
  if (!nt) {
    WriteBinary(HKEY_LOCAL_MACHINE, kFileSystemKey, L"NameCache", now[0]);
    WriteBinary(HKEY_LOCAL_MACHINE, kFileSystemKey, L"PathCache", now[1]);
    const std::wstring ini = SystemIniPath();
    // A field that reads as 0 (empty or not a number) removes the key instead of writing "0",
    // which hands the size back to the system.
    if (now[2] == 0) DeleteIniKey(ini, kVCache, L"MinFileCache");
    else WriteIniString(ini, kVCache, L"MinFileCache", f.minCache);
    if (now[3] == 0) {
      DeleteIniKey(ini, kVCache, L"MaxFileCache");
      // Both sizes back to the system's choice: the section goes when nothing
      // else is left in it (other [VCache] keys, such as ChunkSize, stay).
      if (now[2] == 0 && ReadIniSection(ini, kVCache).empty()) DeleteIniSection(ini, kVCache);
    } else {
      WriteIniString(ini, kVCache, L"MaxFileCache", f.maxCache);
    }
    // A restart is reported when any of the five numbers differs from its loaded value; on NT only
    // the CD size counts.
    for (int i = 0; i < 5; ++i) changed = changed || now[i] != loaded.loaded[i];
  } else {
    changed = now[4] != loaded.loaded[4];
  }
  WriteRegValue(HKEY_CLASSES_ROOT, kAudioCdKey, L"", f.audioCdAutoplay ? L"play" : L"", REG_SZ);
  // Starts from the number as loaded, so every bit other than the CD-ROM bit is written back
  // unchanged.
  std::uint32_t autoRun = loaded.noDriveTypeAutoRun;
  autoRun = f.dataCdAutorun ? (autoRun & ~kNoAutorunCdRom) : (autoRun | kNoAutorunCdRom);
  WriteBinary(HKEY_CURRENT_USER, ExplorerPolicies(), L"NoDriveTypeAutoRun", autoRun);
  // An odd size in KByte is rounded down to whole 2-KByte units.
  WriteBinary(HKEY_LOCAL_MACHINE, kCdfsKey, L"CacheSize", now[4] / 2);
  return changed;
}

}  // namespace vx
