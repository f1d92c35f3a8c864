#include "tools/gallery.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "shell/appRules.h"
#include "shell/folders.h"
#include "shell/galleryStates.h"
#include "shell/langDesc.h"
#include "shell/layoutSettings.h"
#include "shell/login.h"
#include "shell/main.h"
#include "shell/ribbon.h"
#include "shell/ribbonRules.h"
#include "shell/settingsDialog.h"
#include "shell/styles.h"
#include "shell/update.h"
#include "shell/updateRules.h"
#include "shell/warnings.h"
#include "shell/whatsNew.h"
#include "updater/update.h"
#include "updater/updateSteps.h"

namespace velmora {
namespace {

// The service answers within this; a login that takes longer is reported.
constexpr int kAnswerWaitMs = 20000;
// Time for the window to lay out and paint what just changed.
constexpr int kSettleMs = 150;

// The envelopes' ribbon tag: the screen the gallery also shows by type,
// with its dialogs.
constexpr int kEnvelopeTag = 2;

const char* const kSubscriberKind = "abonn\xC3\xA9";
const char* const kManagerKind = "gestionnaire";

QString Utf8(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

void Settle(int ms = kSettleMs) { WaitUntil([] { return false; }, ms); }

// A file-name part from a caption: ASCII letters and digits, lower case,
// words joined by '-'.
QString Slug(const QString& text) {
  const QString plain = text.normalized(QString::NormalizationForm_D);
  QString out;
  for (const QChar c : plain) {
    if (c.unicode() < 128 && c.isLetterOrNumber())
      out += c.toLower();
    else if ((c.isSpace() || c == QLatin1Char('/')) && !out.isEmpty() && !out.endsWith(QLatin1Char('-')))
      out += QLatin1Char('-');
  }
  while (out.endsWith(QLatin1Char('-'))) out.chop(1);
  return out;
}

// "btnBudgetB" -> "budgetb": the ribbon button names a screen and its mode.
QString ButtonSlug(const char* name) {
  QString s = QString::fromLatin1(name);
  if (s.startsWith(QStringLiteral("btn"))) s.remove(0, 3);
  return s.toLower();
}

int DarkStyleIndex() {
  const int i = StyleNames().indexOf(QStringLiteral("AOffice 2010 Black"));
  return i >= 0 ? i : kDefaultStyle;
}

}  // namespace

bool WaitUntil(const std::function<bool()>& done, int ms) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() >= ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  return true;
}

std::vector<GalleryLogin> ReadDemoLogins(std::istream& in) {
  static const std::string kSeparator = " mot de passe ";
  std::vector<GalleryLogin> logins;
  std::string line;
  while (std::getline(in, line)) {
    const size_t sep = line.find(kSeparator);
    if (sep == std::string::npos) continue;
    std::istringstream before(line.substr(0, sep)), after(line.substr(sep + kSeparator.size()));
    std::vector<std::string> words;
    for (std::string w; before >> w;) words.push_back(w);
    GalleryLogin l;
    if (words.size() < 2 || !(after >> l.password)) continue;
    l.login = words.back();
    words.pop_back();
    for (const auto& w : words) l.kind += (l.kind.empty() ? "" : " ") + w;
    logins.push_back(std::move(l));
  }
  return logins;
}

ScreenGallery::ScreenGallery(GalleryOptions options) : options_(std::move(options)) {
  if (!options_.englishLogins.empty()) return;
  for (const char* kind : {kSubscriberKind, kManagerKind}) {
    const auto first = std::find_if(options_.logins.begin(), options_.logins.end(),
                                    [kind](const GalleryLogin& l) { return l.kind == kind; });
    if (first != options_.logins.end()) options_.englishLogins.push_back(first->login);
  }
}

bool ScreenGallery::IsEnglishLogin(const GalleryLogin& login) const {
  return std::find(options_.englishLogins.begin(), options_.englishLogins.end(), login.login) !=
         options_.englishLogins.end();
}

void ScreenGallery::Shot(QWidget& widget, const QString& name) {
  Settle();
  const QString path = options_.outDir + QLatin1Char('/') + name + QStringLiteral(".png");
  if (widget.grab().save(path))
    written_ << path;
  else
    problems_ << QStringLiteral("cannot write ") + path;
}

void ScreenGallery::ShotWindow(const QString& name) {
  window_->resize(options_.width, options_.height);
  Shot(*window_, name);
}

bool ScreenGallery::Run(QStringList& problems) {
  problems_.clear();
  written_.clear();
  shownScreens_.clear();
  if (!QDir().mkpath(options_.outDir)) {
    problems << QStringLiteral("cannot create ") + options_.outDir;
    return false;
  }
  // The window's files go to a folder of its own, never the user's, and
  // nothing of one run is left for the next.
  QTemporaryDir scratch;
  const std::filesystem::path root(scratch.path().toStdU16String());
  SetFolderOverride(FolderKind::LocalData, root / "data");
  SetFolderOverride(FolderKind::Temp, root / "temp");
  std::filesystem::create_directories(root / "temp");
  SetLanguageIndex(kLanguageFrench);
  ClearWarnings();

  MemoryDisplayedVersionStore shownVersion;
  MainOptions o;
  o.serverAddress = options_.server;
  o.displayedVersion = &shownVersion;
  o.checkPdfViewer = false;
  // The gallery must neither read nor change the user's own window settings.
  o.userSettingsFile = (root / "user.ini").string();
  {
    TfrmMain w(o);
    window_ = &w;
    shownVersion_ = &shownVersion;
    w.messageHook = [this](const QString& text) { messages_ << text; };
    w.confirmHook = [this](const QString& text) {
      messages_ << text;
      return true;
    };
    std::string error;
    if (!w.Startup(error)) {
      problems_ << QStringLiteral("the window cannot start: ") + Utf8(error);
    } else {
      w.show();
      w.setWindowState(Qt::WindowNoState);
      LoginStates();
      bool windowStatesDone = false, catalogueStatesDone = false, printedPagesDone = false;
      for (const GalleryLogin& login : options_.logins) {
        if (!SignIn(login)) continue;
        const bool main = IsEnglishLogin(login);
        SessionStates(login, main, main);
        if (!windowStatesDone && login.kind == kSubscriberKind) {
          WindowStates(Utf8(login.login));
          RegisteredStates(Utf8(login.login));
          windowStatesDone = true;
        }
        if (!catalogueStatesDone && login.kind == kSubscriberKind)
          catalogueStatesDone = CatalogueStates(Utf8(login.login));
        if (!printedPagesDone && login.kind == kSubscriberKind && options_.printedPages) {
          options_.printedPages(w.store(), Utf8(login.login), written_, problems_);
          printedPagesDone = true;
        }
        w.Logout();
        Settle();
      }
      UnreachedScreens();
    }
    window_ = nullptr;
    shownVersion_ = nullptr;
  }
  SetFolderOverride(FolderKind::LocalData, {});
  SetFolderOverride(FolderKind::Temp, {});
  problems << problems_;
  return problems_.isEmpty();
}

void ScreenGallery::LoginStates() {
  TfrmMain& w = *window_;
  ShotWindow(QStringLiteral("login-fr"));
  w.SetLanguage(kLanguageEnglish);
  ShotWindow(QStringLiteral("login-en"));
  w.SetLanguage(kLanguageFrench);
  w.ApplyStyleIndex(DarkStyleIndex());
  ShotWindow(QStringLiteral("login-dark-fr"));
  w.ApplyStyleIndex(kDefaultStyle);

  // A refused sign-in, with a login no account has (a real one would count
  // towards its lock-out).
  w.login()->edt_username->setText(QStringLiteral("inconnu"));
  w.login()->edt_password->setText(QStringLiteral("faux"));
  w.login()->btn_Login->click();
  WaitUntil([&] { return w.busyPanel()->value() == 0 && w.login()->btn_Login->isEnabled(); }, kAnswerWaitMs);
  ShotWindow(QStringLiteral("login-refused-fr"));
  w.login()->edt_username->clear();
  w.login()->edt_password->clear();
}

bool ScreenGallery::SignIn(const GalleryLogin& login) {
  TfrmMain& w = *window_;
  messages_.clear();
  // Each login signs in as on a machine that has not shown this build's
  // notes yet.
  shownVersion_->value.clear();
  w.login()->edt_username->setText(Utf8(login.login));
  w.login()->edt_password->setText(Utf8(login.password));
  w.login()->btn_Login->click();
  // "Log on" stays greyed while the exchange runs.
  WaitUntil([&] { return w.session().signedIn || w.login()->btn_Login->isEnabled(); }, kAnswerWaitMs);
  if (!w.session().signedIn) {
    problems_ << Utf8(login.login) + QStringLiteral(" cannot sign in: ") + w.statusPanel(0)->text() +
                     (messages_.isEmpty() ? QString() : QStringLiteral(" / ") + messages_.join(QStringLiteral(" / ")));
    return false;
  }
  // The logo and what's-new downloads chained to the sign-in finish too.
  WaitUntil([&] { return w.busyPanel()->value() == 0 && w.login()->btn_Login->isEnabled(); }, kAnswerWaitMs);
  Settle(300);
  w.setWindowState(Qt::WindowNoState);
  return true;
}

void ScreenGallery::SessionStates(const GalleryLogin& login, bool pages, bool english) {
  TfrmMain& w = *window_;
  const QString prefix = Utf8(login.login);
  ShotWindow(prefix + QStringLiteral("-fr"));
  // The notes of the version show over the first view; the rest is shot
  // without them.
  w.whatsNew()->hide();
  if (pages) Pages(prefix, QStringLiteral("fr"));
  Screens(prefix, QStringLiteral("fr"));
  if (!english) return;
  w.SetLanguage(kLanguageEnglish);
  w.ribbon()->setCurrentPage(kPageAccueil);
  ShotWindow(prefix + QStringLiteral("-en"));
  Screens(prefix, QStringLiteral("en"));
  w.SetLanguage(kLanguageFrench);
}

void ScreenGallery::Pages(const QString& prefix, const QString& language) {
  Ribbon& ribbon = *window_->ribbon();
  for (int page = 0; page < ribbon.pageCount(); ++page) {
    if (!ribbon.isPageEnabled(page)) continue;
    ribbon.setCurrentPage(page);
    ShotWindow(prefix + QStringLiteral("-page-") + Slug(ribbon.pageCaption(page)) + QLatin1Char('-') + language);
  }
  ribbon.setCurrentPage(kPageAccueil);
}

void ScreenGallery::Screens(const QString& prefix, const QString& language) {
  TfrmMain& w = *window_;
  Ribbon& ribbon = *w.ribbon();
  for (const RibbonButtonDef& def : RibbonButtons()) {
    if (def.tag <= 0) continue;
    RibbonButton* button = ribbon.button(QString::fromLatin1(def.name));
    if (!button || button->isHidden() || !ribbon.isPageEnabled(def.page)) continue;
    ribbon.setCurrentPage(def.page);
    if (!button->isEnabled()) continue;
    button->click();
    Settle();
    // A button whose screen is not part of this build leaves the centre as
    // it was.
    auto* screen = qobject_cast<TfrmBase*>(w.currentScreen());
    if (!screen || !button->isChecked()) continue;
    shownScreens_.push_back(screen);
    const QString name = prefix + QLatin1Char('-') + ButtonSlug(def.name);
    ShotWindow(name + QLatin1Char('-') + language);
    ScreenStates(*screen, name, language);
    if (def.tag == kEnvelopeTag) EnvelopeStates(*screen, name, language);
  }
  ribbon.setCurrentPage(kPageAccueil);
}

void ScreenGallery::ScreenStates(TfrmBase& screen, const QString& name, const QString& language) {
  // A screen shows its own states (an editor, a preview) through the
  // invokable GalleryState(int), which opens state n and returns the widget
  // to shoot, then nullptr once it has closed them all; screens without it
  // have no states.
  for (int n = 0; n < 8; ++n) {
    QWidget* state = nullptr;
    if (!QMetaObject::invokeMethod(&screen, "GalleryState", Qt::DirectConnection, Q_RETURN_ARG(QWidget*, state),
                                   Q_ARG(int, n)) ||
        state == nullptr)
      return;
    Shot(*state, name + QLatin1Char('-') + state->objectName() + QLatin1Char('-') + language);
  }
}

void ScreenGallery::EnvelopeStates(QWidget& screen, const QString& name, const QString& language) {
  // Reached by the widgets' names, so that the gallery needs no screen's
  // header: the tree by type with a type's help beside it, the upload
  // dialog, and "Caractéristiques" for the first document listed.
  TfrmMain& w = *window_;
  QRadioButton* byType = w.ribbon()->rbEnvelopType();
  auto* tree = screen.findChild<QTreeWidget*>(QStringLiteral("TreeView1"));
  if (!byType || !tree) return;
  byType->click();
  Settle();
  QTreeWidgetItem* type = nullptr;
  for (QTreeWidgetItemIterator it(tree); *it && !type; ++it)
    if ((*it)->parent() && (*it)->parent()->isExpanded() && (*it)->parent()->parent() && (*it)->childCount() == 0 &&
        (*it)->parent()->indexOfChild(*it) == 1)
      type = *it;
  if (type) tree->setCurrentItem(type);
  ShotWindow(name + QStringLiteral("-type-") + language);

  if (auto* upload = screen.findChild<QDialog*>(QStringLiteral("frmUploadDlg"))) {
    upload->show();
    Shot(*upload, name + QStringLiteral("-upload-") + language);
    upload->hide();
  }

  auto* list = screen.findChild<QTableView*>(QStringLiteral("lwDocuments"));
  auto* edit = screen.findChild<QToolButton*>(QStringLiteral("tbEditStatus"));
  if (list && edit) {
    // The first document the user may classify (a subscriber: one still in
    // the basket).
    for (int row = 0; row < list->model()->rowCount() && !edit->isEnabled(); ++row) list->selectRow(row);
    Settle();
    if (edit->isEnabled()) {
      // The dialog is modal: it is shot and closed from inside its own loop.
      QTimer::singleShot(kSettleMs * 2, window_, [this, name, language] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
          Shot(*dialog, name + QStringLiteral("-caracteristiques-") + language);
          dialog->close();
        }
      });
      edit->click();
      Settle();
    }
  }
  w.ribbon()->rbEnvelopMois()->click();
  Settle();
}

