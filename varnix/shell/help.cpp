/*
 * Finds the help page for a context number in the Hilfe folder under ProgramDir, falling back to
 * the contents page. ShowHelp opens that page through the Ui and reports a missing page or a
 * failed open there.
 */
#include "varnix/shell/help.h"

#include "varnix/shell/fsquery.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/paths.h"
#include "varnix/shell/ui.h"

namespace vx {

namespace {
constexpr wchar_t kHelpFolder[] = L"Hilfe\\";
constexpr wchar_t kContentsPage[] = L"index.htm";
}  // namespace

std::wstring HelpPagePath(int context) {
  // kHelpFolder brings its own trailing backslash, so ProgramDir C:\Varnix and context 30 give
  // C:\Varnix\Hilfe\30.htm.
  const std::wstring folder = JoinPath(g_sys.ProgramDir, kHelpFolder);
  const std::wstring page = folder + std::to_wstring(context) + L".htm";
  return FileExists(page) ? page : folder + kContentsPage;
}

bool ShowHelp(int context) {
  Ui& ui = TheUi();
  const std::wstring page = HelpPagePath(context);
  // This can fail only when index.htm is missing too, because HelpPagePath has already fallen back
  // to it.
  if (!FileExists(page)) {
    ui.Message(L"Die Hilfeseiten sind nicht vorhanden!\r\nBitte installieren Sie das Programm neu!",
               L"Hilfe fehlt!", MsgIcon::Stop);
    return false;
  }
  if (!ui.OpenDocument(page)) {
    ui.Message(L"Die Hilfeseite konnte nicht angezeigt werden!\r\n"
               L"Bitte installieren Sie zuerst einen Internet-Browser!",
               L"Kein Browser!", MsgIcon::Stop);
    return false;
  }
  return true;
}

}  // namespace vx
