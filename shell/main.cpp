/*
 * Builds the main window and joins the command link, the dispatcher, the ribbon and the screens. A
 * command leaves through SendCommand; with the window's own channel, its answer is queued back to
 * this thread and handed to the dispatcher, which was given this window to act on. Ribbon clicks
 * and page changes are resolved to a screen by module tag and shown in one central stack.
 * Captions, status texts and available pages are recomputed from session_ and store_ by
 * UpdateSessionInfo. Startup has to follow the constructor: it creates the screens, restores
 * layout and settings, and shows the login panel.
 */
#include "shell/main.h"
#include "shell/qtText.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QMessageBox>
#include <QProcess>
#include <QProgressBar>
#include <QStackedWidget>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "platform/pdfViewer.h"
#include "protocol/commandChannel.h"
#include "shell/appRules.h"
#include "shell/elidedLabel.h"
#include "shell/exchangeCancelButton.h"
#include "shell/folders.h"
#include "shell/groupRules.h"
#include "shell/icons/iconSet.h"
#include "shell/langDesc.h"
#include "shell/layoutSettings.h"
#include "shell/login.h"
#include "shell/progressWindow.h"
#include "shell/qtTranslations.h"
#include "shell/ribbon.h"
#include "shell/settingsDialog.h"
#include "shell/styles.h"
#include "shell/update.h"
#include "shell/updateRules.h"
#include "shell/utils.h"
#include "shell/warnings.h"
#include "shell/warningsPanel.h"
#include "shell/wellcome.h"
#include "shell/whatsNew.h"

