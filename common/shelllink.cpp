// The shell-link interfaces are declared in a header that needs the window
// types (MSG); nothing here calls a window function, so this file alone lifts
// the logic folders' NOUSER.
#undef NOUSER
#include <windows.h>
#include <shellapi.h>
#include <shobjidl.h>

#include "common/shelllink.h"

// Ties the header's plain number for the open mode to the platform's flag values, so a mismatch
// stops the build.
static_assert(vx::kLinkOpenMode == (STGM_READWRITE | STGM_SHARE_EXCLUSIVE));

#include <vector>


namespace vx {
namespace {

// Texts come back through fixed buffers; these are large enough for any path
// the platform accepts, so a long target is never read back cut.
constexpr int kTextBuffer = 32768;
constexpr int kFollowLimit = 16;  // shortcut chains longer than this (or cycles) stop

// The class created in the constructor; FollowLinkTarget also compares a target file's class with
// it to tell whether the target is itself a shortcut.
const CLSID kShellLinkClass = {0x00021401, 0x0000, 0x0000,
                               {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// Copies a view into an owned string so c_str() gives the NUL-terminated text the setters take; a
// view need not end in NUL.
std::wstring Z(std::wstring_view s) { return std::wstring(s); }

template <class Get>
std::wstring ReadText(Get get) {
  std::vector<wchar_t> buf(kTextBuffer, L'\0');
  if (FAILED(get(buf.data(), kTextBuffer))) return {};
  // Forcing the last element to NUL makes the string end inside the buffer even when the getter
  // filled all of it.
  buf.back() = L'\0';
  return std::wstring(buf.data());
}

}  // namespace

// When creation fails all three pointers stay null and every member falls back on its empty or
// failing result; the persistence interfaces are queried separately, so file_ or stream_ alone may
// be null.
clShellLink::clShellLink() {
  if (FAILED(::CoCreateInstance(kShellLinkClass, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link_)))) {
    link_ = nullptr;
    return;
  }
  if (FAILED(link_->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file_))))
    file_ = nullptr;
  if (FAILED(link_->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&stream_))))
    stream_ = nullptr;
}

clShellLink::~clShellLink() {
  // Saves to the remembered file before the interfaces are released, in reverse order of
  // acquisition.
  if (SaveOnTerminate && dirty_ && !filename_.empty()) SaveToFile(L"", false);
  if (stream_) stream_->Release();
  if (file_) file_->Release();
  if (link_) link_->Release();
}

std::wstring clShellLink::Arguments() const {
  if (!link_) return {};
  return ReadText([&](wchar_t* b, int n) { return link_->GetArguments(b, n); });
}
void clShellLink::SetArguments(std::wstring_view value) {
  if (link_ && SUCCEEDED(link_->SetArguments(Z(value).c_str()))) OnChange(kLinkArguments);
}

std::wstring clShellLink::Description() const {
  if (!link_) return {};
  return ReadText([&](wchar_t* b, int n) { return link_->GetDescription(b, n); });
}
void clShellLink::SetDescription(std::wstring_view value) {
  if (link_ && SUCCEEDED(link_->SetDescription(Z(value).c_str()))) OnChange(kLinkDescription);
}

WORD clShellLink::HotKey() const {
  WORD key = 0;
  if (link_ && FAILED(link_->GetHotkey(&key))) key = 0;
  return key;
}
void clShellLink::SetHotKey(WORD value) {
  if (link_ && SUCCEEDED(link_->SetHotkey(value))) OnChange(kLinkHotKey);
}

std::wstring clShellLink::IconLocation() const {
  if (!link_) return {};
  int index = 0;
  return ReadText([&](wchar_t* b, int n) { return link_->GetIconLocation(b, n, &index); });
}
void clShellLink::SetIconLocation(std::wstring_view value) {
  // Passes the current IconIndex so setting the file keeps the index; SetIconIndex likewise passes
  // the current IconLocation.
  if (link_ && SUCCEEDED(link_->SetIconLocation(Z(value).c_str(), IconIndex())))
    OnChange(kLinkIconLocation);
}

int clShellLink::IconIndex() const {
  if (!link_) return 0;
  std::vector<wchar_t> buf(kTextBuffer, L'\0');
  int index = 0;
  if (FAILED(link_->GetIconLocation(buf.data(), kTextBuffer, &index))) return 0;
  return index;
}
void clShellLink::SetIconIndex(int value) {
  if (link_ && SUCCEEDED(link_->SetIconLocation(IconLocation().c_str(), value)))
    OnChange(kLinkIconIndex);
}

