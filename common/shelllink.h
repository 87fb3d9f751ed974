#pragma once
// Shortcut files (".lnk", and ".pif" which the shell opens the same way) through
// the system's shell-link object, wide interfaces throughout. COM must be
// initialised on the calling thread (the program calls OleInitialize at start).
//
// Change codes passed to Changed, one per kind of change:
//   0 Arguments   1 Description   2 HotKey   3 IconLocation   4 IconIndex
//   5 target (SetPathName, SetItemIDList, SetRelativePathName)
//   6 WindowStyle   7 WorkingDirectory   8 Refresh
//   9 LoadFromFile, and SaveToFile with a file name and "remember"
// Every code but 9 marks the object dirty. A new target that is itself a
// shortcut is followed: its settings are copied into this object, so a chain of
// shortcuts ends up as a copy of the last one.
#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

struct IShellLinkW;
struct IStream;
struct _ITEMIDLIST;
struct IPersistFile;
struct IPersistStream;

namespace vx {

inline constexpr DWORD kLinkOpenMode = 18;  // STGM_READWRITE | STGM_SHARE_EXCLUSIVE
// PathName formats (the platform's SLGP_* flags).
inline constexpr int kLinkPathShort = 1;
inline constexpr int kLinkPathUnc = 2;

enum LinkChange : int {
  kLinkArguments = 0,
  kLinkDescription = 1,
  kLinkHotKey = 2,
  kLinkIconLocation = 3,
  kLinkIconIndex = 4,
  kLinkPath = 5,
  kLinkWindowStyle = 6,
  kLinkWorkingDirectory = 7,
  kLinkRefresh = 8,
  kLinkFile = 9,
};

class clShellLink {
 public:
  clShellLink();
  // SaveOnTerminate: a dirty object with a file name is saved to it first.
  ~clShellLink();
  clShellLink(const clShellLink&) = delete;
  clShellLink& operator=(const clShellLink&) = delete;

  // False when the system has no shell-link object (COM not initialised):
  // every getter then returns empty text / 0 and every operation fails.
  bool Valid() const { return link_ != nullptr; }

  std::wstring Arguments() const;
  void SetArguments(std::wstring_view value);
  std::wstring Description() const;
  void SetDescription(std::wstring_view value);
  WORD HotKey() const;
  void SetHotKey(WORD value);
  std::wstring IconLocation() const;
  void SetIconLocation(std::wstring_view value);  // keeps IconIndex
  int IconIndex() const;
  void SetIconIndex(int value);  // keeps IconLocation
  // Passed through unchanged; the caller frees the list it gets (CoTaskMemFree).
  _ITEMIDLIST* ItemIDList() const;
  void SetItemIDList(const _ITEMIDLIST* value);
  // format: path flags for the system (kLinkPathShort, kLinkPathUnc).
  std::wstring PathName(int format) const;
  void SetPathName(std::wstring_view value);
  void SetRelativePathName(std::wstring_view path);
  int WindowStyle() const;
  void SetWindowStyle(int value);
  std::wstring WorkingDirectory() const;
  void SetWorkingDirectory(std::wstring_view value);
  // mode: resolve flags; with the no-user-interface flag (2) msTimeOut goes into
  // the high word.
  HRESULT Refresh(DWORD mode, HWND owner, WORD msTimeOut);

  // file empty: save to the current file (filename()), IsDirty cleared.
  // file given, remember: save there, filename() = file, IsDirty cleared, code 9.
  // file given, no remember: a copy; filename() and IsDirty stay.
  HRESULT SaveToFile(std::wstring_view file, bool remember);
  // filename() = file and code 9 when the load succeeds; IsDirty is unchanged.
  HRESULT LoadFromFile(std::wstring_view file, DWORD mode);
  HRESULT LoadFromStream(IStream* stream);
  HRESULT SaveToStream(IStream* stream);  // clears the object's own dirty state

  bool SaveOnTerminate = true;
  const std::wstring& filename() const { return filename_; }
  bool IsDirty() const { return dirty_; }

  // Opens PathName(kLinkPathUnc) through the shell with Arguments,
  // WorkingDirectory and WindowStyle. error is 0 on success (instance > 32);
  // otherwise 53 (file not found), 76 (path not found), 7 (out of memory) or
  // 51 with description "Interner Fehler: <result>".
  struct ExecuteResult {
    INT_PTR instance = 0;
    int error = 0;
    std::wstring description;
  };
  ExecuteResult Execute(HWND owner);

  std::function<void(int)> Changed;

 private:
  void OnChange(int code);
  void FollowLinkTarget();
  void CopyFrom(const clShellLink& other);

  IShellLinkW* link_ = nullptr;
  IPersistFile* file_ = nullptr;
  IPersistStream* stream_ = nullptr;
  std::wstring filename_;
  bool dirty_ = false;
  int followDepth_ = 0;  // shortcut chains being followed below this object
};

// Target (PathName(kLinkPathUnc)), working directory and icon location of a
// shortcut file. Never fails: a missing or unreadable file gives empty texts.
struct LinkInfo {
  std::wstring target;
  std::wstring workingDirectory;
  std::wstring iconLocation;
};
LinkInfo ReadLink(std::wstring_view linkFile);
// Loads the shortcut file, sets target, working directory and icon location
// (its icon index stays) and saves it to the same file. False when loading or
// saving failed; the file is then unchanged.
bool RewriteLinkFile(std::wstring_view linkFile, const LinkInfo& info);

}  // namespace vx