namespace velmora {

namespace {

QString Q(const char* s) { return QString::fromUtf8(s); }

constexpr int kWhatsNewWidth = 600;
constexpr int kWhatsNewHeight = 400;
constexpr int kWhatsNewMargin = 60;

}  // namespace

// --- construction ---

TfrmMain::TfrmMain(MainOptions options, QWidget* parent)
    : QMainWindow(parent), options_(std::move(options)), userSettings_(QString::fromStdString(options_.userSettingsFile)) {
  setObjectName(QStringLiteral("frmMain"));
  session_.serverAddress = options_.serverAddress;
  // A store lent through the options is only pointed at, so it must outlive the window; without
  // one the window's own member is used.
  displayedVersion_ = options_.displayedVersion ? options_.displayedVersion : &qsettingsVersion_;

  // With a lent link no channel is created and channel_ stays empty, which is why later uses of
  // channel_ test it first.
  if (options_.link)
    link_ = options_.link;
  else
    CreateChannel();
  dispatcher_ = std::make_unique<Dispatcher>(store_, session_, *link_, *this, *displayedVersion_, commandOutcomes_);

  auto* body = new QWidget(this);
  auto* bodyLayout = new QVBoxLayout(body);
  bodyLayout->setContentsMargins(0, 0, 0, 0);
  bodyLayout->setSpacing(0);
  ribbon_ = new Ribbon(body);
  bodyLayout->addWidget(ribbon_);

  auto* pnlMain = new QWidget(body);
  pnlMain->setObjectName(QStringLiteral("pnlMain"));
  // A plain QWidget ignores a style sheet's background unless this attribute is set.
  pnlMain->setAttribute(Qt::WA_StyledBackground);
  auto* mainLayout = new QVBoxLayout(pnlMain);
  mainLayout->setContentsMargins(0, 0, 0, 0);
  mainLayout->setSpacing(0);
  central_ = new QStackedWidget(pnlMain);
  central_->setObjectName(QStringLiteral("pnlCentral"));
  // The stretch gives the stack all spare height; the warnings panel below takes only what it
  // needs, and nothing while hidden.
  mainLayout->addWidget(central_, 1);
  warnings_ = new TfrmWarning(pnlMain);
  warnings_->hide();
  mainLayout->addWidget(warnings_);
  bodyLayout->addWidget(pnlMain, 1);
  setCentralWidget(body);

  // The first widget added to a QStackedWidget becomes its current page, so the login panel is in
  // view even before ShowLogin runs.
  login_ = new TfrmLogin(central_);
  central_->addWidget(login_);
  welcome_ = new TfrmWellcome(central_);
  central_->addWidget(welcome_);
  login_->onLogOn = [this] { btn_loginClick(); };
  login_->onClose = [this] {
    // "Annuler" ends the program at once.
    hide();
    // Leaves the event loop without close(), so closeEvent does not run and neither the column
    // layout nor the user settings are written on this way out.
    QCoreApplication::exit(0);
  };

  whatsNew_ = new TfrmWhatsNew(this);
  progress_ = new TfrmProgress(this);

  // The order matters: BuildStatusBar needs progress_ for its cancel button, ApplyStyleIndex needs
  // the ribbon, and UpdateSessionInfo writes into labels that BuildStatusBar creates.
  BuildRibbon();
  BuildStatusBar();
  ApplyStyleIndex(kDefaultStyle);

  // The creation step of the window itself.
  ribbon_->setCaption(Q(DefaultRibbonCaption()));
  setWindowTitle(ribbon_->caption());
  session_.signedIn = false;
  UpdateSessionInfo();
  pageModule.Clear();
  // The ribbon waits for a session; the login panel is the whole window.
  ribbon_->hide();
  // The first run's size, within the screen (the next runs take back the
  // user's own).
  QSize size(1180, 760);
  // Qualified because this class's own screen(ScreenId) hides QWidget::screen(). With 1024x728
  // available, 1180x760 is cut to 1024x728; without a known display the size stays as it is.
  if (const QScreen* display = QWidget::screen()) size = size.boundedTo(display->availableGeometry().size());
  resize(size);
}

// Replaces the channel and the link wrapped around it. A dispatcher built earlier still refers to
// the old link, so a caller that already has one must build it anew, as Startup does.
void TfrmMain::CreateChannel() {
  // The link refers to the channel, so it goes first; the old channel is gone before its successor
  // is created.
  ownLink_.reset();
  channel_.reset();
  channel_ = std::make_unique<CommandChannel>(session_, store_, LocalDataFolder().string());
  // The worker finishes on its own thread; the answer is read on ours.
  channel_->SetCompletionHandler(
      [this] { QMetaObject::invokeMethod(this, [this] { OnAnswer(); }, Qt::QueuedConnection); });
  channel_->SetRefusalHandler([this](const std::string& text) { ShowError(text); });
  // Supplies the id that belongs to a download, as text. For command 42 the envelope screen is
  // asked first and the document type view only if that gives nothing above 0; a screen that was
  // not created answers 0. Any command other than 42 and 107 yields "0".
  channel_->SetDownloadFileResolver([this](int command) -> std::string {
    int id = 0;
    if (command == 42) {
      id = RunScreenOperation(kScreenEnvelop, ScreenOp::PendingPdfDocument, {});
      if (id <= 0) id = RunScreenOperation(kScreenDocTypeView, ScreenOp::PendingPdfDocument, {});
    } else if (command == 107) {
      id = RunScreenOperation(kScreenSubscribers, ScreenOp::EditedSubscriberId, {});
    }
    return std::to_string(id);
  });
  // Keeps the window painting while the channel waits. In the constructor the channel exists
  // before the cancel button does, hence the second branch: it handles events for up to 20 ms but
  // leaves out user input, so no new action can start inside the wait.
  channel_->SetWaitPump([this] {
    if (cancelExchange_)
      cancelExchange_->Pump();
    else
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
  });
  ownLink_ = std::make_unique<CommandLinkTo<CommandChannel>>(*channel_);
  link_ = ownLink_.get();
}

TfrmMain::~TfrmMain() {
  // The worker must be gone before the screens it could report to.
  channel_.reset();
}

void TfrmMain::BuildRibbon() {
  ribbon_->buildPages();
  connect(ribbon_, &Ribbon::buttonClicked, this, [this](RibbonButton* b) { RibbonButtonClick(b); });
  connect(ribbon_, &Ribbon::budgetModeClicked, this, [this] { btnMoisClick(); });
  connect(ribbon_, &Ribbon::monthChosen, this, [this](int month) { menuMonth01Click(month); });
  connect(ribbon_, &Ribbon::envelopeGroupingClicked, this, [this] { rbEnvelopMoisClick(); });
  connect(ribbon_, &Ribbon::currentChanged, this, [this](int page) { AdvToolBarPager1Change(page); });
  connect(ribbon_, &Ribbon::helpClicked, this, [this] { AdvToolBarPager1HelpClick(); });
  connect(ribbon_, &Ribbon::appButtonDoubleClicked, this, [this] { AdvShapeButton1DblClick(); });
  // F6 moves the keyboard between the ribbon and the screen shown, as in
  // office programs.
  auto* f6 = new QShortcut(QKeySequence(Qt::Key_F6), this);
  // Window scope makes F6 work wherever the focus is in this window, but not in a dialog opened
  // over it.
  f6->setContext(Qt::WindowShortcut);
  connect(f6, &QShortcut::activated, this, [this] { SwitchKeyboardArea(); });
}

// Focus inside the shown screen moves to the ribbon; focus on the ribbon, in the warnings panel or
// nowhere moves into the screen. Without a visible screen the ribbon gets it.
void TfrmMain::SwitchKeyboardArea() {
  QWidget* focus = QApplication::focusWidget();
  QWidget* screen = central_->currentWidget();
  if (screen == nullptr || !screen->isVisible() || (focus != nullptr && screen->isAncestorOf(focus))) {
    ribbon_->focusPage(ribbon_->currentPage());
    return;
  }
  // Back where the keyboard was in the screen, else its first field.
  QWidget* target = screen->focusWidget();
  // The focus chain is a ring through the whole window, so the walk ends when it is back at the
  // screen. It takes the first descendant that Tab could reach, and does not run at all when the
  // screen remembers a focused widget.
  for (QWidget* w = screen->nextInFocusChain(); target == nullptr && w != screen; w = w->nextInFocusChain())
    if (screen->isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) target = w;
  if (target != nullptr) target->setFocus(Qt::ShortcutFocusReason);
}

// Five names are handled by the window itself. The two budget buttons are among them because they
// open the same screen in different modes, which a lookup by tag cannot tell apart; all the others
// go to tbButtonClick.
void TfrmMain::RibbonButtonClick(RibbonButton* button) {
  const QString name = button->name();
  if (name == QLatin1String("btnExit"))
    btnExitClick();
  else if (name == QLatin1String("btnLogout"))
    Logout();
  else if (name == QLatin1String("btnSettings"))
    btnSettingsClick();
  else if (name == QLatin1String("btnBudgetB"))
    btnBudgetBClick();
  else if (name == QLatin1String("btnBudgetJ"))
    btnBudgetJClick();
  else
    tbButtonClick(button);
}

void TfrmMain::BuildStatusBar() {
  // Every text panel is elided rather than widening the window: the session
  // texts carry the company's name and its period, of any length.
  QStatusBar* bar = statusBar();
  bar->setSizeGripEnabled(true);
  status_[0] = new ElidedLabel(QStringLiteral("Done"), bar);
  status_[0]->setObjectName(QStringLiteral("StatusPanel0"));
  status_[0]->setAccessibleName(QStringLiteral("Statut"));
  bar->addWidget(status_[0], 1);

  busy_ = new QProgressBar(bar);
  busy_->setObjectName(QStringLiteral("StatusProgress"));
  busy_->setAccessibleName(QStringLiteral("Progression"));
  busy_->setRange(0, 20);
  busy_->setValue(0);
  busy_->setTextVisible(false);
  busy_->setFixedSize(120, 12);
  bar->addWidget(busy_);
  cancelExchange_ = new ExchangeCancelButton(
      [this] {
        // With a lent link there is no channel, and the click then does nothing.
        if (channel_) channel_->CancelExchange();
      },
      bar);
  bar->addWidget(cancelExchange_);
  // The progress window's button stops the same exchange as the one in the status bar.
  cancelExchange_->AlsoCancelWith(progress_->btnCancel);

  status_[2] = new ElidedLabel(bar);
  status_[2]->setObjectName(QStringLiteral("StatusPanel2"));
  status_[2]->setAccessibleName(QStringLiteral("Session"));
  bar->addWidget(status_[2], 3);

  lblActiveSubscriber_ = new ElidedLabel(bar);
  lblActiveSubscriber_->setObjectName(QStringLiteral("lblActiveSubscriber"));
  lblActiveSubscriber_->setAccessibleName(QString::fromUtf8("Exercice de l'abonné ouvert"));
  lblActiveSubscriber_->hide();
  bar->addPermanentWidget(lblActiveSubscriber_, 2);

  status_[3] = new QLabel(bar);
  status_[3]->setObjectName(QStringLiteral("StatusPanel3"));
  status_[3]->setAccessibleName(QStringLiteral("Heure"));
  status_[3]->setAlignment(Qt::AlignCenter);
  bar->addPermanentWidget(status_[3]);
  // Position 1 is taken by the progress bar, which is no label, so statusPanel(1) returns null.
  status_[1] = nullptr;

  busyTimer_ = new QTimer(this);
  busyTimer_->setInterval(500);
  connect(busyTimer_, &QTimer::timeout, this, [this] { TimerAnimationTimer(); });

  clockTimer_ = new QTimer(this);
  clockTimer_->setInterval(1000);
  auto tick = [this] { status_[3]->setText(QTime::currentTime().toString(QStringLiteral("HH:mm"))); };
  connect(clockTimer_, &QTimer::timeout, this, tick);
  // Fills the clock at once instead of leaving it empty for the first second; the timer then keeps
  // it at most about a second behind.
  tick();
  clockTimer_->start();
}

// Returns null for an index outside 0 to 3 and also for 1, so callers must test the result.
QLabel* TfrmMain::statusPanel(int index) const {
  if (index < 0 || index >= 4) return nullptr;
  return status_[static_cast<size_t>(index)];
}

void TfrmMain::ApplyStyleIndex(int index) {
  ApplyStyle(this, index);
  ribbon_->applyStyle(StyleAt(index));
  setWindowIcon(ShellIcon(QStringLiteral("app"), StyleAt(index)));
}

// --- start-up ---

void TfrmMain::CreateScreens() {
  // The same screens are kept twice: screens_ has one slot per ScreenId, null where no screen was
  // made, while registered_ holds only the existing ones in id order. The widgets themselves
  // belong to the central stack.
  screens_.assign(kScreenCount, nullptr);
  registered_.clear();
  const auto& factories = RegisteredScreenFactories();
  for (int id = 0; id < kScreenCount; ++id) {
    const ScreenFactory& make = factories[static_cast<size_t>(id)];
    if (!make) continue;
    TfrmBase* s = make(*this);
    if (!s) continue;
    s->setParent(central_);
    // Columns must be defined before they can be applied, and before Startup loads the layout
    // file, which only adjusts columns it finds and ignores unknown ids.
    s->DefineColumns();
    if (s->columns.hasColumns) s->ApplyColumns();
    central_->addWidget(s);
    screens_[static_cast<size_t>(id)] = s;
    registered_.push_back(s);
  }
}

// Returns false before the login panel is shown, when the data folder cannot be prepared or the
// PDF viewer is missing. The screens exist only after this call, so screen() returns null until
// then.
bool TfrmMain::Startup(std::string& error) {
  if (!EnsureLocalDataFolder(error)) return false;
  if (channel_ && channel_->localDataFolder() != LocalDataFolder().string()) {
    // The data folder moved after the window was built: the channel follows.
    CreateChannel();
    // The dispatcher was built on the link that CreateChannel has just destroyed.
    dispatcher_ = std::make_unique<Dispatcher>(store_, session_, *link_, *this, *displayedVersion_, commandOutcomes_);
  }
  // Comes after the possible rebuild, since a new dispatcher would not know a folder given to the
  // old one.
  dispatcher_->SetLocalDataFolder(LocalDataFolder());

  CreateScreens();
  auto layout = LayoutScreens();
  // The result is ignored on purpose of the format: a missing or damaged file simply leaves the
  // default columns.
  LoadLayoutSettings(LayoutSettingsFolder() / std::string(kLayoutSettingsFileName), layout);
  // RestoreUserSettings calls SetLanguage only when the stored language differs from the current
  // one, so this call ensures that the new screens get their texts in any case.
  SetLanguage(kLanguageFrench);
  RestoreUserSettings();
  // Page changes of the ribbon are ignored until this is set, so those raised while the window is
  // being built cannot switch screens.
  startupDone = true;

  if (options_.checkPdfViewer) {
    // A throwaway viewer inside a widget that is never shown tells whether the component is there.
    // It is deleted while its parent still exists, and deleting null does no harm.
    QWidget probe;
    bool missing = false;
    PdfViewer* viewer = PdfViewer::CreateIn(&probe, missing);
    delete viewer;
    if (missing) pdfViewerMissing = true;
  }
  // Tested outside the block above, so a flag set before Startup stops it too, even with the check
  // switched off.
  if (pdfViewerMissing) {
    error =
        "Adobe Reader n'est pas installé sur votre poste de travail. Vous devez l'installer avant de pouvoir "
        "utiliser Velmora";
    return false;
  }
  ShowLogin();
  return true;
}

// The widths are a snapshot taken now, whereas columns and applyColumns reach into the live
// screens. Loading therefore changes the screens themselves, and a list must not be used after
// they are gone.
std::vector<LayoutScreen> TfrmMain::LayoutScreens() {
  std::vector<LayoutScreen> out;
  for (TfrmBase* s : registered_) {
    LayoutScreen ls;
    ls.moduleTag = s->moduleTag;
    ls.columns = &s->columns;
    ls.listViewWidths = s->VisibleColumnWidths();
    ls.applyColumns = [s] { s->ApplyColumns(); };
    out.push_back(std::move(ls));
  }
  return out;
}

void TfrmMain::SaveLayout() {
  // A failure keeps the previous file; closing goes on regardless.
  const std::filesystem::path folder = LayoutSettingsFolder();
  std::error_code ec;
  // The overload with an error code does not throw; if the folder cannot be created, the save
  // below fails by itself.
  std::filesystem::create_directories(folder, ec);
  SaveLayoutSettings(folder / std::string(kLayoutSettingsFileName), LayoutScreens());
}

// A negative language or style counts as not stored and leaves the present one, and an empty
// geometry leaves the constructor's size. The maximized state is only noted here;
// ShowSignedInWindow applies it, so the login panel does not fill the display on its account.
void TfrmMain::RestoreUserSettings() {
  const int language = userSettings_.language();
  if (language >= 0 && language != LanguageIndex()) SetLanguage(language);
  const int style = userSettings_.style();
  if (style >= 0) ApplyStyleIndex(style);
  login_->edt_username->setText(userSettings_.lastLogin());
  const QByteArray geometry = userSettings_.geometry();
  if (!geometry.isEmpty()) restoreGeometry(geometry);
  maximizeAtSignIn_ = userSettings_.maximized();
}

void TfrmMain::SaveUserSettings() {
  userSettings_.setWindow(saveGeometry(), isMaximized());
  userSettings_.setStyle(CurrentStyleIndex());
  userSettings_.setLanguage(LanguageIndex());
  userSettings_.sync();
}

// Runs for the exit button, the window frame and the close after a version check. Only
// btnExitClick asks for confirmation, so the other ways close without a question. Widths and
// geometry are read before the base class handles the event.
void TfrmMain::closeEvent(QCloseEvent* event) {
  SaveLayout();
  SaveUserSettings();
  whatsNew_->hide();
  progress_->hide();
  QMainWindow::closeEvent(event);
}

void TfrmMain::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  // Placed again with its present size and the same margin that ShowWhatsNew uses.
  if (whatsNew_->isVisible()) whatsNew_->ShowAt(whatsNew_->size(), kWhatsNewMargin);
}