_ITEMIDLIST* clShellLink::ItemIDList() const {
  PIDLIST_ABSOLUTE list = nullptr;
  if (link_ && FAILED(link_->GetIDList(&list))) list = nullptr;
  return list;
}
void clShellLink::SetItemIDList(const _ITEMIDLIST* value) {
  if (link_ && SUCCEEDED(link_->SetIDList(value))) OnChange(kLinkPath);
}

std::wstring clShellLink::PathName(int format) const {
  if (!link_) return {};
  return ReadText([&](wchar_t* b, int n) {
    HRESULT hr = link_->GetPath(b, n, nullptr, static_cast<DWORD>(format));
    // S_FALSE counts as success for FAILED, so it becomes E_FAIL and ReadText returns empty text
    // instead of whatever the buffer holds.
    return hr == S_FALSE ? E_FAIL : hr;  // S_FALSE: no path (target is not a file)
  });
}
void clShellLink::SetPathName(std::wstring_view value) {
  if (link_ && SUCCEEDED(link_->SetPath(Z(value).c_str()))) OnChange(kLinkPath);
}
void clShellLink::SetRelativePathName(std::wstring_view path) {
  if (link_ && SUCCEEDED(link_->SetRelativePath(Z(path).c_str(), 0))) OnChange(kLinkPath);
}

int clShellLink::WindowStyle() const {
  int show = 0;
  if (link_ && FAILED(link_->GetShowCmd(&show))) show = 0;
  return show;
}
void clShellLink::SetWindowStyle(int value) {
  if (link_ && SUCCEEDED(link_->SetShowCmd(value))) OnChange(kLinkWindowStyle);
}

std::wstring clShellLink::WorkingDirectory() const {
  if (!link_) return {};
  return ReadText([&](wchar_t* b, int n) { return link_->GetWorkingDirectory(b, n); });
}
void clShellLink::SetWorkingDirectory(std::wstring_view value) {
  if (link_ && SUCCEEDED(link_->SetWorkingDirectory(Z(value).c_str())))
    OnChange(kLinkWorkingDirectory);
}

HRESULT clShellLink::Refresh(DWORD mode, HWND owner, WORD msTimeOut) {
  if (!link_) return E_NOINTERFACE;
  DWORD flags = mode;
  // With SLR_NO_UI the timeout fills the high word and mode keeps its low word: a timeout of 3000
  // gives 3000 << 16 joined with that low word. kLinkRefresh is reported whatever Resolve returns,
  // so a refresh marks the object dirty.
  if (mode & SLR_NO_UI) flags = (static_cast<DWORD>(msTimeOut) << 16) | (mode & 0xFFFF);
  HRESULT hr = link_->Resolve(owner, flags);
  OnChange(kLinkRefresh);
  return hr;
}

HRESULT clShellLink::SaveToFile(std::wstring_view file, bool remember) {
  if (!file_) return E_NOINTERFACE;
  if (file.empty()) {
    // Not every shell-link object accepts a null name for "the current file":
    // name it.
    if (filename_.empty()) return E_INVALIDARG;
    // No change code fires here, unlike a save under a new remembered name.
    const HRESULT hr = file_->Save(filename_.c_str(), TRUE);
    if (FAILED(hr)) return hr;
    file_->SaveCompleted(filename_.c_str());
    dirty_ = false;
    return hr;
  }
  const std::wstring name(file);
  const HRESULT hr = file_->Save(name.c_str(), remember ? TRUE : FALSE);
  // A copy (remember false) returns here, leaving filename_, dirty_ and the change codes
  // untouched.
  if (FAILED(hr) || !remember) return hr;
  file_->SaveCompleted(name.c_str());
  filename_ = name;
  dirty_ = false;
  OnChange(kLinkFile);
  return hr;
}

HRESULT clShellLink::LoadFromFile(std::wstring_view file, DWORD mode) {
  if (!file_) return E_NOINTERFACE;
  const std::wstring name(file);
  const HRESULT hr = file_->Load(name.c_str(), mode);
  if (FAILED(hr)) return hr;
  filename_ = name;
  OnChange(kLinkFile);
  return hr;
}

HRESULT clShellLink::LoadFromStream(IStream* stream) {
  if (!stream_ || !stream) return E_INVALIDARG;
  return stream_->Load(stream);
}

