#pragma once
// The scanner's main window (hidden in normal use): receives the partner's
// messages (protocol.h), writes status and progress texts into the partner's
// text fields and runs the scan when asked.
#include <windows.h>

#include <memory>
#include <string>

#include "common/ui/window.h"
#include "zelvin/scan.h"

namespace vx::zelvin {

class MainWindow : public Dialog, private ScanHost {
 public:
  enum class Page { Title, Options, Result };  // "Seite 00", "Seite 04", "Seite 07"

  MainWindow(ZelvinPaths paths, bool debug, DWORD parentPid);
  HWND CreateHidden();
  HWND Client() const { return client_; }

 protected:
  BOOL OnInit() override;
  BOOL OnCommand(int id, int code, HWND ctl) override;
  INT_PTR OnMessage(UINT msg, WPARAM wp, LPARAM lp, bool& handled) override;

 private:
  // ScanHost
  void Status(const std::wstring& text) override;
  void Progress(const std::wstring& text) override;
  void Pump() override;
  void Message(const std::wstring& text, const std::wstring& title, bool info) override;
  void ScanInfoChanged() override;
  void SetBusy(bool busy) override;

  void FindClient();
  bool BelongsToPartner(HWND h) const;
  void TakeField(HWND& field, WPARAM wp, const wchar_t* greeting);
  void SendScanInfo();
  void SendScanEnd(bool withHandles);
  void ShowPage(Page p);
  void LoadFileInto(int id, const std::wstring& path);
  void BtnWeiterClick();
  void FinishScan(bool check);
  void Close();
  void OnCopyData(WPARAM wp, const COPYDATASTRUCT* cds);

  Scanner scanner_;
  bool debug_;
  DWORD parentPid_;
  HWND client_ = nullptr;
  HWND status_ = nullptr;
  HWND progress_ = nullptr;
  bool scanRequested_ = false;
  bool closing_ = false;
  Page page_ = Page::Title;
  std::wstring title_;
  ULONGLONG lastPump_ = 0;
  ULONGLONG lastProgress_ = 0;
};

}  // namespace vx::zelvin