// --- session ---

void TfrmMain::ShowLogin() {
  // btn_loginClick refuses to work unless this module is current.
  currentModule = kLoginModule;
  ShowInCentre(login_);
  // A remembered login name leaves only the password to type.
  if (login_->edt_username->text().isEmpty())
    login_->edt_username->setFocus();
  else
    login_->edt_password->setFocus();
}

void TfrmMain::btn_loginClick() {
  if (currentModule != kLoginModule || session_.signedIn) return;
  const LoginFields fields =
      CheckLoginFields(login_->edt_username->text().toStdString(), login_->edt_password->text().toStdString());
  if (!fields.complete) {
    ShowMessageText(Q(Tr(msgDataForLoginIsNotCompleted)));
    return;
  }
  // Command 1 is sent with empty data, so the name and password have to be in session_ before
  // SendCommand.
  session_.loginName = fields.user;
  session_.loginPassword = fields.password;
  // Stops a second login while the first is under way. It is enabled again below if the command
  // did not start, otherwise through EnableLoginButton or Logout.
  login_->btn_Login->setEnabled(false);
  // A command that could not start leaves nothing to wait for.
  if (!SendCommand(1, "")) login_->btn_Login->setEnabled(true);
}

// UpdateSessionInfo comes last because captions, status texts and pages are computed from what the
// earlier steps leave in store_ and session_. Run sooner, it would still show the old session.
void TfrmMain::Logout() {
  whatsNew_->hide();
  ClearWarnings();
  WarningsCleared();
  ShowWarnings(false);
  ClearSubscriberSession(store_, *this);
  ClearManagerSession(store_, *this);
  session_.activeSubscriberId = 0;
  // The next user must not find the previous one's password in the field.
  login_->edt_password->clear();
  ShowLogin();
  session_.signedIn = false;
  // Both page memories go together; otherwise the next user's first page change would reopen a
  // screen the previous one had chosen.
  pageModule.Clear();
  pressedOnPage_.fill(nullptr);
  ResetRibbonButtons();
  // The button has been disabled since the login was sent, unless something enabled it in between;
  // without this nobody could sign in again.
  login_->btn_Login->setEnabled(true);
  UpdateSessionInfo();
}

