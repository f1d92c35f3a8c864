#pragma once
// The one way the dispatcher reaches the window and its screens.
//
// Wiring: the main window (TfrmMain) owns the Store, the Session, the
// CommandChannel and a Dispatcher, and implements ScreenHost itself:
//
//   class TfrmMain : public QMainWindow, public ScreenHost { ... };
//   CommandLinkTo<CommandChannel> link_{channel_};
//   Dispatcher dispatcher_{store_, session_, link_, *this, displayedVersion_};
//
// When the channel reports a finished worker exchange (marshalled to the
// window thread), the window calls dispatcher_.OnAnswer(). After a
// synchronous upload it calls dispatcher_.HandleUploadAnswer(path) or
// HandleInvoiceUploadAnswer(path). Every operation below runs on the window
// thread; an operation whose screen does not exist yet simply does nothing.
// Names follow the screens' own operations (EnvelopShowDownloadedPdf is
// TfrmEnvelop.ShowDownloadedPdf).
#include <string>
#include <string_view>

#include "protocol/answer.h"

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
  virtual void RefreshSubscriberScreens() = 0;
  virtual void RefreshManagerScreens() = 0;
  virtual void RefreshDocumentScreens() = 0;
  virtual void RefreshAfterMatching() = 0;
  // The store's subscriber lists were emptied: hide the subscriber screens
  // and empty what screens keep of their own (the VAT periods).
  virtual void SubscriberSessionCleared() = 0;
  // The store's manager lists were emptied: hide the manager screens.
  virtual void ManagerSessionCleared() = 0;

  // --- screen operations the answers call ---
  // Post administrations (both charts) and ledger views (both charts).
  virtual void PostAdministrationSelectPost(int postId) = 0;  // after 11
  virtual void PostAdministrationSelectEdited() = 0;          // after 12
  virtual void PostAdministrationReload() = 0;
  virtual void LedgerViewsSelectEditedPost() = 0;  // SelectEditedPost, after 12
  virtual void LedgerViewsReload() = 0;
  virtual void InitialPostsReload() = 0;
  // Envelopes.
  virtual void EnvelopRefreshDocumentRow() = 0;
  virtual int EnvelopLastEditedDocumentId() = 0;
  virtual void EnvelopShowDownloadedPdf() = 0;
  virtual void EnvelopToggleValidated() = 0;
  virtual void EnvelopUpdateButtons() = 0;
  // Due-date view.
  virtual void DocTypeViewReload() = 0;
  virtual void DocTypeViewShowDownloadedPdf() = 0;
  // Matched documents and permanent dossier.
  virtual void DocumentsToggleChecked() = 0;
  virtual void DocumentsReadFolderHelpVersion() = 0;
  virtual void PermanentReload() = 0;
  // Matching workspace and accounting entry.
  virtual void MatchingRefreshBasketRow(int documentId) = 0;
  virtual void MatchingRefreshBankComment(int bankflowId) = 0;
  virtual void SaisieRefresh() = 0;
  // Bank lines: stores the edited comment, returns the line's id.
  virtual int BankflowApplyEditedComment() = 0;
  // Proposals: Reload, list shown from the top, details refreshed.
  virtual void ProposalsReloadFromTop() = 0;
  virtual void ProposalsReload() = 0;
  // Invoices.
  // The proposal the invoice wizard built its last command 61 from; 0 none.
  virtual int InvoiceWizardProposalId() = 0;
  virtual void InvoicesRecomputeAndFill() = 0;  // totals recomputed, list refilled
  virtual void InvoicesRefreshDetails() = 0;    // details and buttons
  virtual void InvoicesRefreshButtons() = 0;
  virtual void InvoicesFinishSending(int lastNumber) = 0;
  // Budget lines.
  virtual void BudgetSetMode(int mode) = 0;
  // Fiscal period.
  virtual void FiscalPeriodFillPeriods() = 0;
  // Subscriber form.
  virtual int SubscriberFormEditedId() = 0;  // id of the subscriber being edited
  virtual bool SubscriberFormLogoPending() = 0;
  virtual void SubscriberFormShowLogo() = 0;
  // Monitoring: the monitoring list lives with the monitoring screen, which
  // empties it, reads the payload into it and refills its list on success.
  virtual void MonitoringAnswer(std::string_view payload) = 0;
  // Account codes: Reload and reselect the code.
  virtual void AccountCodesReload() = 0;
  // Settings dialog: the new password the user typed (for answer 200).
  virtual std::string SettingsNewPassword() = 0;
};

}  // namespace velmora
