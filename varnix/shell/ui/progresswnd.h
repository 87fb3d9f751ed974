#pragma once
// The progress window of the long operations and its animation. One progress
// window exists at a time: the first ProgressBegin or ProgressUpdate of WinUi
// creates it, ProgressClose (or the end of its owner) destroys it.
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "common/ui/window.h"
#include "varnix/shell/ui.h"

namespace vx {

// The system's animation control ("SysAnimate32") inside a transparent frame of
// the class "Static". The clip is an "AVI" resource of the program (uncompressed
// or RLE8, as the control requires); it plays endlessly from the first to the
// last frame. Destroy (also the destructor) stops it and removes both windows.
class clAnimate {
 public:
  clAnimate() = default;
  ~clAnimate() { Destroy(); }
  clAnimate(const clAnimate&) = delete;
  clAnimate& operator=(const clAnimate&) = delete;

  // Frame at (x, y, width, height) in parent's client area, control filling it.
  bool Create(HWND parent, int x, int y, int width, int height);
  // Opens the clip and plays it; false when the clip cannot be opened (the
  // frame then stays empty).
  bool pPlay(int clipResourceId);
  void pStop();
  void Destroy();

  HWND Frame() const { return frame_; }
  HWND Control() const { return control_; }

 private:
  HWND frame_ = nullptr;
  HWND control_ = nullptr;
};

// Resource numbers of animation 0 (the default) and 1; any other number means none.
int AnimationClip(int animation);  // 0 when none

// Window layout in pixels. The step list's height is steps x line height x 1.3;
// the title text sits 36 pixels below the list's height, or at 90 without steps.
struct ProgressLayout {
  int stepsHeight = 0;  // 0: no step list
  int titleTop = 90;
};
ProgressLayout ComputeProgressLayout(int stepCount, int lineHeight, bool stepsVisible);

class ProgressWindow : public Dialog {
 public:
  // Creates the window hidden, owned by `owner` (so that it stays out of the
  // taskbar), centred over the active window, with the status panels filled
  // from the run state, CancelRequested cleared and animation 0 playing.
  bool Open(HWND owner);
  void Close();
  bool IsOpen() const { return hwnd_ && ::IsWindow(hwnd_); }

  void Begin(std::wstring_view caption, bool stopEnabled, const std::vector<std::wstring>& steps);
  void Update(const ProgressArgs& args);
  void Hit(bool reset);

  // What the window shows, for its callers' tests.
  int HitCount() const { return hits_; }
  int CurrentStep() const { return currentStep_; }
  int Animation() const { return animation_; }  // -1: none

 protected:
  BOOL OnInit() override;
  BOOL OnCommand(int id, int code, HWND ctl) override;
  BOOL OnNotify(NMHDR* hdr) override;
  INT_PTR OnMessage(UINT msg, WPARAM wp, LPARAM lp, bool& handled) override;

 private:
  void Layout();
  void PlayAnimation(int animation);
  void SetStepChecked(int index, bool on);
  void SetCurrentStep(int index);
  void SetPanel(int panel, std::wstring_view text);
  void DrawHits();
  void AddTip(HWND tool, UINT id, const RECT* rect, int textId);
  void PlacePanelTips();
  HWND StepList() const;
  int StepCount() const;

  clAnimate animate_;
  int animation_ = -1;
  int hits_ = 0;
  DWORD hitsDrawnAt_ = 0;     // tick count of the last drawn counter
  bool hitsPending_ = false;  // a count waits for the hit timer
  int currentStep_ = 0;
  int lineHeight_ = 13;
  bool stepsShown_ = false;
  bool ownChange_ = false;  // the step list accepts only our own changes
  HWND tips_ = nullptr;
};

// The open progress window, or nullptr.
ProgressWindow* CurrentProgressWindow();
// The open one, or a new one created over `owner`.
ProgressWindow& OpenProgressWindow(HWND owner);
void CloseProgressWindow();

// Registers the common-control classes these windows use (list view, progress
// and status bar, tooltips, animation) before their templates are loaded.
// Cheap to repeat.
void EnsureCommonControls();

// Owner for a window that must stay out of the taskbar: `owner` when it is a
// window, otherwise a hidden top-level window of this thread kept for the purpose.
HWND OwnerOrHidden(HWND owner);

}  // namespace vx