void TfrmMain::btnExitClick() {
  if (Confirm(Tr(msgDoYouWantToExitThe))) close();
}

// Created at first use and then kept, so the style signal is connected once only, however often
// the dialog opens.
TfrmSettingsDialog* TfrmMain::settingsDialog() {
  if (!settings_) {
    settings_ = new TfrmSettingsDialog(this, this);
    connect(settings_, &TfrmSettingsDialog::styleChosen, this, [this](int index) { ApplyStyleIndex(index); });
  }
  return settings_;
}

void TfrmMain::btnSettingsClick() {
  TfrmSettingsDialog* dlg = settingsDialog();
  // The dialog is reused, so text typed last time would still be in these edits.
  dlg->Edit1->clear();
  dlg->Edit2->clear();
  dlg->Edit3->clear();
  dlg->cbLang->setCurrentIndex(LanguageIndex() == kLanguageEnglish ? 0 : 1);
  dlg->ComboBox1->setCurrentIndex(CurrentStyleIndex());
  dlg->PageControl1->setCurrentIndex(0);
  // The dialog has sent the password change itself and closes on OK only
  // once it is done; what is left here is the display.
  if (dlg->exec() != QDialog::Accepted) return;
  // The row is used directly as the language index, so the entries of cbLang must stay in the
  // order of those indexes.
  const int chosen = dlg->cbLang->currentIndex();
  if (chosen != LanguageIndex()) SetLanguage(chosen);
  // Kept at once: a run that ends without closing the window still
  // remembers them.
  userSettings_.setStyle(CurrentStyleIndex());
  userSettings_.setLanguage(LanguageIndex());
  userSettings_.sync();
}

