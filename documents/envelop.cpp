/*
 * The envelopes screen: a tree of periods or types decides which documents a coloured table lists,
 * and a right panel shows a PDF, a caption or a folder's help. Choosing a tree node rebuilds
 * chooser_, which the row filter combines with the search text; the refill and the new selection
 * then drive the buttons and the panel. Actions on a document send numbered commands through the
 * shell and keep its id in lastEditedDocumentId or pendingPdfDocument. The shell comes back
 * through RunOperation(), where those ids tell which document is meant, since the selected row may
 * have changed in between. Adding files swaps the main panel for a batch panel in the same stacked
 * layout.
 */
#include "documents/envelop.h"

#include <algorithm>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QKeyEvent>
#include <QShortcut>
#include <QSplitter>
#include <QScrollBar>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "documents/addMultiPdf.h"
#include "documents/classifiedDlg.h"
#include "documents/downloadAlldocDlg.h"
#include "documents/envelopPRN.h"
#include "documents/envelopTree.h"
#include "documents/envelopWidgets.h"
#include "documents/folderHelp.h"
#include "documents/uploadDlg.h"
#include "protocol/parser.h"
#include "platform/pdfViewer.h"
#include "protocol/store.h"
#include "shell/folders.h"
#include "shell/langDesc.h"
#include "shell/screenHost.h"
#include "shell/utils.h"

namespace velmora {

namespace {

// The variable exists for its initialiser, which runs at program start and gives the registry a
// factory for this screen.
const bool registered =
    RegisterScreen(kScreenEnvelop, [](ShellServices& s) -> TfrmBase* { return new TfrmEnvelop(s); });

constexpr MessagePair kScreenTitle{"Envelopes", "Enveloppes"};
constexpr MessagePair kDateCreation{"Uploading date", "Date de téléchargement"};
constexpr MessagePair kContact{"Contact", "Contact"};
constexpr MessagePair kInvoiceNumber{"Numéro de facture", "Numéro de facture"};
constexpr MessagePair kAmount{"Montant TTC", "Montant TTC"};
constexpr MessagePair kSource{"Source", "Source"};
constexpr MessagePair kSearchHint{"Search: number, name, contact, comment, amount",
                                  "Rechercher : numéro, nom, contact, commentaire, montant"};
constexpr MessagePair kDropHint{"Drop PDF files here to add them", "Déposez des fichiers PDF ici pour les ajouter"};


// Null when the shell's window is not a ScreenHost; Inform() and Ask() then fall back to plain
// message boxes.
ScreenHost* HostOf(ShellServices& shell) { return dynamic_cast<ScreenHost*>(shell.window()); }

void Inform(ShellServices& shell, QWidget* parent, const std::string& text) {
  if (ScreenHost* host = HostOf(shell))
    host->ShowMessage(text);
  else
    QMessageBox::information(parent, parent->window()->windowTitle(), QUtf8(text));
}

bool Ask(ShellServices& shell, QWidget* parent, const std::string& question) {
  if (ScreenHost* host = HostOf(shell)) return host->Confirm(question);
  // Closing the box without an answer counts as a no.
  return QMessageBox::question(parent, parent->window()->windowTitle(), QUtf8(question)) == QMessageBox::Yes;
}

// Document 57 lives in 57.pdf, the same name the download dialog looks for when it skips files
// already present.
std::filesystem::path LocalPdf(int id) { return LocalDataFolder() / (std::to_string(id) + ".pdf"); }

// Red sits in the lowest byte: 0xFF8000 gives red 0, green 128, blue 255. Bits above the 24th are
// ignored.
QColor BgrColour(std::uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

// The row colours of the documents' states and the marks of deleted and
// validated documents in the first column.
class EnvelopeRowDelegate : public QStyledItemDelegate {
 public:
  // Screen, rows and store are held by reference, so they must stay valid as long as the table
  // paints with this delegate.
  EnvelopeRowDelegate(QObject* parent, const TfrmEnvelop& screen, const RecordList<TScandoc>& rows,
                      const Store& store)
      : QStyledItemDelegate(parent), screen_(screen), rows_(rows), store_(store) {}

  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    // The index counts rows as displayed; SourceRow() turns that into the record's row, which
    // differs once the list is sorted. Without it, colours would land on the wrong documents.
    const TScandoc* doc = rows_.Record(screen_.SourceRow(index.row()));
    if (doc == nullptr) return;
    const RowColour colour = EnvelopeRowColour(*doc, store_.currentSubscriber.accounting_type);
    if (colour.kind == RowColour::Rgb) {
      option->backgroundBrush = BgrColour(colour.bgr);
      // Dark styles keep a readable text on the light state colours.
      option->palette.setColor(QPalette::Text, Qt::black);
    } else if (colour.kind == RowColour::ButtonFace) {
      // Background and text come as a pair from the palette, so the row stays readable in light
      // and dark styles alike.
      option->backgroundBrush = option->palette.button();
      option->palette.setColor(QPalette::Text, option->palette.color(QPalette::ButtonText));
    }
    if (index.column() == 0) {
      // A negative image means no mark; 4 gives the bin and other values give the tick.
      const int image = EnvelopeRowImage(*doc);
      if (image >= 0) {
        option->features |= QStyleOptionViewItem::HasDecoration;
        option->icon = screen_.style()->standardIcon(image == 4 ? QStyle::SP_TrashIcon : QStyle::SP_DialogApplyButton);
        option->decorationSize = QSize(14, 14);
      }
    }
  }

 private:
  const TfrmEnvelop& screen_;
  const RecordList<TScandoc>& rows_;
  const Store& store_;
};

// The kit's column id is the kCol constant plus one, so SortedRows() and ShowSortDirection()
// subtract one again. The language is looked up inside the lambda, when a cell's text is asked
// for, so a change of language needs no new columns.
RecordColumn<TScandoc> Column(const Store& store, int column, const char* key, MessagePair caption, int width,
                              ColumnAlign align = ColumnAlign::Left) {
  RecordColumn<TScandoc> c = TextColumn<TScandoc>(
      column + 1, key, caption,
      [&store, column](const TScandoc& d) { return EnvelopeCellText(store, d, column, LanguageIndex()); }, width);
  c.align = align;
  return c;
}

}  // namespace

QStringList PdfFilesOf(const QStringList& paths) {
  QStringList out;
  for (const QString& p : paths)
    if (p.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive) && QFileInfo(p).isFile()) out << p;
  return out;
}

