#pragma once
// File-system and CD-ROM cache settings of Windows 95/98 (the CD options also
// on NT): registry values of the file system, the [VCache] section of
// System.INI in the Windows directory, and the CD autoplay/autorun switches.
#include <cstdint>
#include <string>

namespace vx {

// The window's fields as text (the cache numbers are kept as the user typed
// them: System.INI gets MinFileCache/MaxFileCache exactly so).
struct CacheFields {
  std::wstring nameCache;  // cached file names
  std::wstring pathCache;  // cached paths
  std::wstring minCache;   // KByte
  std::wstring maxCache;   // KByte
  std::wstring cdCache;    // KByte (the registry holds units of 2 KByte)
  bool audioCdAutoplay = false;
  bool dataCdAutorun = false;
};

// What was loaded: the fields, their whole-number values right after loading
// (against which saving decides whether a restart is needed) and the whole
// NoDriveTypeAutoRun number, of which the window changes one bit.
struct CacheState {
  CacheFields fields;
  long long loaded[5] = {};  // nameCache, pathCache, minCache, maxCache, cdCache
  std::uint32_t noDriveTypeAutoRun = 0;
};

// The whole-number value of a field: its leading number, 0 for anything else.
long long FieldNumber(const std::wstring& text);

// nt: the file-system cache fields stay empty and are not read.
CacheState LoadCacheSettings(bool nt);

enum class CachePreset { kGenerous, kThrifty, kMiserly };
// Fills the file-name, path, minimum and maximum fields from the installed
// memory in bytes.
void ApplyCachePreset(CachePreset preset, std::uint64_t ramBytes, CacheFields& fields);

// The current setting caches more paths than file names (the reason to warn).
bool PathsExceedNames(const CacheFields& fields);
// The Windows template "FS Templates\Server" carries that fault itself.
bool ServerTemplateFaulty();
// Swaps NameCache and PathCache of each template (Server, then Mobile) whose
// PathCache is greater than its NameCache; a sound template is left alone.
void RepairTemplates();
// The warning; faulty adds the cause and the question whether to repair.
std::wstring CacheWarningText(bool templatesFaulty);

// Writes every setting (on NT only the CD options); true when a cache size
// changed, so that the change needs a restart.
bool SaveCacheSettings(const CacheState& loaded, const CacheFields& fields, bool nt);

// Full path of System.INI.
std::wstring SystemIniPath();

}  // namespace vx
