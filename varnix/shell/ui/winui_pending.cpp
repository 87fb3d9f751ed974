// Parts of WinUi whose windows are being built in their own files; each moves
// out of here when its window lands.
#include "varnix/shell/ui/winui.h"

namespace vx {

std::wstring WinUi::BrowseForFolder(std::wstring_view) { return {}; }
std::wstring WinUi::OpenFileDialog(const FileDialogSpec&) { return {}; }
std::wstring WinUi::SaveFileDialog(const FileDialogSpec&) { return {}; }

}  // namespace vx