// Signals are connected before help_, upload_ and addMulti_ exist, so nothing in this constructor
// may fill the tree or change the selection until they do: TreeView1Change() and ShowSelectedPdf()
// use help_ without a test.
TfrmEnvelop::TfrmEnvelop(ShellServices& shell)
    : TfrmBase(shell),
      rows_(shell.store().scandocList,
            {Column(shell.store(), kColNumber, "number", msgNumber, 72, ColumnAlign::Right),
             Column(shell.store(), kColCreated, "date_creation", kDateCreation, 150, ColumnAlign::Center),
             Column(shell.store(), kColStatus, "status", msgStatus, 80),
             Column(shell.store(), kColContact, "contact", kContact, 140),
             Column(shell.store(), kColName, "name", msgName, 160),
             Column(shell.store(), kColComment, "comment", msgComments, 160),
             Column(shell.store(), kColInvoiceNumber, "invoice_number", kInvoiceNumber, 80),
             Column(shell.store(), kColAmount, "amount", kAmount, 80, ColumnAlign::Right),
             Column(shell.store(), kColSource, "source", kSource, 60)}) {
  moduleTag = 2;
  setObjectName(QStringLiteral("frmEnvelop"));
  UseRecordList(rows_);
  // The lambda reads chooser_ and search_ at the time it is called. Changing either one does
  // nothing to the rows by itself, so the code that does so calls FillList() afterwards.
  rows_.SetFilter([this](const TScandoc& d) {
    return chooser_.Keeps(d) && DocMatchesSearch(shell_.store(), d, search_);
  });

  // The main panel and the batch panel share this stack, so one replaces the other rather than
  // opening a window.
  stack_ = new QStackedLayout(this);
  stack_->setContentsMargins(0, 0, 0, 0);
  pnlMain = new QWidget(this);
  pnlMain->setObjectName(QStringLiteral("pnlMain"));
  stack_->addWidget(pnlMain);

  tbRetrive = NewButton("tbRetrive", QStyle::SP_ArrowDown);
  btnPDF = NewButton("btnPDF", QStyle::SP_FileDialogContentsView);
  btnPDF->setCheckable(true);
  tbAdd = NewButton("tbAdd", QStyle::SP_FileDialogNewFolder);
  tbEditStatus = NewButton("tbEditStatus", QStyle::SP_FileDialogDetailedView);
  tbDeleteDoc = NewButton("tbDeleteDoc", QStyle::SP_TrashIcon);
  tbPrint = NewButton("tbPrint", QStyle::SP_FileIcon);
  btnValidate = NewButton("btnValidate", QStyle::SP_DialogApplyButton);
  connect(tbRetrive, &QToolButton::clicked, this, [this] { tbRetriveClick(); });
  connect(btnPDF, &QToolButton::clicked, this, [this] { ShowSelectedPdf(); });
  connect(tbAdd, &QToolButton::clicked, this, [this] { tbAddClick(); });
  connect(tbEditStatus, &QToolButton::clicked, this, [this] { tbEditStatusClick(); });
  connect(tbDeleteDoc, &QToolButton::clicked, this, [this] { tbDeleteDocClick(); });
  connect(tbPrint, &QToolButton::clicked, this, [this] { tbPrintClick(); });
  connect(btnValidate, &QToolButton::clicked, this, [this] { btnValidateClick(); });
  edtSearch = new QLineEdit(pnlMain);
  edtSearch->setObjectName(QStringLiteral("edtSearch"));
  edtSearch->setClearButtonEnabled(true);
  edtSearch->setMinimumWidth(240);
  connect(edtSearch, &QLineEdit::textChanged, this, [this](const QString& text) {
    search_ = text.toStdString();
    FillList();
    UpdateButtons();
  });

  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(4, 2, 4, 2);
  for (QToolButton* b : {tbRetrive, btnPDF, tbAdd, tbEditStatus, tbDeleteDoc, tbPrint, btnValidate}) bar->addWidget(b);
  bar->addStretch(1);
  bar->addWidget(edtSearch);

  TreeView1 = new QTreeWidget(pnlMain);
  TreeView1->setObjectName(QStringLiteral("TreeView1"));
  TreeView1->setHeaderHidden(true);
  TreeView1->setMinimumWidth(220);
  connect(TreeView1, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* current, QTreeWidgetItem*) { TreeView1Change(current); });

  splitter_ = new QSplitter(Qt::Horizontal, pnlMain);
  splitter_->addWidget(TreeView1);
  QTableView* list = CreateListView(splitter_);
  list->setObjectName(QStringLiteral("lwDocuments"));
  list->setItemDelegate(new EnvelopeRowDelegate(list, *this, rows_, shell_.store()));
  // Alternating stripes would mix with the state colours painted by the delegate.
  list->setAlternatingRowColors(false);
  splitter_->addWidget(list);
  // The connection belongs to the table's present selection model. Calling setModel() on the table
  // later would install another one, and this handler would no longer be called.
  connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    UpdateButtons();
    ShowSelectedPdf();
  });
  // The header's arrow tells how the rows run (values growing downwards or
  // not), whichever click order produced them; queued, so that it comes
  // after the kit has set its own.
  connect(listModel(), &QAbstractItemModel::layoutChanged, this, [this] { ShowSortDirection(); },
          Qt::QueuedConnection);
  // A refill replaces the selection model's rows: the buttons follow.
  connect(listModel(), &QAbstractItemModel::modelReset, this, [this] { UpdateButtons(); });
  connect(list, &QTableView::activated, this, [this] { PreviewSelected(); });

  pnlRight = new QWidget(splitter_);
  pnlRight->setObjectName(QStringLiteral("pnlRight"));
  auto* right = new QVBoxLayout(pnlRight);
  right->setContentsMargins(0, 0, 0, 0);
  pnlRightCaption = new QLabel(pnlRight);
  QFont captionFont = pnlRightCaption->font();
  captionFont.setBold(true);
  captionFont.setPointSize(21);
  pnlRightCaption->setFont(captionFont);
  pnlRightCaption->setStyleSheet(QStringLiteral("color: #d00000;"));
  pnlRightCaption->setAlignment(Qt::AlignCenter);
  pnlRightCaption->hide();
  right->addWidget(pnlRightCaption);
  bool missing = false;
  // The viewer may be null, which is why uses of viewer_ test it first; the list and the folder
  // help work without it.
  viewer_ = PdfViewer::CreateIn(pnlRight, missing);
  if (missing) shell_.ReportPdfViewerMissing();
  if (viewer_) viewer_->Hide();
  help_ = new TfrmHelp(shell_.store(), pnlRight);
  right->addWidget(help_);
  help_->hide();
  splitter_->addWidget(pnlRight);
  // The tree keeps its width when the window grows; the list and the right panel share the extra
  // room.
  splitter_->setStretchFactor(0, 0);
  splitter_->setStretchFactor(1, 3);
  splitter_->setStretchFactor(2, 2);
  splitter_->setSizes({260, 560, 400});

  auto* main = new QVBoxLayout(pnlMain);
  main->setContentsMargins(0, 0, 0, 0);
  main->setSpacing(2);
  main->addLayout(bar);
  main->addWidget(splitter_, 1);

  // These are created once and reused. The batch panel works with the same upload dialog whose
  // type tree this screen fills and presets, so upload_ has to be built first.
  upload_ = new TfrmUploadDlg(shell_, this);
  download_ = new TfrmDownloadAlldoc(shell_, this);
  addMulti_ = new TfrmAddMultiPDF(shell_, *upload_, this);
  stack_->addWidget(addMulti_);
  connect(addMulti_, &TfrmAddMultiPDF::closed, this, [this] { CloseAddMultiPdf(); });

  // The keyboard: Delete deletes, F2 classifies, Enter previews (the
  // list's activation).
  list->installEventFilter(this);
  TreeView1->installEventFilter(this);
  // Ctrl+F goes to the search box, as in every document tool.
  auto* find = new QShortcut(QKeySequence::Find, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
  connect(find, &QShortcut::activated, this, [this] {
    edtSearch->setFocus();
    edtSearch->selectAll();
  });

  setAcceptDrops(true);
  // Comes after the widgets are built, since it writes texts into them. The tree is still empty
  // here, so the rebuild at the end of ApplyLanguage() is skipped.
  ApplyLanguage(LanguageIndex());
  UpdateButtons();
}

