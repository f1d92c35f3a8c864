#pragma once
// The one way the dispatcher reaches the window and its screens.
//
// Wiring: the main window (TfrmMain) owns the Store, the Session, the
// CommandChannel and a Dispatcher, and implements ScreenHost itself:
//
//   class TfrmMain : public QMainWindow, public ScreenHost { ... };
//   CommandLinkTo<CommandChannel> link_{channel_};
//   CommandOutcomes commandOutcomes_;
//   Dispatcher dispatcher_{store_, session_, link_, *this, displayedVersion_, commandOutcomes_};
//
// When the channel reports a finished worker exchange (marshalled to the
// window thread), the window calls dispatcher_.OnAnswer(). After a
// synchronous upload it calls dispatcher_.HandleUploadAnswer(path) or
// HandleInvoiceUploadAnswer(path). Every call below runs on the window
// thread. The window's own parts (status bar, ribbon, panels, dialogs) each
// have a call; the screens are reached through one, RunScreenOperation, by
// screen and operation, so that a new operation needs no new call here.
#include <string_view>

#include "protocol/answer.h"
#include "shell/screenOps.h"

namespace velmora {

class ScreenHost {
 public:
  virtual ~ScreenHost() = default;

  // --- main window ---
  // The first status panel ("Done" / "Connection error" ...).
  virtual void SetStatusText(std::string_view text) = 0;
  // The busy animation stops and its progress position returns to 0.
  virtual void StopBusyAnimation() = 0;
  // The busy animation starts (position 0, one step per tick): a command
  // chained from an answer (103, 106, 300) is under way.
  virtual void StartBusyAnimation() = 0;
  // The login panel's "Log on" button.
  virtual void EnableLoginButton(bool enabled) = 0;
  // The login panel's error label lblError.
  virtual void ShowLoginError(bool visible) = 0;
  // true: refill the warnings panel from warningList and show it; false: hide.
  virtual void ShowWarnings(bool show) = 0;
  // warningList was emptied: empty the panel's rows too.
  virtual void WarningsCleared() = 0;
  // An information message box.
  virtual void ShowMessage(std::string_view text) = 0;
  // A Yes/No question; true for Yes.
  virtual bool Confirm(std::string_view question) = 0;
  // An answer announced a newer build: the update offer, which ends by
  // closing the main window (after the current dispatch has finished).
  virtual void RunVersionCheck(const TAnswerHeader& header) = 0;
  // After a successful login: ribbon and status bar shown, window maximized.
  virtual void ShowSignedInWindow() = 0;
  // TfrmMain.ShowWelcome: the welcome panel with that text in the central panel.
  virtual void ShowWelcome(std::string_view text) = 0;
  // TfrmMain.UpdateSessionInfo (session texts, pages, buttons).
  virtual void UpdateSessionInfo() = 0;
  // TfrmMain.ShowWhatsNew: the what's-new popup from the downloaded file.
  virtual void ShowWhatsNew() = 0;
  // TfrmMain.ResetRibbonButtons: every toggle button released.
  virtual void ResetRibbonButtons() = 0;
  // pageModule entries first..last (inclusive) set to 0.
  virtual void ClearPageModules(int first, int last) = 0;
  // The ribbon shows page `index` (0 "Accueil" .. 7 "Administration").
  virtual void ShowRibbonPage(int index) = 0;
  // DataChanged(kind, id) on every registered screen in registration order.
  virtual void DataChanged(int kind, int id) = 0;

  // --- screen groups ---
  // The window's: it knows which screens make each group, and a subscriber
  // refresh also refills the ribbon's month menu.
  virtual void RefreshSubscriberScreens() = 0;
  virtual void RefreshManagerScreens() = 0;
  virtual void RefreshDocumentScreens() = 0;
  virtual void RefreshAfterMatching() = 0;
  // The store's subscriber lists were emptied: hide the subscriber screens
  // and empty what screens keep of their own (the VAT periods).
  virtual void SubscriberSessionCleared() = 0;
  // The store's manager lists were emptied: hide the manager screens.
  virtual void ManagerSessionCleared() = 0;

  // --- the screens ---
  // The screen's own operation; returns the screen's answer, 0 when that
  // screen does not exist (or does not answer the operation).
  virtual int RunScreenOperation(ScreenId screen, ScreenOp op, const ScreenOpArgs& args) = 0;
};

}  // namespace velmora
