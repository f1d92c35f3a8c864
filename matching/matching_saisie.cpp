/*
 * Lists the documents still to be booked beside a preview of the selected one's PDF, and opens the
 * entry dialog for it. The rows are the store's documents filtered by WaitingForEntry, and a
 * selection change sets both the Run button and the preview. The button, a double click and the
 * Enter key all end in tbRunClick, which prepares one long-lived dialog and opens it. Store
 * changes arrive through DataChanged and refill the list, or the dialog's contacts and posts. The
 * last part registers two gallery states that fill such a dialog with sample values.
 */
#include "matching/matching_saisie.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "documents/envelopUtils.h"
#include "matching/saisieMatchingDlg.h"
#include "matching/saisieMultiMatching.h"
#include "matching/workspaceRules.h"
#include "platform/pdfViewer.h"
#include "protocol/store.h"
#include "shell/folders.h"
#include "shell/galleryStates.h"
#include "shell/qtText.h"
#include "shell/utils.h"

namespace velmora {

namespace {

// Runs during static initialisation, so the screen is registered without an explicit call; the
// lambda builds a screen when it is called.
const bool registered =
    RegisterScreen(kScreenSaisie, [](ShellServices& s) -> TfrmBase* { return new TfrmSaisie(s); });

constexpr MessagePair kScreenTitle{"Accounting entry", "Saisie"};
constexpr MessagePair kRunHint{"Run matching", "Saisir le document sélectionné"};
constexpr MessagePair kRunCaption{"Enter", "Saisir"};

// The workspace's basket columns; this screen's one list has the window's
// width, so the texts get room to be read.
std::vector<RecordColumn<TScandoc>> EntryBasketColumns(const Store& store) {
  // The columns to widen are found by key, so a key renamed in BasketColumns would quietly keep
  // its standard width.
  std::vector<RecordColumn<TScandoc>> columns = BasketColumns(store);
  for (RecordColumn<TScandoc>& c : columns)
    if (c.key == "name" || c.key == "comment") c.width = 220;
  return columns;
}

// A document still to be entered: in the basket and never booked.
bool WaitingForEntry(const TScandoc& d) { return !d.deleted && d.engage == 0 && d.status == 0; }

}  // namespace

TfrmSaisie::TfrmSaisie(ShellServices& shell)
    : TfrmBase(shell), rows_(shell.store().scandocList, EntryBasketColumns(shell.store()), WaitingForEntry) {
  setObjectName(QStringLiteral("frmSaisie"));
  moduleTag = 35;
  UseRecordList(rows_);

  tbRun = new QToolButton(this);
  tbRun->setObjectName(QStringLiteral("tbRun"));
  tbRun->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
  tbRun->setIconSize(QSize(22, 22));
  tbRun->setAutoRaise(true);
  tbRun->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  tbRun->setFocusPolicy(Qt::StrongFocus);
  tbRun->setEnabled(false);
  connect(tbRun, &QToolButton::clicked, this, [this] { tbRunClick(); });
  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(4, 2, 4, 2);
  bar->addWidget(tbRun);
  bar->addStretch(1);

  auto* splitter = new QSplitter(Qt::Horizontal, this);
  QTableView* list = CreateListView(splitter);
  list->setObjectName(QStringLiteral("lwBasket"));
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  splitter->addWidget(list);
  // This binds to the selection model the view has now. QAbstractItemView::setModel installs a new
  // one, so a model set later would leave the button and the preview unconnected.
  connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    tbRun->setEnabled(SelectedRow() >= 0);
    ShowSelectedDocument();
  });
  // A model reset clears the selection without emitting selectionChanged, so the button needs this
  // second trigger.
  connect(listModel(), &QAbstractItemModel::modelReset, this, [this] { tbRun->setEnabled(SelectedRow() >= 0); });
  connect(list, &QTableView::doubleClicked, this, [this] { tbRunClick(); });
  list->installEventFilter(this);

  pnlPDF = new QWidget(splitter);
  pnlPDF->setObjectName(QStringLiteral("pnlPDF"));
  bool missing = false;
  viewer_ = PdfViewer::CreateIn(pnlPDF, missing);
  if (missing) shell_.ReportPdfViewerMissing();
  splitter->addWidget(pnlPDF);
  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 2);
  // The preview takes room only while it shows a document.
  pnlPDF->hide();

  auto* main = new QVBoxLayout(this);
  main->setContentsMargins(0, 0, 0, 0);
  main->setSpacing(2);
  main->addLayout(bar);
  main->addWidget(splitter, 1);

  // One dialog serves every document, reset by Prepare each time. It has to exist before
  // ApplyLanguage, which passes the language on to it.
  dialog_ = new TfrmSaisieMatchingDlg(shell_, this);
  ApplyLanguage(LanguageIndex());
}

void TfrmSaisie::ApplyLanguage(int languageIndex) {
  TfrmBase::ApplyLanguage(languageIndex);
  setWindowTitle(Q(kScreenTitle[languageIndex]));
  tbRun->setText(Q(kRunCaption[languageIndex]));
  tbRun->setToolTip(Q(kRunHint[languageIndex]));
  tbRun->setAccessibleName(tbRun->toolTip());
  pnlPDF->setAccessibleName(Q(msgDisplayPDF[languageIndex]));
  dialog_->ApplyLanguage();
}

// --- hooks ---

void TfrmSaisie::Reload() {
  HideViewer();
  FillEntryBasket();
  dialog_->FillContacts();
  dialog_->RebuildPosts();
}

void TfrmSaisie::Activate() {
  HideViewer();
  // Opened from the ribbon, the keyboard goes straight on to the documents.
  if (listView() != nullptr) listView()->setFocus();
}

