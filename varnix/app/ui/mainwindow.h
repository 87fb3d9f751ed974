#pragma once
// The main window: the single event loop of the program. A fixed-size window
// (7410 x 5595 twips) with a strip of six tabs over four pages:
//   tab 1       welcome page (bold welcome text, "Besen", help, ShowWelcome)
//   tabs 2..5   the function page: up to six picture buttons built from the
//               string table (tab * 1000 + i * 10 caption, + 1 explanation)
//   tab 6       the services page: a second tab strip over the settings,
//               backup, update and script pages
// The pages are child dialogs (main.rc); everything they report comes to the
// main window. Closing the window runs the shutdown (settings written back)
// whatever the reason; it never refuses.
//
// Touching a function button starts the touch timer: after 500 ms the spoken
// explanation plays and the explanation balloon shows, 8 s later the balloon
// goes again. Any key released in the window lets go of the touched button.
#include <windows.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace vx {

// The function buttons' sounds: a file to play asynchronously, or an empty name
// to stop what plays. Tests put a recorder here; nullptr is the system's player.
using SoundPlayer = void (*)(const std::wstring& file);
void SetSoundPlayer(SoundPlayer player);

// The pop-up menu of a function button, shown at a screen point; returns the
// chosen command or 0. Tests put a chooser here; nullptr is the system's menu.
using MenuTracker = int (*)(HMENU menu, POINT screen);
void SetMenuTracker(MenuTracker tracker);

class MainPage;

class MainForm {
 public:
  static constexpr wchar_t kClassName[] = L"VarnixMain";
  static constexpr wchar_t kTitle[] = L"Varnix";
  static constexpr int kWidthTwips = 7410;
  static constexpr int kHeightTwips = 5595;
  static constexpr int kMaxButtons = 6;
  static constexpr UINT_PTR kTouchTimer = 1;
  // Posted when the window may have to take the activation back (see OnReactivate).
  static constexpr UINT kMsgReactivate = WM_APP + 1;
  static constexpr int kFirstTouchMs = 500;
  static constexpr int kSecondTouchMs = 8000;

  MainForm();
  ~MainForm();
  MainForm(const MainForm&) = delete;
  MainForm& operator=(const MainForm&) = delete;

  bool Create();  // hidden, with its pages and controls
  HWND Handle() const { return hwnd_; }
  // Destroying the window ends the message loop (the program's window does).
  void SetEndsProgram(bool on) { endsProgram_ = on; }

  // Position in twips (the settings file stores X and Y in twips).
  void MoveToTwips(int x, int y);
  void PositionTwips(int& x, int& y) const;
  void SizeTwips(int& w, int& h) const;

  // Start-up: the balloon out of sight, the welcome text, the backgrounds.
  void Prepare();
  // Start-up: the settings pages from g_settings and the system (with
  // LoadingSettings set, so that no box acts while it is filled).
  void LoadSettingsControls();
  // Selects a tab (1..6) as a click on it does.
  void SelectTab(int tab);
  void SelectSubTab(int index);  // 0..3 on the services page
  int CurrentTab() const { return currentTab_; }
  int CurrentButton() const { return currentButton_; }
  int HelpContext() const { return helpContext_; }
  // The program information box of the main window (also the scripts' "Info").
  void ShowInfoBox();

  // Keyboard handling that comes before the pages' own: Alt + a tab's letter,
  // Ctrl+Tab, F1, and any released key letting go of the touched button. True
  // when the message was used up. The tab letters win over the controls'
  // (the V of " &Varnix  " over "&VavuduvVarnix" and "Standard-&Vorgaben"), so
  // that a tab can always be reached; the services page's own strip comes next.
  bool PreTranslate(const MSG& msg);

  // For the program's and the tests' eyes.
  HWND Tabs() const { return tabs_; }
  HWND Page(int dialogId) const;
  HWND Control(int id) const;  // a control of any page
  HWND Button(int index) const { return index >= 0 && index < kMaxButtons ? buttons_[index] : nullptr; }
  int VisibleButtons() const;
  int SetButtonsRuns() const { return setButtonsRuns_; }
  HWND Assistant() const { return assistant_; }

  // The two picture backgrounds (ShowPattern) for the window and its buttons.
  void FillBackground();

  // Handlers the pages forward to.
  BOOL OnPageCommand(int id, int code, HWND control);
  BOOL OnPageNotify(NMHDR* hdr);
  INT_PTR OnPageMessage(HWND page, UINT msg, WPARAM wp, LPARAM lp, bool& handled);

 private:
  static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp);
  void OnClose();
  void OnReactivate();
  bool ShownPageHasAccessKey(wchar_t c) const;
  void CloseSoundOptionGap();
  void OnRightButtonDown(WPARAM keys, POINT pt);
  void OnTimer();
  void CreatePages();
  void LayOut();
  void AddTooltip(HWND control, const wchar_t* text);
  void ShowPageFor(int tab);

  void SetButtons(int tab);
  void OnFunctionButton(int index);
  void OnTouch(int index, bool touched);
  void ReleaseCurrentButton();
  void OnButtonMenu(int index, POINT screen);

  void OnOptionClicked(int id);
  void OnStartScript();
  void OnBackupDefaults();
  void OnOptionDefaults();
  void OnBrowse(int fieldId, const wchar_t* title);
  void OnPathChanged(int fieldId);

  void DrawWelcomeText(const DRAWITEMSTRUCT& item);
  bool ErasePage(HWND page, HDC dc);
  HBRUSH ControlBackground(HWND control, HDC dc);

  bool SoundPresent(int& state, const wchar_t* name);

  HWND hwnd_ = nullptr;
  int twipsX_ = 15, twipsY_ = 15;  // twips per pixel
  std::vector<std::unique_ptr<MainPage>> pages_;
  HWND tabs_ = nullptr;
  HWND tooltip_ = nullptr;
  HWND welcome_ = nullptr, functions_ = nullptr, services_ = nullptr;
  std::array<HWND, 4> subPages_{};  // options, backup, update, scripts
  HWND subTabs_ = nullptr;
  HWND assistant_ = nullptr;
  std::array<HWND, kMaxButtons> buttons_{};
  std::array<int, kMaxButtons> tags_{};
  std::array<HICON, kMaxButtons> pictures_{}, activePictures_{};
  HBITMAP buttonBack_ = nullptr;
  HFONT boldFont_ = nullptr;
  HICON besen_ = nullptr;
  HICON helpIcon_ = nullptr;
  std::wstring welcomeText_;

  bool endsProgram_ = false;
  int currentTab_ = 0;
  int currentButton_ = -1;
  int helpContext_ = 0;
  std::vector<POINT> soundOptionTops_;  // template places of the options below the sound boxes
  int setButtonsRuns_ = 0;
  int touchInterval_ = 0;  // 0 = timer off
  int clickSound_ = 0;     // 0 not yet checked, 1 present, 2 absent
  int touchSound_ = 0;
};

}  // namespace vx