void ScreenGallery::WindowStates(const QString& prefix) {
  TfrmMain& w = *window_;
  // The dialog has French captions only.
  TfrmSettingsDialog* d = w.settingsDialog();
  d->PageControl1->setCurrentIndex(0);
  d->show();
  Shot(*d, QStringLiteral("settings-dialog-fr"));
  d->PageControl1->setCurrentIndex(1);
  Shot(*d, QStringLiteral("settings-dialog-security-fr"));
  d->PageControl1->setCurrentIndex(0);
  d->hide();

  AddWarning(2, "Le montant TTC n'est pas égal au montant HT plus la TVA");
  AddWarning(1, "Attention le poste choisi n'est pas de la même famille que le précédent pointage");
  AddWarning(3, "Appuyer sur OK pour démarrer");
  w.ShowWarnings(true);
  ShotWindow(QStringLiteral("warnings-panel-fr"));
  ClearWarnings();
  w.ShowWarnings(false);

  w.ApplyStyleIndex(DarkStyleIndex());
  w.ribbon()->setCurrentPage(kPageOutils);
  ShotWindow(prefix + QStringLiteral("-dark-fr"));
  w.ApplyStyleIndex(kDefaultStyle);
  w.ribbon()->setCurrentPage(kPageAccueil);

  // What a newer build brings up: the offer, then the download window
  // before "Go!" and while the file comes in.
  QMessageBox offer(QMessageBox::Question, QString::fromUtf8(kApplicationTitle),
                    Utf8(std::string(Tr(msgTheSoftwareVersionMustBeUpdated))), QMessageBox::Yes | QMessageBox::No, &w);
  offer.show();
  Shot(offer, QStringLiteral("update-question-fr"));
  offer.hide();
  TfrmUpdate update(&w, UpdateDownloadUrl(options_.server));
  update.show();
  Shot(update, QStringLiteral("update-window-fr"));
  update.btnGo->setEnabled(false);
  update.btnStop->setEnabled(true);
  update.Label1->setText(Utf8(DownloadProgressText(1843200, 4608000)));
  update.ProgressBar1->setValue(40);
  Shot(update, QStringLiteral("update-window-progress-fr"));
  update.hide();

  // Then the updater's window, in the states its own ticks reach over a
  // throw-away program folder: waiting, finished, and an install that
  // failed six times with the message it shows.
  QTemporaryDir programFolder;
  const std::filesystem::path folder(programFolder.path().toStdU16String());
  std::ofstream(folder / "newver.dat", std::ios::binary) << "build 206";
  std::ofstream(folder / std::string(ClientExecutableName()), std::ios::binary) << "build 205";
  updater::TfrmUpdate updaterWindow(programFolder.path());
  auto* label = updaterWindow.findChild<QLabel*>(QStringLiteral("Label1"));
  auto* bar = updaterWindow.findChild<QProgressBar*>(QStringLiteral("ProgressBar1"));
  if (label == nullptr || bar == nullptr) {
    problems_ << QStringLiteral("the updater window has no Label1 or ProgressBar1");
    return;
  }
  auto shotAfter = [&](TUpdateSteps& steps, int ticks, const QString& name) {
    TUpdateSteps::TickResult result = TUpdateSteps::TickResult::Running;
    for (int i = 0; i < ticks; ++i) result = steps.Timer1Timer();
    label->setText(Utf8(steps.label()));
    bar->setValue(steps.progress());
    updaterWindow.show();
    Shot(updaterWindow, name);
    return result;
  };
  TUpdateSteps installs(folder);
  shotAfter(installs, 2, QStringLiteral("updater-waiting"));
  shotAfter(installs, 3, QStringLiteral("updater-finished"));
  // A staging name taken by a folder: every copy fails, as in a folder the
  // user cannot write.
  const std::filesystem::path staging = StagingPathFor(folder / std::string(ClientExecutableName()));
  std::filesystem::create_directories(staging);
  std::ofstream(staging / "taken", std::ios::binary) << "x";
  TUpdateSteps fails(folder);
  if (shotAfter(fails, 9, QStringLiteral("updater-error")) == TUpdateSteps::TickResult::Failed) {
    QString text = Utf8(fails.ErrorMessage());
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QMessageBox message(QMessageBox::Information, updaterWindow.windowTitle(), text, QMessageBox::Ok, &updaterWindow);
    message.show();
    Shot(message, QStringLiteral("updater-error-message"));
    message.hide();
  } else {
    problems_ << QStringLiteral("the updater's failed install did not fail");
  }
  updaterWindow.hide();
}

