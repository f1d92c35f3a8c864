#pragma once
// TfrmMain: the one window of the program. A ribbon of pages whose buttons
// open the screens in the central panel, the warnings panel under them, the
// status bar, and the session. It owns the store, the session and the
// channel to the service, and is the dispatcher's ScreenHost: every answer
// reaches the screens through it, on the window's thread.
#include <QMainWindow>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "protocol/session.h"
#include "protocol/store.h"
#include "shell/baseForm.h"
#include "shell/dispatcher.h"
#include "shell/displayedVersionStore.h"
#include "shell/ribbonRules.h"
#include "shell/screenHost.h"
#include "shell/updateSignature.h"
#include "shell/userSettings.h"

class QLabel;
class QProgressBar;
class QStackedWidget;
class QTimer;

namespace velmora {

class CommandChannel;
class Ribbon;
class RibbonButton;
class TfrmLogin;
class TfrmProgress;
class ExchangeCancelButton;
class TfrmUpdate;
class TfrmSettingsDialog;
class TfrmWarning;
class TfrmWellcome;
class TfrmWhatsNew;

struct MainOptions {
  std::string serverAddress = "127.0.0.1:8080";
  // Replaces the channel to the service (tests feed canned answers through
  // it and call OnAnswer themselves). Not owned.
  CommandLink* link = nullptr;
  // Replaces the QSettings store of the displayed version. Not owned.
  DisplayedVersionStore* displayedVersion = nullptr;
  // Start-up creates a PDF viewer to check that previews can work.
  bool checkPdfViewer = true;
  // An INI file instead of the user's own settings, for what is remembered
  // between runs (window, style, language, last login).
  std::string userSettingsFile;
};

class TfrmMain : public QMainWindow, public ScreenHost, public ShellServices {
  Q_OBJECT
 public:
  explicit TfrmMain(MainOptions options = {}, QWidget* parent = nullptr);
  ~TfrmMain() override;

  // Start-up after the window exists: folders, screens, layout settings,
  // language, viewer check, login panel. False with the message to show
  // when the program cannot run.
  bool Startup(std::string& error);

  // --- session ---
  void ShowLogin();
  void Logout();
  void btn_loginClick();
  void btnExitClick();
  void btnSettingsClick();
  void SetLanguage(int index);
  // The handler of a finished exchange.
  Q_INVOKABLE void OnAnswer();

  // --- ribbon ---
  void tbButtonClick(RibbonButton* button);
  void btnBudgetBClick();
  void btnBudgetJClick();
  void btnMoisClick();
  void menuMonth01Click(int month);
  void rbEnvelopMoisClick();
  void AdvToolBarPager1Change(int page);
  void AdvToolBarPager1HelpClick();
  void AdvShapeButton1DblClick();
  void UpdatePages();
  void ApplyAccountingType();
  void FillMonthMenu(DateTime start);

  // --- ScreenHost ---
  void SetStatusText(std::string_view text) override;
  void StopBusyAnimation() override;
  void EnableLoginButton(bool enabled) override;
  void ShowLoginError(bool visible) override;
  void ShowWarnings(bool show) override;
  void WarningsCleared() override;
  void ShowMessage(std::string_view text) override;
  bool Confirm(std::string_view question) override;
  void RunVersionCheck(const TAnswerHeader& header) override;
  // The question, the download window and the start of the updater.
  void RunUpdateDownload(const TAnswerHeader& header);
  void ShowSignedInWindow() override;
  void ShowWelcome(std::string_view text) override;
  void UpdateSessionInfo() override;
  void ShowWhatsNew() override;
  void ResetRibbonButtons() override;
  void ClearPageModules(int first, int last) override;
  void ShowRibbonPage(int index) override;
  void DataChanged(int kind, int id) override;
  void RefreshSubscriberScreens() override;
  void RefreshManagerScreens() override;
  void RefreshDocumentScreens() override;
  void RefreshAfterMatching() override;
  void SubscriberSessionCleared() override;
  void ManagerSessionCleared() override;
  int RunScreenOperation(ScreenId id, ScreenOp op, const ScreenOpArgs& args) override;

  // --- ShellServices ---
  Store& store() override { return store_; }
  Session& session() override { return session_; }
  bool SendCommand(int command, std::string_view dataUtf8) override;
  void ShowError(std::string_view text) override;
  void NotifyDataChanged(int kind, int id) override { DataChanged(kind, id); }
  CommandOutcomes& commandOutcomes() override { return commandOutcomes_; }
  ProgressReporter& progress() override;
  void ReportPdfViewerMissing() override { pdfViewerMissing = true; }
  bool DownloadDocument(int scandocId) override;
  bool UploadDocument(const std::string& filePath, int folderId) override;
  bool UploadInvoicePdf(const std::string& filePath, int invoiceId) override;
  bool HandleUploadAnswer(const std::string& filePath) override;
  bool HandleInvoiceUploadAnswer(const std::string& filePath) override;
  TfrmBase* screen(ScreenId id) override;
  QWidget* window() override { return this; }

