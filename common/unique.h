#pragma once
// Move-only owner of a platform handle. Each Traits names the handle type, its
// "no handle" value and how to close it:
//   struct Traits { using Handle = ...; static Handle Invalid(); static void Close(Handle); };
#include <windows.h>
#include <utility>

namespace vx {

template <class Traits>
class Unique {
 public:
  using Handle = typename Traits::Handle;
  Unique() noexcept : h_(Traits::Invalid()) {}
  explicit Unique(Handle h) noexcept : h_(h) {}
  Unique(Unique&& o) noexcept : h_(o.Release()) {}
  Unique& operator=(Unique&& o) noexcept {
    if (this != &o) Reset(o.Release());
    return *this;
  }
  Unique(const Unique&) = delete;
  Unique& operator=(const Unique&) = delete;
  ~Unique() { Reset(); }

  Handle Get() const noexcept { return h_; }
  explicit operator bool() const noexcept { return h_ != Traits::Invalid(); }
  Handle Release() noexcept { return std::exchange(h_, Traits::Invalid()); }
  void Reset(Handle h = Traits::Invalid()) noexcept {
    if (h_ != Traits::Invalid()) Traits::Close(h_);
    h_ = h;
  }
  // For out-parameters of platform calls: closes what is held first.
  Handle* Put() noexcept {
    Reset();
    return &h_;
  }

 private:
  Handle h_;
};

struct FileHandleTraits {  // CreateFile: INVALID_HANDLE_VALUE
  using Handle = HANDLE;
  static Handle Invalid() { return INVALID_HANDLE_VALUE; }
  static void Close(Handle h) { ::CloseHandle(h); }
};
struct KernelHandleTraits {  // processes, threads, mutexes: nullptr
  using Handle = HANDLE;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle h) { ::CloseHandle(h); }
};
struct FindHandleTraits {
  using Handle = HANDLE;
  static Handle Invalid() { return INVALID_HANDLE_VALUE; }
  static void Close(Handle h) { ::FindClose(h); }
};
struct RegKeyTraits {
  using Handle = HKEY;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle h) { ::RegCloseKey(h); }
};
struct ModuleTraits {
  using Handle = HMODULE;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle h) { ::FreeLibrary(h); }
};

using UniqueFile = Unique<FileHandleTraits>;
using UniqueHandle = Unique<KernelHandleTraits>;
using UniqueFind = Unique<FindHandleTraits>;
using UniqueKey = Unique<RegKeyTraits>;
using UniqueModule = Unique<ModuleTraits>;

}  // namespace vx