// The id is ignored: each kind handled here causes a full refill, 4 of the list, 2 of the contacts
// and 0 of the posts. Other kinds change nothing.
void TfrmSaisie::DataChanged(int kind, int) {
  if (kind == 4) FillEntryBasket();
  if (kind == 2) dialog_->FillContacts();
  if (kind == 0) dialog_->RebuildPosts();
}

// --- operations ---

void TfrmSaisie::FillEntryBasket() {
  FillList();
  tbRun->setEnabled(SelectedRow() >= 0);
}

void TfrmSaisie::HideViewer() {
  if (viewer_ != nullptr) viewer_->Hide();
  pnlPDF->hide();
}

void TfrmSaisie::ShowSelectedDocument() {
  // The tests run from cheap to costly and stop at the first that fails: an id above zero, a
  // viewer, a PDF on disk, a successful load. Id 812 looks for 812.pdf in the local data folder. A
  // failure at any step hides the pane, so the previous document does not stay on view.
  const qint64 id = SelectedId();
  const std::filesystem::path file = LocalDataFolder() / (std::to_string(id) + ".pdf");
  if (id > 0 && viewer_ != nullptr && IsPdfFile(file) && viewer_->Load(QString::fromStdWString(file.wstring()))) {
    viewer_->Show();
    pnlPDF->show();
  } else {
    HideViewer();
  }
}

void TfrmSaisie::tbRunClick() {
  // Double click and Enter do not pass through the button's enabled state, so the missing
  // selection is tested here too. Prepare returns false when the store no longer holds the
  // document. open() returns at once, unlike exec().
  const qint64 id = SelectedId();
  if (id <= 0 || !dialog_->Prepare(static_cast<int>(id))) return;
  dialog_->open();
}

bool TfrmSaisie::eventFilter(QObject* watched, QEvent* event) {
  // Enter released in the list runs the entry, as the button does.
  if (watched == listView() && event->type() == QEvent::KeyRelease) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      tbRunClick();
      return true;
    }
  }
  return TfrmBase::eventFilter(watched, event);
}

namespace {

// The gallery's entry: the first document waiting, entered as a supplier
// invoice; with `split`, spread over two posts in the multi-post panel.
QWidget* GalleryEntry(ShellServices& shell, QWidget* parent, bool split) {
  const Store& store = shell.store();
  // A document classified as one to pay, else the first one waiting.
  const TScandoc* doc = nullptr;
  // The first waiting document is kept as a fallback until one with transtype 1 replaces it and
  // ends the loop. With waiting documents 5 (no extra info), 7 and 9 (both transtype 1), doc is 5,
  // then 7.
  for (const auto& d : store.scandocList) {
    if (!WaitingForEntry(*d)) continue;
    const TDocExtraInfo* extra = store.FindDocExtraInfo(d->id);
    if (doc == nullptr || (extra != nullptr && extra->transtype == 1)) doc = d.get();
    if (extra != nullptr && extra->transtype == 1) break;
  }
  const TClient* supplier = nullptr;
  for (const auto& c : store.clientList)
    if (c->supplier == kContactSupplier) {
      supplier = c.get();
      break;
    }
  if (doc == nullptr || supplier == nullptr) return nullptr;
  auto* dialog = new TfrmSaisieMatchingDlg(shell, parent);
  dialog->Prepare(doc->id);
  dialog->cbClients->setCurrentIndex(dialog->cbClients->findData(supplier->id));
  dialog->rbSupplierFacture->setChecked(true);
  if (dialog->edtFactureNumber->text() == QStringLiteral("0")) dialog->edtFactureNumber->setText(QStringLiteral("FA-0417"));
  if (dialog->Input().postChoice != PostChoice::Post) {
    for (int id : dialog->TreePostIds()) {
      const TProductAndServices* post = store.FindPost(id);
      if (post != nullptr && post->accountingCode.starts_with("60")) {
        dialog->SelectPost(id);
        break;
      }
    }
  }
  dialog->edtAmountHT->setText(QStringLiteral("1234.80"));
  // setText does not emit editingFinished, so the handler that fills the two parts is called by
  // hand.
  dialog->edtAmountHTExit();
  if (!split) return dialog;
  std::vector<int> posts = dialog->TreePostIds();
  if (posts.size() > 2) posts.resize(2);
  dialog->btnMultimatchClick();
  TfrmSaisieMultiMatching* panel = dialog->multiPanel();
  // The two lines add up to the amount entered above: 1020.00 + 214.80 = 1234.80. There are two
  // rows, hence the cut to two posts.
  const char* amounts[2][2] = {{"850.00", "170.00"}, {"195.00", "19.80"}};
  for (size_t i = 0; i < posts.size(); ++i) {
    dialog->SelectPost(posts[i]);
    // SelectPost reaches the panel only if the tree's current item changes; the direct call covers
    // a post that was already chosen.
    panel->AssignPost(posts[i]);
    panel->line(static_cast<int>(i)).beforeTax->setText(QString::fromLatin1(amounts[i][0]));
    panel->line(static_cast<int>(i)).vat->setText(QString::fromLatin1(amounts[i][1]));
    panel->NextClick(static_cast<int>(i));
  }
  return dialog;
}

const bool galleryEntry = RegisterGalleryState(
    "saisie-engagement", [](ShellServices& s, QWidget* parent) { return GalleryEntry(s, parent, false); });
const bool galleryMultiPost = RegisterGalleryState(
    "saisie-multiposte", [](ShellServices& s, QWidget* parent) { return GalleryEntry(s, parent, true); });

}  // namespace

}  // namespace velmora
