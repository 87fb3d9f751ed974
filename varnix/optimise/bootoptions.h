#pragma once
// Start-up options of Windows 95/98: the section [Options] of MSDOS.SYS (read
// by the boot loader) and two Explorer settings of the current user.
#include <string>
#include <vector>

namespace vx {

// Where MSDOS.SYS lies: "C:\MSDOS.SYS" (tests point it elsewhere).
extern std::wstring g_msdosSysPath;

struct BootOptions {
  bool network = false;     // Network: the menu offers "Abgesichert mit Netzwerk"
  int bootMenuDefault = 1;  // position in BootMenuEntries, from 1
  bool bootMenu = false;
  int bootMenuDelay = 0;    // seconds
  bool bootKeys = true;
  int bootDelay = 0;        // seconds
  bool bootMulti = false;
  bool bootGui = false;
  bool logo = false;
  bool dblSpace = true;
  bool drvSpace = true;
  bool startBanner = true;  // the animation pointing at the start button
  bool tips = false;        // tip of the day
};

// The entries of the boot menu list, in the order the boot menu numbers them.
std::vector<std::wstring> BootMenuEntries(bool network);

// Keys missing from the file (or a missing file) give the defaults above.
BootOptions LoadBootOptions();

enum class BootSaveResult { kSaved, kMissing, kNotWritable };
// Writes the keys of [Options] (a bootMenuDefault of 0 leaves that key as the
// file has it) and, once the file is written, the two registry values. The
// file's attributes are the same afterwards. Missing or not writable: nothing
// at all is changed.
BootSaveResult SaveBootOptions(const BootOptions& options);
// The message that tells the user why nothing was saved.
std::wstring BootSaveErrorText(BootSaveResult result);

}  // namespace vx