// The index is set first because the texts looked up afterwards depend on it. UpdateSessionInfo
// closes the list, as its fiscal period label is a translated text as well.
void TfrmMain::SetLanguage(int index) {
  SetLanguageIndex(index);
  UseQtTranslations(index);
  for (TfrmBase* s : registered_) s->ApplyLanguage(index);
  cancelExchange_->ApplyLanguage(index);
  ribbon_->applyLanguage(index);
  UpdateSessionInfo();
}

// The animation starts only once the command is accepted, so a false result leaves nothing to
// stop. The channel's answer is queued to the event loop and so cannot be handled before
// StartBusyAnimation has run.
bool TfrmMain::SendCommand(int command, std::string_view dataUtf8) {
  if (!link_->SendCommand(command, dataUtf8)) return false;
  StartBusyAnimation();
  return true;
}

void TfrmMain::OnAnswer() { dispatcher_->OnAnswer(); }

// --- busy animation ---

void TfrmMain::StartBusyAnimation() {
  busy_->setValue(0);
  busyTimer_->start();
  cancelExchange_->ExchangeStarted();
}

void TfrmMain::TimerAnimationTimer() {
  // Counts from 0 to 10 and starts over, one step per 500 ms, so a round takes 11 ticks or 5.5
  // seconds. The bar's range is 20: it stops at half and never looks complete.
  const int pos = busy_->value();
  busy_->setValue(pos >= 10 ? 0 : pos + 1);
}

void TfrmMain::StopBusyAnimation() {
  busyTimer_->stop();
  busy_->setValue(0);
  cancelExchange_->ExchangeEnded();
}

// --- ScreenHost: window ---

void TfrmMain::SetStatusText(std::string_view text) { status_[0]->setText(Q(text)); }

void TfrmMain::EnableLoginButton(bool enabled) { login_->btn_Login->setEnabled(enabled); }

void TfrmMain::ShowLoginError(bool visible) { login_->lblError->setVisible(visible); }

void TfrmMain::ShowWarnings(bool show) {
  if (show) {
    // Refilled at each showing, so warnings added while the panel was hidden appear too.
    warnings_->Refill();
    warnings_->show();
  } else {
    warnings_->hide();
  }
}

void TfrmMain::WarningsCleared() { warnings_->Clear(); }

// Errors join the warnings list instead of opening a message box, so they never block. The text
// must be added before the panel is shown, because showing it is what refills it.
void TfrmMain::ShowError(std::string_view text) {
  AddWarning(kWarningKindError, std::string(text));
  ShowWarnings(true);
}

void TfrmMain::ShowMessageText(const QString& text) {
  // With a hook set no modal box opens, so the window can run without anyone to answer it.
  if (messageHook) {
    messageHook(text);
    return;
  }
  QMessageBox::information(this, Q(kApplicationTitle), text);
}

void TfrmMain::ShowMessage(std::string_view text) { ShowMessageText(Q(text)); }