HRESULT clShellLink::SaveToStream(IStream* stream) {
  if (!stream_ || !stream) return E_INVALIDARG;
  return stream_->Save(stream, TRUE);
}

clShellLink::ExecuteResult clShellLink::Execute(HWND owner) {
  ExecuteResult r;
  const std::wstring path = PathName(kLinkPathUnc), args = Arguments(),
                     dir = WorkingDirectory();
  r.instance = reinterpret_cast<INT_PTR>(::ShellExecuteW(
      owner, L"open", path.c_str(), args.empty() ? nullptr : args.c_str(),
      dir.empty() ? nullptr : dir.c_str(), WindowStyle()));
  // Above 32 is success and error stays 0; lower results are ShellExecute's error codes, mapped to
  // the numbers listed in the header.
  if (r.instance > 32) return r;
  switch (r.instance) {
    case 2: r.error = 53; break;
    case 3: r.error = 76; break;
    case 0: r.error = 7; break;
    default:
      r.error = 51;
      r.description = L"Interner Fehler: " + std::to_wstring(r.instance);
  }
  return r;
}

// Following runs before Changed is called, so for a target that is a shortcut the listener first
// gets the codes of the copied settings and this call's code 5 last.
void clShellLink::OnChange(int code) {
  if (code != kLinkFile) dirty_ = true;
  if (code == kLinkPath) FollowLinkTarget();
  if (Changed) Changed(code);
}

// A target that is itself a shortcut: take over that shortcut's settings. The
// copied PathName comes back here, so a chain is followed to its end; the depth
// limit stops cycles (a shortcut pointing at itself or at one that points back).
void clShellLink::FollowLinkTarget() {
  // CopyFrom's SetPathName re-enters OnChange and FollowLinkTarget on this same object, so the
  // depth lives here; each level adds one, so at most 16 nested copies run.
  if (followDepth_ >= kFollowLimit) return;
  const std::wstring target = PathName(kLinkPathShort);
  if (target.empty()) return;
  CLSID cls{};
  if (FAILED(::GetClassFile(target.c_str(), &cls)) || !IsEqualCLSID(cls, kShellLinkClass)) return;
  // A temporary object reads the target; SaveOnTerminate false keeps its destructor from writing,
  // and its load fires only kLinkFile, which does not follow further.
  clShellLink other;
  other.SaveOnTerminate = false;
  if (FAILED(other.LoadFromFile(target, kLinkOpenMode))) return;
  ++followDepth_;
  CopyFrom(other);
  --followDepth_;
}

// SetIconIndex comes first: it keeps this object's old file with other's index, and
// SetIconLocation then sets other's file keeping that index, so both end copied. SetPathName may
// follow a further shortcut, after which window style and working directory are set again from
// other.
void clShellLink::CopyFrom(const clShellLink& other) {
  SetArguments(other.Arguments());
  SetDescription(other.Description());
  SetHotKey(other.HotKey());
  SetIconIndex(other.IconIndex());
  SetIconLocation(other.IconLocation());
  SetPathName(other.PathName(kLinkPathUnc));
  SetWindowStyle(other.WindowStyle());
  SetWorkingDirectory(other.WorkingDirectory());
}

// SaveOnTerminate false so reading never writes back; an empty name or failed load gives the empty
// LinkInfo.
LinkInfo ReadLink(std::wstring_view linkFile) {
  LinkInfo info;
  clShellLink link;
  link.SaveOnTerminate = false;
  if (linkFile.empty() || FAILED(link.LoadFromFile(linkFile, kLinkOpenMode))) return info;
  info.target = link.PathName(kLinkPathUnc);
  info.workingDirectory = link.WorkingDirectory();
  info.iconLocation = link.IconLocation();
  return info;
}

bool RewriteLinkFile(std::wstring_view linkFile, const LinkInfo& info) {
  clShellLink link;
  link.SaveOnTerminate = false;
  if (linkFile.empty() || FAILED(link.LoadFromFile(linkFile, kLinkOpenMode))) return false;
  // The target is set first: if it is a shortcut, following copies its settings, and the working
  // directory and icon location set next replace the copied ones.
  link.SetPathName(info.target);
  link.SetWorkingDirectory(info.workingDirectory);
  link.SetIconLocation(info.iconLocation);
  return SUCCEEDED(link.SaveToFile(L"", false));
}

}  // namespace vx
