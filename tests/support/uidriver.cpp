#include "tests/support/uidriver.h"

namespace vx::test {

Program::Program(const std::wstring& exe, const std::wstring& args) {
  std::wstring cmd = L"\"" + exe + L"\" " + args;
  STARTUPINFOW si{};
  si.cb = sizeof si;
  if (!::CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi_))
    pi_ = {};
  else
    ::WaitForInputIdle(pi_.hProcess, 5000);
}

Program::~Program() {
  if (!pi_.hProcess) return;
  if (::WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT) {
    ::TerminateProcess(pi_.hProcess, 99);
    ::WaitForSingleObject(pi_.hProcess, 5000);
  }
  ::CloseHandle(pi_.hThread);
  ::CloseHandle(pi_.hProcess);
}

int Program::Wait(DWORD timeoutMs) {
  if (!pi_.hProcess || ::WaitForSingleObject(pi_.hProcess, timeoutMs) != WAIT_OBJECT_0) return -1;
  DWORD code = 0;
  ::GetExitCodeProcess(pi_.hProcess, &code);
  return static_cast<int>(code);
}

std::wstring WindowTitle(HWND h) {
  wchar_t buf[512] = L"";
  ::GetWindowTextW(h, buf, 512);
  return buf;
}

namespace {
struct Search {
  DWORD pid;
  const std::wstring* title;
  const wchar_t* cls;
  HWND found;
};

BOOL CALLBACK Visit(HWND h, LPARAM lp) {
  auto* s = reinterpret_cast<Search*>(lp);
  DWORD pid = 0;
  ::GetWindowThreadProcessId(h, &pid);
  if (pid != s->pid || !::IsWindowVisible(h) || WindowTitle(h) != *s->title) return TRUE;
  if (s->cls) {
    wchar_t c[128] = L"";
    ::GetClassNameW(h, c, 128);
    if (std::wstring(c) != s->cls) return TRUE;
  }
  s->found = h;
  return FALSE;
}
}  // namespace

HWND WaitForWindow(DWORD pid, const std::wstring& title, const wchar_t* cls, DWORD timeoutMs) {
  const DWORD start = ::GetTickCount();
  do {
    Search s{pid, &title, cls, nullptr};
    ::EnumWindows(&Visit, reinterpret_cast<LPARAM>(&s));
    if (s.found) return s.found;
    ::Sleep(50);
  } while (::GetTickCount() - start < timeoutMs);
  return nullptr;
}

std::wstring MessageBoxText(HWND box) {
  wchar_t buf[4096] = L"";
  ::GetDlgItemTextW(box, 0xFFFF, buf, 4096);  // the static text of a message box
  return buf;
}

void PressButton(HWND dialog, int id) {
  ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

std::wstring TreeViewText(HWND tree, HTREEITEM h) {
  wchar_t buf[1024] = {};
  TVITEMW item{};
  item.mask = TVIF_TEXT;
  item.hItem = h;
  item.pszText = buf;
  item.cchTextMax = 1024;
  TreeView_GetItem(tree, &item);
  return buf;
}

namespace {
void CollectTreeItems(HWND tree, HTREEITEM h, int depth,
                      std::vector<std::pair<std::wstring, HTREEITEM>>& out) {
  for (; h; h = TreeView_GetNextSibling(tree, h)) {
    out.emplace_back(std::wstring(static_cast<size_t>(depth) * 2, L' ') + TreeViewText(tree, h), h);
    CollectTreeItems(tree, TreeView_GetChild(tree, h), depth + 1, out);
  }
}
}  // namespace

std::vector<std::pair<std::wstring, HTREEITEM>> TreeViewItems(HWND tree) {
  std::vector<std::pair<std::wstring, HTREEITEM>> out;
  CollectTreeItems(tree, TreeView_GetRoot(tree), 0, out);
  return out;
}

}  // namespace vx::test
