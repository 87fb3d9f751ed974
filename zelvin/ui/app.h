#pragma once
// Start-up of the scanner: single instance, command line, main window, loop.
//   Zelvin.Exe Varnix [Debuginformationen]   started by Varnix (hidden)
//   Zelvin.Exe <any> Optionen                the options dialog, then end
//   anything else                            the message "nur mit Varnix"
#include <string>
#include <vector>

namespace vx::zelvin {

enum class StartMode { Refuse, Options, Normal, Debug };
// args without the program name.
StartMode EvaluateCommandLine(const std::vector<std::wstring>& args);

int RunZelvin();

}  // namespace vx::zelvin
