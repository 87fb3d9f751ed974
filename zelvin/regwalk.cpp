#include "zelvin/regwalk.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "common/text.h"
#include "common/unique.h"
#include "zelvin/regtext.h"

namespace vx::zelvin {
namespace {

constexpr size_t kMaxDepth = 512;
constexpr size_t kFirstTry = 4096;

struct Root { const wchar_t* name; HKEY key; };
const Root kRoots[] = {
    {L"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE}, {L"HKEY_USERS", HKEY_USERS},
    {L"HKEY_CURRENT_USER", HKEY_CURRENT_USER},   {L"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG},
    {L"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},   {L"HKEY_DYN_DATA", HKEY_DYN_DATA},
};

bool LessNoCase(const std::wstring& a, const std::wstring& b) {
  return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                static_cast<int>(b.size()), TRUE) == CSTR_LESS_THAN;
}

struct Buffers {
  std::vector<wchar_t> name = std::vector<wchar_t>(512);
  std::vector<BYTE> data = std::vector<BYTE>(kFirstTry);
};

void ReadKey(HKEY h, const std::wstring& path, Buffers& b, std::vector<std::wstring>& subkeys,
             std::vector<std::wstring>& values) {
  for (DWORD i = 0;; ++i) {
    DWORD n = static_cast<DWORD>(b.name.size());
    LONG r = ::RegEnumKeyExW(h, i, b.name.data(), &n, nullptr, nullptr, nullptr, nullptr);
    if (r == ERROR_MORE_DATA) {  // a name longer than the buffer
      if (b.name.size() >= (1u << 20)) break;
      b.name.resize(b.name.size() * 2);
      --i;
      continue;
    }
    if (r != ERROR_SUCCESS) break;
    subkeys.emplace_back(b.name.data(), n);
  }
  for (DWORD i = 0;; ++i) {
    // First with a small window of the buffer (a value's data is copied through
    // the wine server; most values are short). A value that does not fit is
    // read again with room for the key's largest.
    DWORD n = static_cast<DWORD>(b.name.size());
    DWORD size = static_cast<DWORD>(std::min<size_t>(b.data.size(), kFirstTry));
    DWORD type = 0;
    LONG r = ::RegEnumValueW(h, i, b.name.data(), &n, nullptr, &type, b.data.data(), &size);
    if (r == ERROR_MORE_DATA) {
      DWORD maxName = 0, maxData = 0;
      ::RegQueryInfoKeyW(h, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         &maxName, &maxData, nullptr, nullptr);
      const size_t wantName = std::max<size_t>(b.name.size(), maxName + 1);
      const size_t wantData = std::max<size_t>({b.data.size(), size_t{maxData}, size_t{size}});
      if (wantData > (256u << 20) || wantName > (1u << 20)) continue;  // not a real value
      b.name.resize(wantName);
      b.data.resize(wantData);
      n = static_cast<DWORD>(b.name.size());
      size = static_cast<DWORD>(b.data.size());
      r = ::RegEnumValueW(h, i, b.name.data(), &n, nullptr, &type, b.data.data(), &size);
    }
    if (r == ERROR_NO_MORE_ITEMS) break;
    if (r == ERROR_MORE_DATA) continue;  // too large to be a real value: skipped
    // Any other answer ends the key's values: a key that cannot be enumerated
    // (the performance counter keys below Perflib answer every index with
    // "invalid handle" under Wine) would otherwise be asked index after index
    // for four billion rounds.
    if (r != ERROR_SUCCESS) break;
    values.push_back(FormatValueLine(std::wstring_view(b.name.data(), n), type, b.data.data(),
                                     std::min<size_t>(size, b.data.size())));
  }
  (void)path;
}

// Each key is opened below its parent's open handle (a path from the root would
// be looked up again level by level for every key).
void Walk(HKEY parent, const std::wstring& sub, const std::wstring& path, size_t depth,
          Buffers& b, const RegVisitor& visit) {
  std::vector<std::wstring> subkeys, values;
  UniqueKey key;
  if (::RegOpenKeyExW(parent, sub.empty() ? nullptr : sub.c_str(), 0, KEY_READ, key.Put()) ==
      ERROR_SUCCESS)
    ReadKey(key.Get(), path, b, subkeys, values);
  if (visit.key) visit.key(path);
  if (visit.value)
    for (const auto& v : values) visit.value(path, v);
  if (!key || depth >= kMaxDepth) return;
  values.clear();
  std::sort(subkeys.begin(), subkeys.end(), LessNoCase);
  for (const auto& name : subkeys) Walk(key.Get(), name, path + L"\\" + name, depth + 1, b, visit);
}

}  // namespace

bool WalkRegistry(const std::wstring& startKey, const RegVisitor& visit) {
  std::wstring start = startKey;
  while (!start.empty() && start.back() == L'\\') start.pop_back();
  const std::wstring upper = Upper(start);
  const Root* root = nullptr;
  for (const Root& r : kRoots)
    if (upper.compare(0, wcslen(r.name), r.name) == 0) {
      root = &r;
      break;
    }
  if (!root) return false;
  std::wstring sub = start.substr(wcslen(root->name));
  while (!sub.empty() && sub.front() == L'\\') sub.erase(0, 1);

  Buffers buffers;
  Walk(root->key, sub, start, 0, buffers, visit);
  return true;
}

}  // namespace vx::zelvin