  // --- state, as the rest of the program and the tests read it ---
  int currentModule = 1;
  bool startupDone = false;
  bool pdfViewerMissing = false;
  int varianceMonth = 0;
  PageMemory pageModule;

  // Message boxes go through these, so that tests answer them.
  std::function<void(const QString&)> messageHook;
  std::function<bool(const QString&)> confirmHook;
  // The update download of a newer build (the version check's dialog); when
  // absent, the offer only closes the window.
  std::function<void(const TAnswerHeader&)> updateRunner;
  // Runs with the update window before it is shown (tests press its buttons).
  std::function<void(TfrmUpdate&)> updateDialogHook;
  // The key a downloaded build must be signed with ("" = the checksum only):
  // the one the client was built with; tests put their own.
  std::string updatePublicKey{BuiltInUpdatePublicKey()};

  Ribbon* ribbon() const { return ribbon_; }
  TfrmLogin* login() const { return login_; }
  TfrmWellcome* welcome() const { return welcome_; }
  TfrmWarning* warningsPanel() const { return warnings_; }
  TfrmWhatsNew* whatsNew() const { return whatsNew_; }
  TfrmSettingsDialog* settingsDialog();
  QWidget* currentScreen() const;
  QLabel* statusPanel(int index) const;
  QProgressBar* busyPanel() const { return busy_; }
  ExchangeCancelButton* cancelExchangeButton() const { return cancelExchange_; }
  QLabel* lblActiveSubscriber() const { return lblActiveSubscriber_; }
  Dispatcher& dispatcher() { return *dispatcher_; }
  // The registered screens, in registration order.
  const std::vector<TfrmBase*>& registeredScreens() const { return registered_; }
  TfrmBase* FindScreenByTag(int tag) const;
  // The settings file's screens, for LoadLayoutSettings/SaveLayoutSettings.
  std::vector<LayoutScreen> LayoutScreens();
  void SaveLayout();
  void ApplyStyleIndex(int index);
  UserSettings& userSettings() { return userSettings_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void CreateChannel();
  void PressBudgetButton(const QString& name, int module, int mode);
  void BuildRibbon();
  void RibbonButtonClick(RibbonButton* button);
  void SwitchKeyboardArea();
  RibbonSession RibbonSessionNow() const;
  void BuildStatusBar();
  void ShowInCentre(QWidget* w);
  void ShowBudgetView(int module, int mode);
  void RunGroup(ScreenGroup group);
  void StartBusyAnimation() override;  // ScreenHost, and every SendCommand
  void TimerAnimationTimer();
  void CreateScreens();
  void ShowMessageText(const QString& text);
  // What the last run left: language, style, login name, window geometry.
  void RestoreUserSettings();
  void SaveUserSettings();
  RibbonButton* PressedButtonOf(int page) const;

  MainOptions options_;
  Store store_;
  Session session_;
  std::unique_ptr<CommandChannel> channel_;
  std::unique_ptr<CommandLink> ownLink_;
  CommandLink* link_ = nullptr;
  QSettingsDisplayedVersionStore qsettingsVersion_;
  UserSettings userSettings_;
  // Signing in maximises the window unless the user left it smaller.
  bool maximizeAtSignIn_ = true;
  DisplayedVersionStore* displayedVersion_ = nullptr;
  CommandOutcomes commandOutcomes_;
  std::unique_ptr<Dispatcher> dispatcher_;

  Ribbon* ribbon_ = nullptr;
  QStackedWidget* central_ = nullptr;
  TfrmLogin* login_ = nullptr;
  TfrmWellcome* welcome_ = nullptr;
  TfrmWarning* warnings_ = nullptr;
  TfrmWhatsNew* whatsNew_ = nullptr;
  QPointer<TfrmSettingsDialog> settings_;
  TfrmProgress* progress_ = nullptr;
  QLabel* lblActiveSubscriber_ = nullptr;
  std::array<QLabel*, 4> status_{};
  QProgressBar* busy_ = nullptr;
  ExchangeCancelButton* cancelExchange_ = nullptr;
  QTimer* busyTimer_ = nullptr;
  QTimer* clockTimer_ = nullptr;
  std::array<RibbonButton*, kRibbonPageCount> pressedOnPage_{};
  std::vector<TfrmBase*> screens_;     // indexed by ScreenId; nullptr when absent
  std::vector<TfrmBase*> registered_;  // the existing ones, in registration order
};

}  // namespace velmora