TfrmEnvelop::~TfrmEnvelop() = default;

// The parent given here is provisional: adding the bar to pnlMain's layout moves the buttons under
// pnlMain.
QToolButton* TfrmEnvelop::NewButton(const char* name, QStyle::StandardPixmap icon) {
  auto* b = new QToolButton(this);
  b->setObjectName(QString::fromLatin1(name));
  b->setIcon(style()->standardIcon(icon));
  b->setIconSize(QSize(22, 22));
  b->setAutoRaise(true);
  return b;
}

// F2 works from both the list and the tree, Delete from the list alone, so that pressing it on a
// tree node deletes nothing. The click handlers test their button's enabled state themselves, so a
// key can do no more than the button. Returning true keeps the key from the widget.
bool TfrmEnvelop::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == listView() || watched == TreeView1) && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (watched == listView() && key->modifiers() == Qt::NoModifier && key->key() == Qt::Key_Delete) {
      tbDeleteDocClick();
      return true;
    }
    if (key->modifiers() == Qt::NoModifier && key->key() == Qt::Key_F2) {
      tbEditStatusClick();
      return true;
    }
  }
  return TfrmBase::eventFilter(watched, event);
}

void TfrmEnvelop::ApplyLanguage(int languageIndex) {
  TfrmBase::ApplyLanguage(languageIndex);
  setWindowTitle(QUtf8(kScreenTitle[languageIndex]));
  // The accessible name doubles as the stored hint: UpdateButtons() restores the tooltip from it
  // when a button is enabled. That is why UpdateButtons() is called after the hints are set.
  auto hint = [](QToolButton* b, const QString& text) {
    b->setToolTip(text);
    b->setAccessibleName(text);
  };
  hint(tbRetrive, QStringLiteral("Télécharger tous les documents sur l'ordinateur local"));
  hint(btnPDF, QStringLiteral("Afficher le document PDF"));
  hint(tbAdd, QUtf8(msgAddDocument[languageIndex]));
  hint(tbEditStatus, QStringLiteral("Actualiser les caractéristiques du document"));
  hint(tbDeleteDoc, QUtf8(msgDeleteDocument[languageIndex]));
  hint(tbPrint, QStringLiteral("Imprimer la liste des documents"));
  hint(btnValidate, QStringLiteral("Saisie comptable "));
  UpdateButtons();
  edtSearch->setPlaceholderText(QUtf8(kSearchHint[languageIndex]));
  edtSearch->setAccessibleName(QUtf8(kSearchHint[languageIndex]));
  TreeView1->setAccessibleName(QUtf8(kScreenTitle[languageIndex]));
  pnlRight->setAccessibleName(QUtf8(kDropHint[languageIndex]));
  if (upload_) upload_->ApplyLanguage(languageIndex);
  if (addMulti_) addMulti_->ApplyLanguage(languageIndex);
  // Period labels and month names are in the language too.
  if (TreeView1->topLevelItemCount() > 0) {
    // Passing the present grouping rebuilds the labels and keeps the chosen node.
    SetGrouping(byMonth);
    FillEnvelopesByType(upload_->TreeView1, shell_.store());
  }
}

