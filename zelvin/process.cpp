/*
 * Finds this process's parent id from a process snapshot. The id is accepted only while that
 * process is still running and was created no later than this one. Any failed query gives 0.
 */
#include "zelvin/process.h"

#include <windows.h>
#include <tlhelp32.h>

#include "common/unique.h"

namespace vx::zelvin {
namespace {

bool CreationTime(HANDLE process, ULONGLONG& t) {
  FILETIME created, exited, kernel, user;
  if (!::GetProcessTimes(process, &created, &exited, &kernel, &user)) return false;
  // The FILETIME halves are combined into one 100-ns count so that creation times compare as
  // integers.
  t = (ULONGLONG{created.dwHighDateTime} << 32) | created.dwLowDateTime;
  return true;
}

}  // namespace

uint32_t ParentProcessId() {
  const DWORD self = ::GetCurrentProcessId();
  DWORD parent = 0;
  {
    // The inner scope closes the snapshot before the parent is opened.
    UniqueFile snap(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snap) return 0;
    PROCESSENTRY32W pe{};
    pe.dwSize = sizeof pe;
    for (BOOL ok = ::Process32FirstW(snap.Get(), &pe); ok; ok = ::Process32NextW(snap.Get(), &pe))
      if (pe.th32ProcessID == self) {
        parent = pe.th32ParentProcessID;
        break;
      }
  }
  if (parent == 0) return 0;
  UniqueHandle p(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, parent));
  ULONGLONG parentTime = 0, selfTime = 0;
  if (!p || !CreationTime(p.Get(), parentTime) || !CreationTime(::GetCurrentProcess(), selfTime))
    return 0;
  DWORD code = 0;
  // An exit code of STILL_ACTIVE means the process is running, and an ended parent gives 0.
  if (!::GetExitCodeProcess(p.Get(), &code) || code != STILL_ACTIVE) return 0;
  return parentTime <= selfTime ? parent : 0;
}

}  // namespace vx::zelvin