void ScreenGallery::RegisteredStates(const QString& prefix) {
  for (const GalleryStateMaker& maker : GalleryStateMakers()) {
    QWidget* widget = maker.make(*window_, window_);
    if (widget == nullptr) continue;
    widget->show();
    Settle();
    Shot(*widget, prefix + QLatin1Char('-') + QString::fromStdString(maker.name) + QStringLiteral("-fr"));
    delete widget;
  }
}

bool ScreenGallery::CatalogueStates(const QString& prefix) {
  // Found by the names of its controls, as a user finds them by their
  // captions: an article selected, an invoice's lines, then the editor on
  // that article, with a price it refuses.
  TfrmMain& w = *window_;
  RibbonButton* button = w.ribbon()->button(QStringLiteral("btnCategories"));
  if (button == nullptr || !w.ribbon()->isPageEnabled(kPageFacturation)) return false;
  w.ribbon()->setCurrentPage(kPageFacturation);
  if (!button->isEnabled()) return false;
  button->click();
  Settle();
  QWidget* screen = w.currentScreen();
  auto* tree = screen ? screen->findChild<QTreeView*>(QStringLiteral("dxTreeList1")) : nullptr;
  auto* invoices = screen ? screen->findChild<QTreeWidget*>(QStringLiteral("lvInvoices")) : nullptr;
  auto* modify = screen ? screen->findChild<QToolButton*>(QStringLiteral("tbModify")) : nullptr;
  if (tree == nullptr || invoices == nullptr || modify == nullptr || tree->model()->rowCount() == 0) return false;
  // The first article some period invoice uses.
  for (int c = 0; c < tree->model()->rowCount() && invoices->topLevelItemCount() == 0; ++c) {
    const QModelIndex category = tree->model()->index(c, 0);
    for (int a = 0; a < tree->model()->rowCount(category) && invoices->topLevelItemCount() == 0; ++a)
      tree->setCurrentIndex(tree->model()->index(a, 0, category));
  }
  ShotWindow(prefix + QStringLiteral("-categories-charts-fr"));
  if (invoices->topLevelItemCount() > 0) {
    invoices->setCurrentItem(invoices->topLevelItem(0));
    ShotWindow(prefix + QStringLiteral("-categories-lines-fr"));
  }
  modify->click();
  Settle();
  auto* editor = screen->findChild<QDialog*>(QStringLiteral("frmCategoryEditor"));
  if (editor != nullptr && editor->isVisible()) {
    Shot(*editor, QStringLiteral("categories-editor-article-fr"));
    auto* price = editor->findChild<QLineEdit*>(QStringLiteral("edtRetailPrice"));
    auto* send = editor->findChild<QPushButton*>(QStringLiteral("btnRun"));
    if (price != nullptr && send != nullptr) {
      price->setText(QStringLiteral("12,50"));
      send->click();
      Shot(*editor, QStringLiteral("categories-editor-refused-fr"));
    }
    editor->reject();
    Settle();
  }
  auto* create = screen->findChild<QToolButton*>(QStringLiteral("tbCreate"));
  if (create != nullptr) {
    create->click();
    Settle();
    if (editor != nullptr && editor->isVisible()) {
      Shot(*editor, QStringLiteral("categories-editor-category-fr"));
      editor->reject();
      Settle();
    }
  }
  w.ribbon()->setCurrentPage(kPageAccueil);
  return true;
}

void ScreenGallery::UnreachedScreens() {
  // Screens no ribbon button opened for any login (wizards, editors): shot
  // on their own, as they draw from an empty session.
  for (TfrmBase* screen : window_->registeredScreens()) {
    if (std::find(shownScreens_.begin(), shownScreens_.end(), screen) != shownScreens_.end()) continue;
    QString name = QString::fromLatin1(screen->metaObject()->className());
    name = name.mid(name.lastIndexOf(QLatin1Char(':')) + 1);
    screen->Reload();
    screen->resize(options_.width, options_.height - 200);
    Shot(*screen, QStringLiteral("screen-") + name + QStringLiteral("-fr"));
  }
}

}  // namespace velmora