// --- hooks ---

void TfrmEnvelop::Reload() {
  if (wasShown) HideViewer();
  SetGrouping(byMonth);
  // The upload dialog has its own type tree, filled from the same store, so it has to be refreshed
  // together with this one.
  FillEnvelopesByType(upload_->TreeView1, shell_.store());
  UpdateButtons();
}

void TfrmEnvelop::Activate() {
  // A negative group id hides the button altogether; for other groups UpdateButtons() decides
  // whether it is enabled.
  btnValidate->setVisible(shell_.store().signedInGroupId >= 0);
  CloseAddMultiPdf();
  // The keyboard starts in the envelopes.
  TreeView1->setFocus();
}

// Actions answer 1 and unknown operations 0. The two id queries answer with the id itself, so
// their 0 means that no document is recorded, not that the operation is unknown.
int TfrmEnvelop::RunOperation(ScreenOp op, const ScreenOpArgs& args) {
  switch (op) {
    case ScreenOp::RefreshDocumentRow:
      RefreshDocumentRow();
      return 1;
    case ScreenOp::LastEditedDocumentId:
      return lastEditedDocumentId;
    case ScreenOp::ShowDownloadedPdf:
      ShowDownloadedPdf();
      return 1;
    case ScreenOp::PendingPdfDocument:
      return pendingPdfDocument;
    case ScreenOp::ToggleValidated:
      ToggleValidated();
      return 1;
    case ScreenOp::UpdateButtons:
      UpdateButtons();
      return 1;
    case ScreenOp::GroupByMonth:
      SetGrouping(args.a != 0);
      return 1;
    case ScreenOp::GroupRefresh:
      Activate();
      Reload();
      return 1;
    case ScreenOp::SessionCleared:
      ClearSession();
      // Resetting both makes the next folder sheet read the help file again and allows a new
      // request for it.
      helpFileVersion_ = helpAskedFor_ = -1;
      return 1;
    case ScreenOp::ReadFolderHelpVersion: {
      // The newer file is in place: read again, and the sheet shown redrawn.
      helpFileVersion_ = -1;
      EnsureFolderHelp();
      // The folder must be read before ShowFolder(-1) replaces it; a negative number means there
      // is no sheet to bring back.
      const int shown = help_->shownFolder();
      help_->ShowFolder(-1);
      if (shown >= 0) help_->ShowFolder(shown);
      return 1;
    }
    default:
      return 0;
  }
}