// Anything but an explicit Yes counts as no, and No is the preselected button, so a stray Enter
// does not confirm.
bool TfrmMain::Confirm(std::string_view question) {
  const QString text = Q(question);
  if (confirmHook) return confirmHook(text);
  return QMessageBox::question(this, Q(kApplicationTitle), text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
         QMessageBox::Yes;
}

// The runner, when set, takes the place of the whole download dialogue, but the window closes in
// either case. The close is put off to the event loop so that the code handling this answer can
// still finish with the window.
void TfrmMain::RunVersionCheck(const TAnswerHeader& header) {
  if (updateRunner) {
    updateRunner(header);
  } else {
    RunUpdateDownload(header);
  }
  // The update is not optional: the window closes once this answer has
  // been dispatched, whatever the user answered.
  QTimer::singleShot(0, this, [this] { close(); });
}

void TfrmMain::RunUpdateDownload(const TAnswerHeader& header) {
  if (!Confirm(Tr(msgTheSoftwareVersionMustBeUpdated))) return;
  // Paths pass between Qt and std::filesystem as UTF-16, so accented folder names do not depend on
  // the system's 8-bit encoding.
  const std::filesystem::path folder =
      UpdateFolder(std::filesystem::path(QCoreApplication::applicationDirPath().toStdU16String()));
  // An installed client whose folder is the system's cannot replace itself:
  // nothing is downloaded, and the user learns where the update comes from.
  if (!FolderWritable(folder)) {
    ShowMessage(Tr(msgUpdateFolderNotWritable));
    return;
  }
  TfrmUpdate dialog(this, UpdateDownloadUrl(session_.serverAddress));
  dialog.Prepare(UpdatePostData(session_.loginName, session_.loginPassword), folder);
  // The signature is fetched only when a public key is set; this and the hook must come before
  // exec, which runs the dialog.
  dialog.fetchSignature = !updatePublicKey.empty();
  if (updateDialogHook) updateDialogHook(dialog);
  dialog.exec();
  const std::filesystem::path updater = UpdaterProgram(folder);
  // The outcome is read from the dialog's fields, not from the result of exec. The checksum to
  // compare with comes from the answer's header.
  const UpdateStep step = StepAfterDownload(dialog.downloaded, dialog.downloadFile, header.appSum, updater);
  // The checksum only proves the transfer whole; a keyed client runs nothing
  // its publisher did not sign, and keeps no such file either.
  if (step != UpdateStep::kChecksumError &&
      !UpdateSignatureAccepted(CheckUpdateSignature(dialog.downloadFile, dialog.signature, updatePublicKey))) {
    std::error_code ec;
    std::filesystem::remove(dialog.downloadFile, ec);
    ShowMessage(Tr(msgUpdateSignatureRefused));
    return;
  }
  switch (step) {
    case UpdateStep::kChecksumError:
      ShowMessage(Tr(msgUpdateIsFailedWrongFileChecksum));
      break;
    case UpdateStep::kStartUpdater: {
      QStringList arguments;
      for (const std::string& a : UpdaterArguments(header.appVer)) arguments << Q(a);
      // Started detached, because the updater has to outlive this program, whose window closes
      // right after the version check.
      QProcess::startDetached(QString::fromStdU16String(updater.u16string()), arguments,
                              QString::fromStdU16String(folder.u16string()));
      break;
    }
    case UpdateStep::kUpdaterMissing:
      break;
  }
}

void TfrmMain::ShowSignedInWindow() {
  ribbon_->show();
  statusBar()->show();
  // The flag is not cleared here, so a later sign-in in the same run maximizes the window again,
  // even if the user had reduced it.
  if (maximizeAtSignIn_ && !isMaximized()) showMaximized();
  // The login name only: the password is never kept.
  userSettings_.setServerAddress(Q(session_.serverAddress));
  userSettings_.setLastLogin(Q(session_.loginName));
  userSettings_.sync();
}

// The widget must already have been added to the central stack, as setCurrentWidget expects; null
// is ignored.
void TfrmMain::ShowInCentre(QWidget* w) {
  if (!w) return;
  central_->setCurrentWidget(w);
  w->show();
}

QWidget* TfrmMain::currentScreen() const { return central_->currentWidget(); }

void TfrmMain::ShowWelcome(std::string_view text) {
  welcome_->SetText(Q(text));
  ShowInCentre(welcome_);
}

// Collects the state into a plain input and lets ComputeSessionInfo make the texts. It ends with
// UpdatePages, so one call after a session change brings captions, status bar and ribbon into
// line.
void TfrmMain::UpdateSessionInfo() {
  SessionInfoInput in;
  in.signedIn = session_.signedIn;
  in.signedInGroupId = store_.signedInGroupId;
  in.activeSubscriberId = session_.activeSubscriberId;
  in.managerName = store_.managerName;
  in.subscriberLegalName = store_.currentSubscriber.legalname;
  // Without a current period hasPeriod keeps its default and the dates are not filled in. Status 1
  // is the closed period.
  if (const TFiscalPeriod* p = store_.currentFiscalPeriod) {
    in.hasPeriod = true;
    in.periodStart = p->date_start;
    in.periodEnd = p->date_end;
    in.periodClosed = p->status == 1;
  }
  in.periodLabel = std::string(Tr(msgFiscalPeriod));
  const SessionInfoTexts t = ComputeSessionInfo(in);
  lblActiveSubscriber_->setVisible(t.activeSubscriberVisible && session_.signedIn);
  lblActiveSubscriber_->setText(Q(t.activeSubscriberLabel));
  ribbon_->setCaption(Q(t.ribbonCaption));
  // Read back from the ribbon, so that title and ribbon caption cannot differ.
  setWindowTitle(ribbon_->caption());
  status_[2]->setText(Q(t.sessionText));
  UpdatePages();
}

void TfrmMain::UpdatePages() {
  const SessionPages p = PagesForSession(session_.signedIn, store_.signedInGroupId, session_.activeSubscriberId);
  ribbon_->applySessionPages(p);
  if (p.applyAccountingType) ApplyAccountingType();
  // Comes last, since the explanations concern the state that the pages and the accounting type
  // have just produced. ApplyAccountingType makes the same call because it can also run alone.
  ribbon_->explainGreyed(RibbonSessionNow());
}

void TfrmMain::ApplyAccountingType() {
  const int t = store_.currentSubscriber.accounting_type;
  const AccountingTypeView v = ViewForAccountingType(t);
  ribbon_->applyAccountingType(t, v);
  // Only one of the two product screens receives the picker, with argument 1 for the new chart and
  // 0 for the other; if that screen was not created, nothing happens.
  RunScreenOperation(v.newChart ? kScreenProductAndServicesNew : kScreenProductAndServices,
                     ScreenOp::PlaceAccountCodePicker, {v.newChart ? 1 : 0});
  ribbon_->explainGreyed(RibbonSessionNow());
}

RibbonSession TfrmMain::RibbonSessionNow() const {
  RibbonSession r;
  r.signedIn = session_.signedIn;
  r.signedInGroupId = store_.signedInGroupId;
  r.activeSubscriberId = session_.activeSubscriberId;
  r.accountingType = store_.currentSubscriber.accounting_type;
  return r;
}

void TfrmMain::FillMonthMenu(DateTime start) { ribbon_->fillMonthMenu(start); }

// --- ribbon ---

TfrmBase* TfrmMain::FindScreenByTag(int tag) const {
  // A tag of 0 stands for no module, as ClearPageModules stores it, and must not match a screen
  // that has no tag of its own.
  if (tag <= 0) return nullptr;
  for (TfrmBase* s : registered_)
    if (s->moduleTag == tag) return s;
  return nullptr;
}

void TfrmMain::ResetRibbonButtons() { ribbon_->releaseButtons(); }

// Both ends are included and the range is cut to existing pages: -1 to 2 clears 0, 1 and 2. Tag
// and pressed button are cleared together because AdvToolBarPager1Change restores both.
void TfrmMain::ClearPageModules(int first, int last) {
  for (int i = qMax(0, first); i <= last && i < kRibbonPageCount; ++i) {
    pageModule.Remember(i, 0);
    pressedOnPage_[static_cast<size_t>(i)] = nullptr;
  }
}

void TfrmMain::ShowRibbonPage(int index) { ribbon_->setCurrentPage(index); }

void TfrmMain::tbButtonClick(RibbonButton* button) {
  TfrmBase* target = FindScreenByTag(button->tag());
  if (!target) {
    // A module whose screen is not part of this build: the button does
    // nothing, not even stay pressed over another screen.
    button->setChecked(false);
    return;
  }
  // All buttons are released before this one is pressed; the other way round its own mark would be
  // lost.
  ResetRibbonButtons();
  button->setChecked(true);
  ribbon_->setEnvelopeGroupingEnabled(button->tag() == 2);
  currentModule = button->tag();
  // Activate runs on a button click only. Coming back to a screen through its ribbon page just
  // shows it as it was left.
  target->Activate();
  ShowInCentre(target);
  const int page = ribbon_->currentPage();
  pageModule.Remember(page, button->tag());
  // The current page may lie outside the array, for instance -1 when there is none, so the index
  // is tested before it is used.
  if (page >= 0 && page < kRibbonPageCount) pressedOnPage_[static_cast<size_t>(page)] = button;
}

RibbonButton* TfrmMain::PressedButtonOf(int page) const {
  if (page < 0 || page >= kRibbonPageCount) return nullptr;
  return pressedOnPage_[static_cast<size_t>(page)];
}

// Brings back what the page showed last: its screen, its pressed button and, for tag 2 only, the
// envelope grouping. A page without a remembered module, or whose screen was not created, gets the
// empty welcome page.
void TfrmMain::AdvToolBarPager1Change(int page) {
  if (!startupDone) return;
  // Without a session the login panel stays in place, whatever page shows.
  if (!session_.signedIn) return;
  const int tag = pageModule.TagFor(page);
  TfrmBase* target = tag > 0 ? FindScreenByTag(tag) : nullptr;
  if (!target) {
    ResetRibbonButtons();
    ShowWelcome("");
    return;
  }
  ResetRibbonButtons();
  currentModule = tag;
  if (RibbonButton* b = PressedButtonOf(page)) b->setChecked(true);
  ribbon_->setEnvelopeGroupingEnabled(tag == 2);
  ShowInCentre(target);
}

// One screen serves the forecast, actual and variance views, as modes 1, 2 and 3. The page
// remembers kBudgetViewTag rather than the module, because that tag is what FindScreenByTag is
// later given.
void TfrmMain::ShowBudgetView(int module, int mode) {
  TfrmBase* view = screen(kScreenBudgetView);
  if (!view) return;
  currentModule = module;
  const int page = ribbon_->currentPage();
  pageModule.Remember(page, kBudgetViewTag);
  view->RunOperation(ScreenOp::ShowBudgetView, {mode, ribbon_->monthByMonth() ? 1 : 0, varianceMonth});
  ShowInCentre(view);
}

void TfrmMain::PressBudgetButton(const QString& name, int module, int mode) {
  RibbonButton* b = ribbon_->button(name);
  if (!screen(kScreenBudgetView)) {
    // A click may already have pressed the button, so it is released when there is no budget
    // screen to show.
    b->setChecked(false);
    return;
  }
  ResetRibbonButtons();
  b->setChecked(true);
  // The page is clamped to a valid slot: -1 becomes 0, and a number past the end becomes the last
  // page.
  pressedOnPage_[static_cast<size_t>(qBound(0, ribbon_->currentPage(), kRibbonPageCount - 1))] = b;
  ShowBudgetView(module, mode);
}

void TfrmMain::btnBudgetBClick() { PressBudgetButton(QStringLiteral("btnBudgetB"), kBudgetForecastModule, 1); }
void TfrmMain::btnBudgetJClick() { PressBudgetButton(QStringLiteral("btnBudgetJ"), kBudgetActualModule, 2); }

void TfrmMain::menuMonth01Click(int month) {
  if (month < 1 || month > 12) return;
  ResetRibbonButtons();
  ribbon_->markVariance(month);
  // Set before ShowBudgetView, which takes the month from this member and not from an argument.
  varianceMonth = month;
  ShowBudgetView(kBudgetVarianceModule, 3);
}

void TfrmMain::btnMoisClick() {
  // The mode is worked out from the module number, so the three budget modules must follow
  // kBudgetViewTag directly: one above it gives mode 1, three above give mode 3. Outside the
  // budget views the switch changes nothing at once; ShowBudgetView reads it next time.
  if (currentModule >= kBudgetForecastModule && currentModule <= kBudgetVarianceModule)
    ShowBudgetView(currentModule, currentModule - kBudgetViewTag);
}

void TfrmMain::rbEnvelopMoisClick() {
  RunScreenOperation(kScreenEnvelop, ScreenOp::GroupByMonth, {ribbon_->groupByMonth() ? 1 : 0});
}

void TfrmMain::AdvToolBarPager1HelpClick() {
  QDesktopServices::openUrl(QUrl(Q(UserGuideUrl(session_.serverAddress))));
}

void TfrmMain::AdvShapeButton1DblClick() { ShowWhatsNew(); }

void TfrmMain::ShowWhatsNew() {
  const std::filesystem::path file = LocalDataFolder() / ("ver" + std::to_string(kClientBuild) + ".rtf");
  const QString path = QString::fromStdU16String(file.u16string());
  // If the file is absent or cannot be loaded, the method ends before SetDisplayedVersion, so the
  // stored version does not claim a text that was never shown.
  if (!QFileInfo::exists(path)) return;
  whatsNew_->SetHeader(QString::fromUtf8("Nouveautés de la version 2.05"));
  if (!whatsNew_->LoadFile(path)) return;
  whatsNew_->ShowAt(QSize(kWhatsNewWidth, kWhatsNewHeight), kWhatsNewMargin);
  SetDisplayedVersion(*displayedVersion_, kClientVersionText);
}

// --- screens ---

TfrmBase* TfrmMain::screen(ScreenId id) {
  // Covers ids outside the table and the time before CreateScreens, when the table is empty; a
  // valid id may still give null.
  if (id < 0 || id >= static_cast<int>(screens_.size())) return nullptr;
  return screens_[static_cast<size_t>(id)];
}

// A missing screen and a reload both answer 0, so a caller cannot tell them from an operation that
// returned 0. RunGroup therefore looks up the screen itself.
int TfrmMain::RunScreenOperation(ScreenId id, ScreenOp op, const ScreenOpArgs& args) {
  TfrmBase* s = screen(id);
  if (!s) return 0;
  // Reloading is every screen's own hook, not one of its named operations.
  if (op == ScreenOp::Reload) {
    s->Reload();
    return 0;
  }
  return s->RunOperation(op, args);
}

void TfrmMain::DataChanged(int kind, int id) {
  for (TfrmBase* s : registered_) s->DataChanged(kind, id);
}

// Screens follow the order given by ScreenGroupMembers, and those not created are skipped. A
// non-zero answer means the screen has refreshed itself; 0 leads to Reload.
void TfrmMain::RunGroup(ScreenGroup group) {
  for (ScreenId id : ScreenGroupMembers(group)) {
    TfrmBase* s = screen(id);
    if (!s) continue;
    // A screen whose refresh is not its plain Reload says so by handling it.
    if (s->RunOperation(ScreenOp::GroupRefresh, {group}) == 0) s->Reload();
  }
}

void TfrmMain::RefreshSubscriberScreens() {
  RunGroup(kGroupSubscriber);
  // The month menu starts at the first month of the period, so it is refilled with the
  // subscriber's data; without a period it stays as it was.
  if (store_.currentFiscalPeriod) FillMonthMenu(store_.currentFiscalPeriod->date_start);
}
void TfrmMain::RefreshManagerScreens() { RunGroup(kGroupManager); }
void TfrmMain::RefreshDocumentScreens() { RunGroup(kGroupDocuments); }
void TfrmMain::RefreshAfterMatching() { RunGroup(kGroupAfterMatching); }

// Screens that were not created are passed over, since RunScreenOperation just answers 0 for them.
void TfrmMain::SubscriberSessionCleared() {
  for (ScreenId id : SubscriberSessionScreens())
    RunScreenOperation(id, ScreenOp::SessionCleared, {});
}
void TfrmMain::ManagerSessionCleared() {
  for (ScreenId id : ManagerSessionScreens()) RunScreenOperation(id, ScreenOp::SessionCleared, {});
}

ProgressReporter& TfrmMain::progress() { return *progress_; }

// --- synchronous transfers ---

bool TfrmMain::DownloadDocument(int scandocId) {
  // Without a channel the result is false and nothing is tried; the cancel button is not touched
  // either. The two uploads below work the same way.
  return channel_ && cancelExchange_->RunSynchronous([&] { return channel_->DownloadDocument(scandocId); });
}
bool TfrmMain::UploadDocument(const std::string& filePath, int folderId) {
  return channel_ && cancelExchange_->RunSynchronous([&] { return channel_->UploadDocument(filePath, folderId); });
}
bool TfrmMain::UploadInvoicePdf(const std::string& filePath, int invoiceId) {
  return channel_ &&
         cancelExchange_->RunSynchronous([&] { return channel_->UploadInvoicePdf(filePath, invoiceId); });
}
// Upload answers go through the dispatcher, not the channel, so they are handled with a lent link
// as well.
bool TfrmMain::HandleUploadAnswer(const std::string& filePath) { return dispatcher_->HandleUploadAnswer(filePath); }
bool TfrmMain::HandleInvoiceUploadAnswer(const std::string& filePath) {
  return dispatcher_->HandleInvoiceUploadAnswer(filePath);
}

}  // namespace velmora
