#pragma once
// The registry walk of a snapshot. A key path is a root name followed by "\"
// and the subkey names; the root is chosen by the path's beginning, tested in
// this order: HKEY_LOCAL_MACHINE, HKEY_USERS, HKEY_CURRENT_USER,
// HKEY_CURRENT_CONFIG, HKEY_CLASSES_ROOT, HKEY_DYN_DATA. A path with none of
// them selects nothing.
//
// From the start key every key below it is visited once, start key first, then
// depth first (each key opened below its parent) with the subkeys of each key in ascending order of an ordinal
// case-insensitive comparison. Keys are opened for reading only; a key that
// cannot be opened still gets its key call but has no values and no subkeys.
// Values are read whole, however long (the buffer grows on demand).
#include <cstdint>
#include <functional>
#include <string>

namespace vx::zelvin {

struct RegVisitor {
  std::function<void(const std::wstring& keyPath)> key;
  std::function<void(const std::wstring& keyPath, const std::wstring& valueLine)> value;
};

// False when the start key names no known root.
bool WalkRegistry(const std::wstring& startKey, const RegVisitor& visit);

}  // namespace vx::zelvin