void TfrmEnvelop::ShowSortDirection() {
  BaseListModel* model = listModel();
  // Without a model the section is -1, the same as for an unsorted list.
  const int section = model ? model->sortSection() : -1;
  if (!listView()) return;
  if (section < 0) {
    // Rows in the store's order: no arrow at all.
    listView()->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    return;
  }
  // The kit's ascending order is shown reversed, except in the amount column. After a first click
  // on the name column, reversed is true and growing false, so the arrow says descending; the same
  // click on the amount column gives growing true and an ascending arrow.
  const bool reversed = model->sortOrder() == Qt::AscendingOrder;
  const bool growing = model->ColumnIdOf(section) - 1 == kColAmount ? reversed : !reversed;
  listView()->horizontalHeader()->setSortIndicator(section, growing ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// Records and cell texts are collected once, under the same row number, and EnvelopeRowOrder()
// works out the order from the two lists. The pointers serve for this call and are not kept.
std::vector<int> TfrmEnvelop::SortedRows(int columnId, bool ascending) const {
  const int n = rows_.RowCount();
  std::vector<const TScandoc*> docs(static_cast<size_t>(n));
  std::vector<std::string> texts(static_cast<size_t>(n));
  for (int r = 0; r < n; ++r) {
    docs[static_cast<size_t>(r)] = rows_.Record(r);
    texts[static_cast<size_t>(r)] = rows_.CellText(r, columnId);
  }
  // The first click on a column (the kit's ascending) shows it reversed.
  return EnvelopeRowOrder(docs, texts, columnId - 1, ascending);
}

// --- the tree and the list ---

void TfrmEnvelop::SetGrouping(bool month) {
  // The same envelope stays chosen when the tree is rebuilt with the same
  // grouping (after an upload, a delete, a classification).
  const EnvelopeNodeData keep = month == byMonth ? SelectedNode() : EnvelopeNodeData{};
  byMonth = month;
  chooser_ = {};
  FillList();
  {
    // Filling can change the current item, which would run TreeView1Change() on a half-built tree.
    // The block ends with this scope because SelectNode() below relies on the signal.
    const QSignalBlocker block(TreeView1);
    if (byMonth)
      FillEnvelopesByMonth(TreeView1, shell_.store());
    else
      FillEnvelopesByType(TreeView1, shell_.store());
  }
  // Otherwise the current period opens, so the screen never starts empty.
  const TFiscalPeriod* current = shell_.store().currentFiscalPeriod;
  // Tries the kept node first, then the current fiscal period. If neither is in the tree, the
  // handler is called with null so that the list and panel still match the new tree.
  if (!SelectNode(keep) &&
      !(current != nullptr && SelectNode({EnvelopeNodeKind::Period, current->id, 0})))
    TreeView1Change(nullptr);
  UpdateButtons();
}

bool TfrmEnvelop::SelectNode(const EnvelopeNodeData& data) {
  QTreeWidgetItem* item = FindEnvelopeNode(TreeView1, data);
  if (item == nullptr) return false;
  // Qt sends no change signal when the item is already current, which can happen after the blocked
  // refill, so the handler is called directly.
  if (TreeView1->currentItem() == item)
    TreeView1Change(item);
  else
    TreeView1->setCurrentItem(item);
  return true;
}

EnvelopeNodeData TfrmEnvelop::SelectedNode() const { return NodeDataOf(TreeView1->currentItem()); }

void TfrmEnvelop::TreeView1Change(QTreeWidgetItem* current) {
  help_->hide();
  const EnvelopeNodeData node = NodeDataOf(current);
  // The list first: its refill drops the row selection, which hides the
  // right panel's contents.
  FillDocuments();
  // Help sheets belong to document types, so period nodes, the grouping by month and the
  // unclassified folder get none.
  if (node.kind == EnvelopeNodeKind::Type && !byMonth && node.value != UnclassifiedTypeId) {
    HideViewer();
    pnlRightCaption->hide();
    EnsureFolderHelp();
    help_->ShowFolder(node.value);
    help_->show();
  }
  UpdateRightPanel();
}

void TfrmEnvelop::EnsureFolderHelp() {
  Store& store = shell_.store();
  // A negative version means the file has not been read since the last reset. Clamping the result
  // to 0 marks it as read even when loading gives a negative number, so it is not tried again at
  // each folder click.
  if (helpFileVersion_ < 0) {
    store.ClearFolderHelp();
    helpFileVersion_ = std::max(0, LoadFolderHelp(store, LocalDataFolder() / "folder_help.xml"));
  }
  // Asks once per version. With file version 3, store version 5 and helpAskedFor_ at -1, the
  // command goes out and 5 is remembered, so the next click sends nothing. If the send fails,
  // helpAskedFor_ stays as it was and a later call tries again.
  if (store.helpVersion != helpFileVersion_ && helpAskedFor_ != store.helpVersion && shell_.SendCommand(400, ""))
    helpAskedFor_ = store.helpVersion;
}

void TfrmEnvelop::FillDocuments() {
  chooser_ = DocumentChooser(shell_.store(), SelectedNode());
  FillList();
  ShowSortDirection();
  // With a row still selected the scroll position is left alone, so the user does not lose sight
  // of it.
  if (SelectedRow() < 0 && listView()) {
    listView()->scrollToTop();
    listView()->horizontalScrollBar()->setValue(0);
  }
  UpdateButtons();
}

// The ids come in the order shown on screen, sorting and filter included, not in the store's
// order.
std::vector<int> TfrmEnvelop::ListedIds() const {
  std::vector<int> ids;
  const int n = rows_.RowCount();
  for (int viewRow = 0; viewRow < n; ++viewRow) ids.push_back(static_cast<int>(RowId(SourceRow(viewRow))));
  return ids;
}

const TScandoc* TfrmEnvelop::SelectedDocument() const { return rows_.Record(SelectedRow()); }

// Recomputes the states from the store, the tree node and the selected document, so it has to be
// called after a change to one of them. tbRetrive and btnPDF are not governed here and stay
// enabled.
void TfrmEnvelop::UpdateButtons() {
  const EnvelopeButtonStates s = EnvelopeButtons(shell_.store(), SelectedNode().kind == EnvelopeNodeKind::Period,
                                                 SelectedDocument(), LanguageIndex());
  // A greyed button says why in its tooltip; its name stays its hint.
  auto set = [](QToolButton* b, bool enabled, const std::string& why) {
    b->setEnabled(enabled);
    b->setToolTip(enabled || why.empty() ? b->accessibleName() : QUtf8(why));
  };
  set(tbAdd, s.add, s.addWhy);
  set(tbPrint, s.print, s.printWhy);
  set(tbEditStatus, s.editStatus, s.editStatusWhy);
  set(tbDeleteDoc, s.deleteDoc, s.deleteDocWhy);
  set(btnValidate, s.validate, s.validateWhy);
}

void TfrmEnvelop::RefreshDocumentRow() {
  // Cells are read from the store when drawn: the new classification shows
  // as soon as the rows are painted again.
  if (QTableView* list = listView()) list->viewport()->update();
  UpdateButtons();
}

void TfrmEnvelop::ToggleValidated() {
  // Uses the id recorded when the command was sent, as another row may be selected by now. The
  // mark is flipped, not set, so calling this twice for one command would undo it. A document that
  // has left the store or the listed rows is not touched.
  TScandoc* doc = shell_.store().FindScandoc(lastEditedDocumentId);
  if (doc == nullptr || rows_.RowOfId(doc->id) < 0) return;
  doc->validated = !doc->validated;
  if (QTableView* list = listView()) list->viewport()->update();
  UpdateButtons();
}

void TfrmEnvelop::ClearSession() {
  chooser_ = {};
  pendingPdfDocument = 0;
  lastEditedDocumentId = 0;
  {
    // Without the block, clearing would run TreeView1Change() while the items are being removed.
    const QSignalBlocker block(TreeView1);
    TreeView1->clear();
    upload_->TreeView1->clear();
  }
  FillList();
  HideViewer();
  help_->hide();
  pnlRightCaption->hide();
  CloseAddMultiPdf();
  UpdateButtons();
}

// --- preview and downloads ---

void TfrmEnvelop::HideViewer() {
  if (viewer_) viewer_->Hide();
  UpdateRightPanel();
}

void TfrmEnvelop::UpdateRightPanel() {
  // An empty right panel gives its room to the list.
  const bool used = (viewer_ && !viewer_->isHidden()) || !help_->isHidden() || !pnlRightCaption->isHidden();
  pnlRight->setVisible(used);
}

// Shows what is already on disk and sends no command; fetching is left to PreviewSelected() and
// DownloadSelected(). Help and caption are cleared first, so that nothing of the previous row
// remains.
void TfrmEnvelop::ShowSelectedPdf() {
  help_->hide();
  pnlRightCaption->clear();
  pnlRightCaption->hide();
  const TScandoc* doc = SelectedDocument();
  if (!btnPDF->isChecked() || doc == nullptr) {
    HideViewer();
    return;
  }
  if (doc->deleted) {
    HideViewer();
    pnlRightCaption->setText(QStringLiteral("Document supprimé"));
    pnlRightCaption->show();
    UpdateRightPanel();
    return;
  }
  const std::filesystem::path file = LocalPdf(doc->id);
  // Load() is reached when the file passes as a PDF; a missing or unreadable one leaves the viewer
  // hidden.
  if (viewer_ && IsPdfFile(file) && viewer_->Load(QString::fromStdU16String(file.u16string()))) {
    viewer_->Show();
    UpdateRightPanel();
  } else {
    HideViewer();
  }
}

void TfrmEnvelop::PreviewSelected() {
  const TScandoc* doc = SelectedDocument();
  if (doc == nullptr) return;
  // setChecked() does not emit clicked, so this does not itself call ShowSelectedPdf(); the
  // branches below do the showing or start the download.
  btnPDF->setChecked(true);
  if (!doc->deleted && !IsPdfFile(LocalPdf(doc->id)))
    DownloadSelected();
  else
    ShowSelectedPdf();
}

void TfrmEnvelop::DownloadSelected() {
  const TScandoc* doc = SelectedDocument();
  if (doc == nullptr) return;
  // Set before the command goes out, so that it is in place should the answer be handled during
  // the send; a failed send takes it back.
  pendingPdfDocument = doc->id;
  if (doc->deleted) return;
  if (!shell_.SendCommand(42, ScandocIdData(doc->id))) pendingPdfDocument = 0;
}

void TfrmEnvelop::ShowDownloadedPdf() {
  if (pendingPdfDocument <= 0) return;
  const std::filesystem::path file = LocalPdf(pendingPdfDocument);
  // The path is taken first, then the id is cleared, so one request opens the viewer at most once.
  // The file shown is the requested one, whatever row is selected now.
  pendingPdfDocument = 0;
  if (!viewer_) return;
  help_->hide();
  pnlRightCaption->hide();
  if (IsPdfFile(file) && viewer_->Load(QString::fromStdU16String(file.u16string()))) {
    btnPDF->setChecked(true);
    viewer_->Show();
  }
  UpdateRightPanel();
}

void TfrmEnvelop::tbRetriveClick() {
  download_->Prepare();
  // The dialog is also accepted after a full download, so singleDocRequested tells the two cases
  // apart. The single fetch starts here, once the dialog has closed.
  if (download_->exec() == QDialog::Accepted && download_->singleDocRequested) DownloadSelected();
}

// --- adding documents ---

void TfrmEnvelop::tbAddClick() {
  if (!tbAdd->isEnabled()) return;
  const QStringList files =
      QFileDialog::getOpenFileNames(this, QUtf8(Tr(msgAddDocument)), QString(), QStringLiteral("PDF File (*.pdf)"));
  if (!files.isEmpty()) AddFiles(files);
}

// Both the file dialog and a drop end here. The files are handed over before the batch panel comes
// to the front.
void TfrmEnvelop::AddFiles(const QStringList& files) {
  if (files.isEmpty()) return;
  addMulti_->SetFiles(files);
  // The upload dialog's tree is by type, so a node from the month tree has no match there and an
  // empty preset is passed.
  upload_->PresetNode(byMonth ? EnvelopeNodeData{} : SelectedNode());
  stack_->setCurrentWidget(addMulti_);
  addMulti_->tbRun->setFocus();
}

void TfrmEnvelop::CloseAddMultiPdf() {
  if (stack_->currentWidget() == addMulti_) stack_->setCurrentWidget(pnlMain);
}

// One local file with a PDF name is enough to accept the drag; dropEvent() then sorts out the
// rest. An event left unaccepted here tells Qt that the drop is not wanted.
void TfrmEnvelop::dragEnterEvent(QDragEnterEvent* event) {
  if (!tbAdd->isEnabled() || !event->mimeData()->hasUrls()) return;
  for (const QUrl& url : event->mimeData()->urls()) {
    if (url.isLocalFile() && url.toLocalFile().endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) {
      event->acceptProposedAction();
      return;
    }
  }
}

void TfrmEnvelop::dropEvent(QDropEvent* event) {
  if (!tbAdd->isEnabled()) return;
  QStringList paths;
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) paths << url.toLocalFile();
  const QStringList pdfs = PdfFilesOf(paths);
  if (pdfs.isEmpty()) return;
  event->acceptProposedAction();
  AddFiles(pdfs);
}

// --- acting on a document ---

void TfrmEnvelop::tbEditStatusClick() {
  const TScandoc* doc = SelectedDocument();
  if (doc == nullptr || !tbEditStatus->isEnabled()) return;
  // The id is copied because the dialog runs its own event loop, during which a refill of the
  // store could make doc invalid.
  const int id = doc->id;
  TfrmClassifiedDlg dlg(&shell_, this);
  if (dlg.Prepare(id)) {
    // Recorded before exec(), as the answer to the change may be handled while the dialog is still
    // open. When Prepare() refuses, the previous id stays.
    lastEditedDocumentId = id;
    dlg.exec();
  }
}

void TfrmEnvelop::tbDeleteDocClick() {
  const TScandoc* doc = SelectedDocument();
  if (doc == nullptr || !tbDeleteDoc->isEnabled()) return;
  const int id = doc->id;
  const DeleteVerdict verdict = CheckDocumentDelete(*doc, shell_.store().signedInGroupId);
  // Any step other than Confirm is a refusal, and the message gives the reason; for Confirm the
  // same field holds the question to ask.
  if (verdict.step != DeleteStep::Confirm) {
    Inform(shell_, this, verdict.message);
    return;
  }
  if (!Ask(shell_, this, verdict.message)) return;
  lastEditedDocumentId = 0;
  // The row is not removed here, and doc is not used after the question, whose event loop may have
  // changed the store.
  shell_.SendCommand(46, ScandocIdData(id));
}

void TfrmEnvelop::btnValidateClick() {
  const TScandoc* doc = SelectedDocument();
  if (doc == nullptr || shell_.store().signedInGroupId == -1 || !btnValidate->isEnabled()) return;
  lastEditedDocumentId = doc->id;
  // The record's mark is left as it is; ToggleValidated() flips it when the shell calls for that
  // operation, using the id kept above.
  shell_.SendCommand(402, ValidatedMarkData(*doc));
}

void TfrmEnvelop::tbPrintClick() {
  const EnvelopeNodeData node = SelectedNode();
  // A listing covers one fiscal period, so other nodes print nothing. If the period is no longer
  // in the store, the loop ends without opening the dialog.
  if (node.kind != EnvelopeNodeKind::Period) return;
  for (const auto& p : shell_.store().fiscalPeriodList) {
    if (p->id != node.periodId) continue;
    TfrmEnvelopPRN prn(this);
    prn.BuildListing(shell_.store(), *p);
    prn.exec();
    return;
  }
}

}  // namespace velmora
