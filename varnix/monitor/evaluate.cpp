/*
 * Builds the result list from a monitoring file and saves it under a label the user gives. Entries
 * for whole drives, server shares, the Windows or system directory, and kind 9 entries with a
 * blank name are dropped before AddEntry. Kind 3 entries get their content from LinkReferenceTo on
 * their full path. After the list is filled, the user is asked for a label until it is valid or
 * the result is discarded, then the list is saved and the user may open the result window.
 */
#include "varnix/monitor/evaluate.h"

#include "common/filebytes.h"
#include "common/text.h"
#include "varnix/apps/appscan.h"
#include "varnix/monitor/mrbread.h"
#include "varnix/result/resultfile.h"
#include "varnix/result/resultlist.h"
#include "varnix/result/resultshow.h"
#include "varnix/shell/fsquery.h"
#include "varnix/shell/globals.h"
#include "varnix/shell/paths.h"
#include "varnix/shell/ui.h"

namespace vx {
namespace {

// Strips a trailing backslash and lowercases, so "C:\Windows\" and "c:\windows" compare equal.
std::wstring Bare(std::wstring path) {
  RemoveBackslash(path);
  return Lower(path);
}

// A drive ("c:", "c:\", "\\server\share\"), the Windows or the system directory
// as a whole.
bool IsProtectedDirectory(const std::wstring& path) {
  const std::wstring p = Bare(path);
  // An empty path or a bare drive such as "c:" is protected.
  if (p.empty() || (p.size() == 2 && p[1] == L':')) return true;
  if (p == Bare(g_sys.WindowsDir) || p == Bare(g_sys.SystemDir)) return true;
  // For "\\srv\share" the backslash after "srv" has no other after it, so the share root is
  // protected; "\\srv\share\dir" is not.
  if (p.starts_with(L"\\\\")) {
    const size_t share = p.find(L'\\', 2);
    return share == std::wstring::npos || p.find(L'\\', share + 1) == std::wstring::npos;
  }
  return false;
}

}  // namespace

bool FillResultFromMonitorFile(const std::wstring& mrbFile) {
  TheUi().SetBusy(true);
  ClearResult();
  const auto bytes = ReadBytes(mrbFile);
  if (bytes) {
    for (const MonitorEntry& e : ReadMonitorResult(*bytes)) {
      // Only kind 0 entries are checked against protected directories.
      if (e.kind == 0 && IsProtectedDirectory(e.path)) continue;
      if (e.kind == 9 && Trim(e.name).empty()) continue;  // a whole root
      std::wstring content = e.content;
      if (e.kind == 3) content = LinkReferenceTo(e.path + e.name);
      AddEntry(e.kind, e.name, e.path, 0, content, e.extra, e.descr);
    }
  }
  TheUi().SetBusy(false);
  return bytes.has_value();
}

void EvaluateMonitorResult(const std::wstring& mrbFile, const std::wstring& title) {
  FillResultFromMonitorFile(mrbFile);
  std::wstring label;
  // An empty label asks whether to discard: Yes returns without saving, No asks again; an invalid
  // label also asks again.
  for (;;) {
    label = TheUi().InputBox(L"Bitte korrigieren Sie ggf. die Bezeichnung der überwachten Installation:",
                             L"Bezeichnung", title);
    if (label.empty()) {
      if (TheUi().Message(L"Möchten Sie das Überwachungsergebnis wirklich verwerfen?", L"Verwerfen?",
                          MsgIcon::Question, MsgButtons::YesNo, true) == MsgResult::Yes)
        return;
      continue;
    }
    if (IsValidName(label, true)) break;
  }
  MarkEntries(-1);
  if (!SaveResult(label)) {
    TheUi().Message(L"Das Ergebnis der Überwachung konnte nicht gespeichert werden!", L"Fehler!",
                    MsgIcon::Stop);
  }
  if (TheUi().Message(L"Möchten Sie das Ergebnis der Überwachung jetzt anschauen?", L"Ergebnis ansehen?",
                      MsgIcon::Question, MsgButtons::YesNo, true) == MsgResult::Yes) {
    // Run state is set before the result window opens.
    g_run.CurrentFunctionTitle = L"löschen";
    g_run.FunctionState = 0;
    ShowResultWindow(label);
  }
}

}  // namespace vx
