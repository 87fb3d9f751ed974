#pragma once
// Drives a modal window from inside its own message loop: a thread timer looks
// for a visible window of this thread with the given caption and hands it to the
// action once. Should the window still be open two seconds after the action (or
// never appear while some other dialog of ours waits), the driver ends that
// dialog itself, so that a faulty window fails its test instead of hanging it.
#include <windows.h>

#include <functional>
#include <string>
#include <utility>

namespace vx::test {

// A visible top-level window of this thread with the caption, or with none
// given the first visible dialog; nullptr when there is none.
inline HWND FindThreadDialog(const std::wstring* caption) {
  struct Search {
    const std::wstring* caption;
    HWND found;
  } s{caption, nullptr};
  auto match = [](HWND h, LPARAM lp) -> BOOL {
    auto* s = reinterpret_cast<Search*>(lp);
    if (!::IsWindowVisible(h)) return TRUE;
    wchar_t text[512] = {};
    ::GetWindowTextW(h, text, 512);
    wchar_t cls[64] = {};
    ::GetClassNameW(h, cls, 64);
    if (s->caption ? *s->caption == text : std::wstring(cls) == L"#32770") {
      s->found = h;
      return FALSE;
    }
    return TRUE;
  };
  ::EnumThreadWindows(::GetCurrentThreadId(), match, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

class ModalDriver {
 public:
  ModalDriver(std::wstring caption, std::function<void(HWND)> action)
      : caption_(std::move(caption)), action_(std::move(action)) {
    active_ = this;
    timer_ = ::SetTimer(nullptr, 0, 10, &ModalDriver::Tick);
  }
  ~ModalDriver() {
    ::KillTimer(nullptr, timer_);
    active_ = nullptr;
  }
  ModalDriver(const ModalDriver&) = delete;
  ModalDriver& operator=(const ModalDriver&) = delete;

  bool Acted() const { return acted_; }
  bool ForcedClose() const { return forced_; }

 private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    ModalDriver* self = active_;
    if (!self) return;
    ++self->ticks_;
    if (!self->acted_) {
      if (HWND w = FindThreadDialog(&self->caption_)) {
        self->acted_ = true;
        self->ticks_ = 0;
        self->action_(w);
        return;
      }
    }
    if (self->ticks_ > 200) {
      if (HWND stuck = FindThreadDialog(self->acted_ ? &self->caption_ : nullptr)) {
        self->forced_ = true;
        ::EndDialog(stuck, IDABORT);
      }
    }
  }

  static inline ModalDriver* active_ = nullptr;
  std::wstring caption_;
  std::function<void(HWND)> action_;
  UINT_PTR timer_ = 0;
  int ticks_ = 0;
  bool acted_ = false;
  bool forced_ = false;
};

// Posts a key press to the window that has the focus inside `dialog` (or to the
// dialog itself), where the modal loop's IsDialogMessage sees it as the user's.
inline void PressKey(HWND dialog, WPARAM key) {
  HWND focus = ::GetFocus();
  HWND target = focus && (focus == dialog || ::IsChild(dialog, focus)) ? focus : dialog;
  ::PostMessageW(target, WM_KEYDOWN, key, 1);
  ::PostMessageW(target, WM_KEYUP, key, 0xC0000001);
}

}  // namespace vx::test
