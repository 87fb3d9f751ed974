/*
 * Drives a running program's windows from a test: starting and ending its process, finding its
 * visible top-level windows by title, reading message box text, pressing buttons, reading
 * tree-view items and clicking tabs. Window searches poll EnumWindows every 50 ms until a match or
 * the timeout. Tree and tab queries pass through RemoteBlock, which places the structure in the
 * target process when the control belongs to another process so the control can fill it, and uses
 * the local structure otherwise. TreeViewItems flattens a whole tree through TreeViewText into
 * indented lines paired with their item handles.
 */
#include "tests/support/uidriver.h"

#include <cstddef>

namespace vx::test {

Program::Program(const std::wstring& exe, const std::wstring& args) {
  // The executable path is quoted so spaces in it survive; args follow unchanged.
  std::wstring cmd = L"\"" + exe + L"\" " + args;
  STARTUPINFOW si{};
  si.cb = sizeof si;
  // On failure pi_ is zeroed, so Wait returns -1 and the destructor does nothing; on success it
  // waits up to 5 s for the program to be idle for input before the test looks for windows.
  if (!::CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi_))
    pi_ = {};
  else
    ::WaitForInputIdle(pi_.hProcess, 5000);
}

Program::~Program() {
  if (!pi_.hProcess) return;
  // A zero wait checks without blocking; a program still running is terminated with exit code 99
  // and waited on for up to 5 s before the handles close.
  if (::WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT) {
    ::TerminateProcess(pi_.hProcess, 99);
    ::WaitForSingleObject(pi_.hProcess, 5000);
  }
  ::CloseHandle(pi_.hThread);
  ::CloseHandle(pi_.hProcess);
}

int Program::Wait(DWORD timeoutMs) {
  // -1 means no process or not finished in time; the program keeps running.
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
  // Skips windows of other processes, hidden windows and titles that differ in any character, case
  // included; returning TRUE continues the enumeration.
  if (pid != s->pid || !::IsWindowVisible(h) || WindowTitle(h) != *s->title) return TRUE;
  // A null class accepts any window class.
  if (s->cls) {
    wchar_t c[128] = L"";
    ::GetClassNameW(h, c, 128);
    if (std::wstring(c) != s->cls) return TRUE;
  }
  s->found = h;
  // Returning FALSE stops EnumWindows at the first match.
  return FALSE;
}
}  // namespace

HWND WaitForWindow(DWORD pid, const std::wstring& title, const wchar_t* cls, DWORD timeoutMs) {
  // Unsigned subtraction of GetTickCount values gives the right elapsed time even when the counter
  // wraps.
  const DWORD start = ::GetTickCount();
  do {
    // The loop runs at least once, so a timeout of 0 still makes one search.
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

// Posting returns before the dialog handles the click; lParam carries the button's own handle as a
// real click's notification does.
void PressButton(HWND dialog, int id) {
  ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

namespace {
// Control messages whose lParam points to a structure (tree items, tab
// rectangles) are not carried across processes: the control reads and writes
// the structure in its own address space. For a window of another process the
// structure lives in a block of that process's memory, written before and read
// back after the message.
class RemoteBlock {
 public:
  RemoteBlock(HWND window, size_t bytes) : bytes_(bytes) {
    DWORD pid = 0;
    ::GetWindowThreadProcessId(window, &pid);
    // A window of this process leaves remote_ null, so At, Put and Get work on the local block.
    if (pid == ::GetCurrentProcessId()) return;
    process_ = ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    // If OpenProcess or VirtualAllocEx fails, remote_ also stays null and the control is given
    // local addresses.
    if (process_)
      remote_ = ::VirtualAllocEx(process_, nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  }
  ~RemoteBlock() {
    if (remote_) ::VirtualFreeEx(process_, remote_, 0, MEM_RELEASE);
    if (process_) ::CloseHandle(process_);
  }
  RemoteBlock(const RemoteBlock&) = delete;
  RemoteBlock& operator=(const RemoteBlock&) = delete;
  bool Remote() const { return remote_ != nullptr; }
  // The address the control is given for the local block's byte offset.
  void* At(void* local, size_t offset) const {
    // The offset keeps pointers inside the block valid in the other process, e.g. pszText becomes
    // the remote base plus the offset of the text field.
    return remote_ ? static_cast<char*>(remote_) + offset : static_cast<char*>(local) + offset;
  }
  void Put(const void* local) const {
    if (remote_) ::WriteProcessMemory(process_, remote_, local, bytes_, nullptr);
  }
  void Get(void* local) const {
    if (remote_) ::ReadProcessMemory(process_, remote_, local, bytes_, nullptr);
  }

 private:
  size_t bytes_;
  HANDLE process_ = nullptr;
  void* remote_ = nullptr;
};
}  // namespace

std::wstring TreeViewText(HWND tree, HTREEITEM h) {
  struct Block {
    TVITEMW item;
    wchar_t text[1024];
  } b{};
  RemoteBlock remote(tree, sizeof b);
  b.item.mask = TVIF_TEXT;
  b.item.hItem = h;
  // pszText is set before Put because Put copies the whole block, that pointer included.
  b.item.pszText = static_cast<wchar_t*>(remote.At(&b, offsetof(Block, text)));
  b.item.cchTextMax = 1024;
  remote.Put(&b);
  ::SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(remote.At(&b, 0)));
  remote.Get(&b);
  // Ensures a terminator even when the text filled the buffer.
  b.text[1023] = L'\0';
  return b.text;
}

void ClickTab(HWND tabs, int index) {
  RECT r{};
  // Nothing is written before the message, since TCM_GETITEMRECT only fills the rectangle; Get
  // copies it back.
  RemoteBlock remote(tabs, sizeof r);
  ::SendMessageW(tabs, TCM_GETITEMRECT, index, reinterpret_cast<LPARAM>(remote.At(&r, 0)));
  remote.Get(&r);
  // e.g. a tab at left 10, right 70, top 2, bottom 22 is clicked at (40, 12) in the tab control's
  // client coordinates.
  const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  ::PostMessageW(tabs, WM_LBUTTONDOWN, MK_LBUTTON, at);
  ::PostMessageW(tabs, WM_LBUTTONUP, 0, at);
}

// Polls like WaitForWindow but matches titles by prefix and ignores the class; the captureless
// lambda converts to the callback type EnumWindows takes.
HWND WaitForWindowStartingWith(DWORD pid, const std::wstring& prefix, DWORD timeoutMs) {
  struct Search {
    DWORD pid;
    const std::wstring* prefix;
    HWND found;
  };
  const DWORD start = ::GetTickCount();
  do {
    Search s{pid, &prefix, nullptr};
    ::EnumWindows(
        [](HWND h, LPARAM lp) -> BOOL {
          auto* s = reinterpret_cast<Search*>(lp);
          DWORD owner = 0;
          ::GetWindowThreadProcessId(h, &owner);
          if (owner != s->pid || !::IsWindowVisible(h) || !WindowTitle(h).starts_with(*s->prefix))
            return TRUE;
          s->found = h;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&s));
    if (s.found) return s.found;
    ::Sleep(50);
  } while (::GetTickCount() - start < timeoutMs);
  return nullptr;
}

namespace {
void CollectTreeItems(HWND tree, HTREEITEM h, int depth,
                      std::vector<std::pair<std::wstring, HTREEITEM>>& out) {
  // Walks siblings in order and descends depth-first, so items appear in the order a fully
  // expanded tree shows them.
  for (; h; h = TreeView_GetNextSibling(tree, h)) {
    // Two spaces per level, e.g. a grandchild named Docs becomes four spaces then Docs.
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
