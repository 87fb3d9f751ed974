#pragma once
// Section [Varnix] of Varnix.INI: read at start-up, held in g_settings while the
// program runs, written back by the shutdown.
#include <string>

#include "varnix/shell/globals.h"

namespace vx {

// What reading the settings needs from the windows and the program folder.
struct SettingsContext {
  std::wstring programDir;
  bool buttonFaceLightGrey = true;  // GetSysColor(COLOR_BTNFACE) == RGB(192,192,192)
  bool haveTalkFiles = false;       // ProgramDir\TLK*.WAV exists
  bool haveTouchSound = false;      // ProgramDir\TOUCH.WAV exists
  int centredX = 0, centredY = 0;   // twips: defaults of X and Y
  int maxX = 0, maxY = 0;           // twips: screen size minus window size
};

// Reads every key in file order; missing file or key gives the default.
Settings LoadSettings(const std::wstring& file, const SettingsContext& ctx);
// Writes every key in file order; X and Y only when SavePos is on.
bool SaveSettings(const std::wstring& file, const Settings& s);

}  // namespace vx
