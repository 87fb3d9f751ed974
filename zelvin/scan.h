#pragma once
// One scan run of the installation scanner: step 1 (inventory before an
// installation) or step 2 (comparison after it), with the monitoring result
// file n.mrb in ScanDir (layout in compare.h) and the step-1 files:
//   DriveDir _windir1.tmp, _<letter>1.tmp   listings (listing.h)
//   CopyDir  <file name>                   copies of the monitored files
//   CopyDir  _RegKey.tmp, _RegVal.tmp       registry snapshot (regtext.h)
// Every file is written whole under a temporary name and then renamed, so a
// step-1 file is either complete or missing, never cut short.
//
// The phases, in this order: Windows directory, drives, system and INI files,
// registry. Everything the partner sees (status and progress texts, message
// boxes, the scan information) goes through ScanHost.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zelvin/compare.h"
#include "zelvin/inidoc.h"
#include "zelvin/options.h"

namespace vx::zelvin {

class ScanHost {
 public:
  virtual ~ScanHost() = default;
  virtual void Status(const std::wstring& text) = 0;
  virtual void Progress(const std::wstring& text) = 0;
  // Lets pending messages run (the host may pace this by time).
  virtual void Pump() = 0;
  // A message box with an information icon (info) or none.
  virtual void Message(const std::wstring& text, const std::wstring& title, bool info) = 0;
  // The scan information changed (a new current result file).
  virtual void ScanInfoChanged() = 0;
  virtual void SetBusy(bool busy) = 0;
};

inline constexpr wchar_t kRegistryFailure[] =
    L"Die Daten der Registry aus der 1. Sicherung können nicht ermittelt werden. Die "
    L"Sicherungsdatei ist nicht vorhanden.";

class Scanner {
 public:
  Scanner(ZelvinPaths paths, ScanHost& host) : paths_(std::move(paths)), host_(host) {}

  const ZelvinPaths& Paths() const { return paths_; }
  int Step() const { return step_; }
  const std::wstring& CurrentResultFile() const { return current_; }

  // Step 2 when ScanDir holds an n.mrb with ScanStep 1 (the first the file
  // system lists becomes the current result file), else step 1.
  int DetermineStep();
  // "Title;Date;path of the current result file", at most 255 characters.
  std::wstring ScanInfo() const;
  // Determines the step, writes the header (step 1) or the step switch (step 2),
  // tells the scan information and runs all phases.
  void StartScan(const std::wstring& title);
  // Final check after step 2: deletes the result file when it records no change.
  // True when the file was kept.
  bool ListResult();

  // Text of the date in the system's short format (step 1 header); tests set it.
  std::wstring today;

 private:
  void Header(const std::wstring& title);
  void WindowsPhase();
  void DrivePhase();
  void FilePhase();
  void RegistryPhase();
  bool RegistryStep1();
  bool RegistryStep2();
  void RegistryCopy();
  void WalkAndHandle(const std::wstring& root, const std::wstring& listingFile);
  void CompareListing(const std::wstring& listingFile, const std::string& prefix,
                      const Listing& current);
  std::wstring Setting(const std::wstring& section, const std::wstring& key,
                       const std::wstring& def) const;
  std::vector<std::wstring> NumberedSetting(const std::wstring& section) const;
  std::vector<std::wstring> MonitoredFiles(bool tell);
  void Tick(const std::wstring& text);
  bool Save();

  ZelvinPaths paths_;
  ScanHost& host_;
  int step_ = 1;
  std::wstring current_;
  IniDoc doc_;
  DirTotals totals_;
  std::wstring mode_;
  int counter_ = 0;
};

// Whole-file helpers of the scanner: write under a temporary name, then rename;
// read in one allocation of the file's size.
bool WriteWholeFile(const std::wstring& path, const std::vector<std::string_view>& parts);
bool WriteWholeFile(const std::wstring& path, const std::string& bytes);
std::optional<std::string> ReadWholeFile(const std::wstring& path);

}  // namespace vx::zelvin
