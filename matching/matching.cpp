/*
 * Runs a workspace with two record lists, a box that holds at most one document id and one bank
 * line id, and a list of suggested pairs. Toolbar clicks, row activation and suggestions write
 * those two ids, and UpdateBox then looks them up in the store and redraws the slots. tbRunClick
 * checks the pair, lets runWizard turn it into request data, and sends non-empty data as command
 * 71. Refilling either list empties the whole box first. Between events the screen keeps ids
 * rather than record pointers, because the store's lists can be replaced in the meantime.
 */
#include "matching/matching.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <filesystem>

#include "documents/classifiedDlg.h"
#include "documents/envelop.h"
#include "documents/envelopUtils.h"
#include "matching/matchingWizard.h"
#include "matching/suggestions.h"
#include "matching/workspaceRules.h"
#include "platform/pdfViewer.h"
#include "protocol/store.h"
#include "shell/dispatcher.h"
#include "shell/folders.h"
#include "shell/icons/iconSet.h"
#include "shell/langDesc.h"
#include "shell/qtText.h"
#include "shell/recordListView.h"
#include "shell/ribbonRules.h"
#include "shell/screenHost.h"
#include "shell/utils.h"

namespace velmora {

namespace {

// The variable exists for its initialiser, which registers the factory during static
// initialisation, so nothing else has to name this class. If the object file comes from a static
// library, the linker can drop it when nothing refers to it, and the registration goes with it.
const bool registered =
    RegisterScreen(kScreenMatching, [](ShellServices& s) -> TfrmBase* { return new TfrmMatching(s); });

constexpr MessagePair kScreenTitle{"Matching", "Pointage"};
constexpr MessagePair kAddDocHint{"Sélectionner le document à pointer", "Sélectionner le document à pointer"};
constexpr MessagePair kDelDocHint{"Désélectionner le document", "Désélectionner le document"};
constexpr MessagePair kAddBankHint{"Sélectionner la ligne bancaire à pointer", "Sélectionner la ligne bancaire à pointer"};
constexpr MessagePair kDelBankHint{"Désélectionner la ligne bancaire", "Désélectionner la ligne bancaire"};
constexpr MessagePair kRunCaption{"Match", "Pointer"};
constexpr MessagePair kPenHint{"Edit the document's characteristics", "Modifier les caractéristiques du document"};
constexpr MessagePair kPenCaption{"Characteristics", "Caractéristiques"};
constexpr MessagePair kBoxTitle{"Informations relatives au pointage en cours",
                                "Informations relatives au pointage en cours"};
constexpr MessagePair kBoxEmptyDocument{"No document in the box", "Aucun document dans la zone"};
constexpr MessagePair kBoxEmptyBankLine{"No bank line (matching without the bank)",
                                        "Aucune ligne bancaire (pointage sans la banque)"};
constexpr MessagePair kDocumentImage{"Document", "Document"};
constexpr MessagePair kBankLineImage{"Bank line", "Ligne bancaire"};
constexpr MessagePair kSuggestions{"Suggestions", "Suggestions"};
constexpr MessagePair kSuggestionsForDocument{"Suggestions: likely bank lines for the selected document",
                                              "Suggestions : lignes bancaires probables pour le document"};
constexpr MessagePair kSuggestionsForBankLine{"Suggestions: likely documents for the selected bank line",
                                              "Suggestions : documents probables pour la ligne bancaire"};
constexpr MessagePair kSuggestionsNone{"Suggestions: none", "Suggestions : aucune"};
constexpr MessagePair kSuggestionsHelp{"Click a suggestion, or press Enter, to put the pair into the box",
                                       "Cliquez sur une suggestion, ou appuyez sur Entrée, pour la placer dans la zone"};
constexpr MessagePair kInternalInvoice{
    "Vous ne pouvez pas choisir le type de document \"facture de vente\" car l'option facture de vente interne a été "
    "activée lors du paramétrage initial",
    "Vous ne pouvez pas choisir le type de document \"facture de vente\" car l'option facture de vente interne a été "
    "activée lors du paramétrage initial"};

// The change kind of the documents.
constexpr int kDocumentsChanged = 4;

// Item data roles for the two ids of a suggestion: FillSuggestions writes them and
// SuggestionActivated reads them back. They start at Qt::UserRole to stay clear of the roles Qt
// uses itself.
constexpr int kDocumentRole = Qt::UserRole;
constexpr int kBankLineRole = Qt::UserRole + 1;

// StrongFocus lets the button take focus by Tab as well as by click, so the lists' tool bars can
// be worked from the keyboard.
QToolButton* ToolButton(QWidget* parent, const char* name, const QIcon& icon) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setIcon(icon);
  b->setIconSize(QSize(20, 20));
  b->setAutoRaise(true);
  b->setFocusPolicy(Qt::StrongFocus);
  return b;
}

// A hint that is also what a screen reader says.
void Hint(QWidget* w, const MessagePair& text, int lang) {
  w->setToolTip(Q(text[lang]));
  w->setAccessibleName(Q(text[lang]));
}

// Lays the buttons out in the order given, with a stretch after them that keeps them at the left
// edge. Adding them to the layout also makes the bar their parent, although they were created as
// children of the tab sheet.
QWidget* ListBar(QWidget* parent, std::initializer_list<QToolButton*> buttons) {
  auto* bar = new QWidget(parent);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(2, 0, 2, 0);
  row->setSpacing(2);
  for (QToolButton* b : buttons) row->addWidget(b);
  row->addStretch(1);
  return bar;
}

}  // namespace

// Builds the widgets first, then the tab order and the connections, and only then applies the
// language, because ApplyLanguage writes to nearly all of these widgets. The two record lists are
// members set up in the initialiser list, since the views below are built on them.
TfrmMatching::TfrmMatching(ShellServices& shell)
    : TfrmBase(shell),
      basket_(shell.store().scandocList, BasketColumns(shell.store()), [](const TScandoc& d) { return InBasket(d); }),
      bankRows_(shell.store().bankflowList, OpenBankLineColumns(), [](const TBankflow& b) { return InOpenBankLines(b); }) {
  setObjectName(QStringLiteral("frmMatching"));
  moduleTag = 3;
  UseRecordList(basket_);

  // --- the basket ---
  pgLeft = new QTabWidget(this);
  pgLeft->setObjectName(QStringLiteral("pgLeft"));
  tabSheetBasket = new QWidget(pgLeft);
  tabSheetBasket->setObjectName(QStringLiteral("tabSheetBasket"));
  tbAddDoc = ToolButton(tabSheetBasket, "tbAddDoc", style()->standardIcon(QStyle::SP_ArrowRight));
  tbDelDoc = ToolButton(tabSheetBasket, "tbDelDoc", style()->standardIcon(QStyle::SP_DialogDiscardButton));
  lwBasket = CreateListView(tabSheetBasket);
  lwBasket->setObjectName(QStringLiteral("lwBasket"));
  lwBasket->setSelectionMode(QAbstractItemView::SingleSelection);
  lwBasket->setSelectionBehavior(QAbstractItemView::SelectRows);
  lwBasket->setEditTriggers(QAbstractItemView::NoEditTriggers);
  auto* basketLayout = new QVBoxLayout(tabSheetBasket);
  basketLayout->setContentsMargins(0, 2, 0, 0);
  basketLayout->setSpacing(2);
  basketLayout->addWidget(ListBar(tabSheetBasket, {tbAddDoc, tbDelDoc}));
  basketLayout->addWidget(lwBasket, 1);
  pgLeft->addTab(tabSheetBasket, QString());

  // --- the bank lines ---
  pgRight = new QTabWidget(this);
  pgRight->setObjectName(QStringLiteral("pgRight"));
  tabSheetBankflow = new QWidget(pgRight);
  tabSheetBankflow->setObjectName(QStringLiteral("tabSheetBankflow"));
  addBF = ToolButton(tabSheetBankflow, "addBF", style()->standardIcon(QStyle::SP_ArrowLeft));
  delBF = ToolButton(tabSheetBankflow, "delBF", style()->standardIcon(QStyle::SP_DialogDiscardButton));
  lwBankflow = new RecordListView(bankRows_, Q(Tr(msgBankflow)), tabSheetBankflow);
  lwBankflow->setObjectName(QStringLiteral("lwBankflow"));
  // The bank list asks for its row colours through this callback, whereas the basket gets them
  // from RowTint. Both give no tint for a row without a record.
  lwBankflow->SetTint([this](int row) -> std::optional<std::uint32_t> {
    const TBankflow* line = bankRows_.Record(row);
    return line != nullptr ? MatchingStateTint(line->matched) : std::nullopt;
  });
  auto* bankLayout = new QVBoxLayout(tabSheetBankflow);
  bankLayout->setContentsMargins(0, 2, 0, 0);
  bankLayout->setSpacing(2);
  bankLayout->addWidget(ListBar(tabSheetBankflow, {addBF, delBF}));
  bankLayout->addWidget(lwBankflow, 1);
  pgRight->addTab(tabSheetBankflow, QString());

  // --- the matching box, the suggestions and the preview ---
  pnlCenter = new QWidget(this);
  pnlCenter->setObjectName(QStringLiteral("pnlCenter"));
  tbRun = ToolButton(pnlCenter, "tbRun", ShellIcon(QStringLiteral("matching")));
  tbRun->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  btnPen = ToolButton(pnlCenter, "btnPen", style()->standardIcon(QStyle::SP_FileDialogDetailedView));
  btnPen->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  lblMatchingBox = new QLabel(pnlCenter);
  lblMatchingBox->setObjectName(QStringLiteral("lblMatchingBox"));
  lblMatchingBox->setAlignment(Qt::AlignHCenter);
  lblMatchingBox->setWordWrap(true);
  QFont bold = lblMatchingBox->font();
  bold.setBold(true);
  lblMatchingBox->setFont(bold);
  // Builds one slot of the box, an icon beside a wrapping text. The new widgets are stored through
  // the two reference parameters, that is in the members, and the returned row has no parent until
  // boxLayout takes it over.
  auto slot = [this](const char* iconName, const char* imageName, const char* labelName, QLabel*& image,
                     QLabel*& label) {
    image = new QLabel(pnlCenter);
    image->setObjectName(QString::fromLatin1(imageName));
    image->setPixmap(ShellIcon(QString::fromLatin1(iconName)).pixmap(32, 32));
    image->setFixedSize(36, 36);
    label = new QLabel(pnlCenter);
    label->setObjectName(QString::fromLatin1(labelName));
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Has to follow setTextInteractionFlags, which sets the focus policy itself and would leave
    // the label reachable by click only. With TabFocus a keyboard user can stop on the text and
    // have it read.
    label->setFocusPolicy(Qt::TabFocus);
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(image, 0, Qt::AlignTop);
    row->addWidget(label, 1);
    return row;
  };
  QHBoxLayout* documentRow = slot("document", "imgScanDoc", "lblScandoc", imgScanDoc, lblScandoc);
  QHBoxLayout* bankRow = slot("bank", "imgBF", "lblBF", imgBF, lblBF);

  auto* box = new QFrame(pnlCenter);
  box->setObjectName(QStringLiteral("boxFrame"));
  box->setFrameShape(QFrame::StyledPanel);
  auto* boxLayout = new QVBoxLayout(box);
  boxLayout->setContentsMargins(6, 4, 6, 4);
  boxLayout->setSpacing(4);
  boxLayout->addWidget(lblMatchingBox);
  boxLayout->addLayout(documentRow);
  boxLayout->addLayout(bankRow);
  auto* actions = new QHBoxLayout;
  actions->addWidget(tbRun);
  actions->addWidget(btnPen);
  actions->addStretch(1);
  boxLayout->addLayout(actions);

  lblSuggestions = new QLabel(pnlCenter);
  lblSuggestions->setObjectName(QStringLiteral("lblSuggestions"));
  lblSuggestions->setWordWrap(true);
  lstSuggestions = new QListWidget(pnlCenter);
  lstSuggestions->setObjectName(QStringLiteral("lstSuggestions"));
  // Room for about six single-line rows, so that the PDF below keeps its space: with a font height
  // of 16 the limit is 6 * (16 + 6) = 132 pixels.
  lstSuggestions->setMaximumHeight(6 * (fontMetrics().height() + 6));
  lstSuggestions->setSelectionMode(QAbstractItemView::SingleSelection);
  // A suggestion reads whole: long bank labels wrap rather than scroll.
  lstSuggestions->setWordWrap(true);
  lstSuggestions->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  lstSuggestions->setResizeMode(QListView::Adjust);
  lblSuggestions->setBuddy(lstSuggestions);
  // One gesture can raise both signals, for example a double click. That does no harm, since
  // taking the same suggestion again writes the same two ids.
  connect(lstSuggestions, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { SuggestionActivated(item); });
  connect(lstSuggestions, &QListWidget::itemActivated, this,
          [this](QListWidgetItem* item) { SuggestionActivated(item); });

  pnlPDF = new QWidget(pnlCenter);
  pnlPDF->setObjectName(QStringLiteral("pnlPDF"));
  pnlPDF->setMinimumHeight(120);
  bool missing = false;
  // The viewer can be null, so the code here tests viewer_ before using it and the rest of the
  // screen works without a preview.
  viewer_ = PdfViewer::CreateIn(pnlPDF, missing);
  if (missing) shell_.ReportPdfViewerMissing();
  if (viewer_) viewer_->Hide();

  auto* center = new QVBoxLayout(pnlCenter);
  center->setContentsMargins(4, 2, 4, 0);
  center->setSpacing(4);
  center->addWidget(box);
  center->addWidget(lblSuggestions);
  center->addWidget(lstSuggestions);
  center->addWidget(pnlPDF, 1);

  // Tab goes as the screen reads, left to right: the basket, then the box
  // (its content, then what to do with it), then the bank lines.
  QWidget::setTabOrder(lwBasket, lblScandoc);
  // Each call continues from the widget the previous call placed. The chain has to be built in
  // this order, or the later calls pull widgets out of it again.
  QWidget::setTabOrder(lblScandoc, lblBF);
  QWidget::setTabOrder(lblBF, tbRun);
  QWidget::setTabOrder(tbRun, btnPen);
  QWidget::setTabOrder(btnPen, lstSuggestions);

  auto* splitter = new QSplitter(Qt::Horizontal, this);
  splitter->setObjectName(QStringLiteral("splitter"));
  splitter->addWidget(pgLeft);
  splitter->addWidget(pnlCenter);
  splitter->addWidget(pgRight);
  splitter->setChildrenCollapsible(false);
  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 2);
  splitter->setStretchFactor(2, 3);
  splitter->setSizes({495, 290, 495});
  auto* main = new QVBoxLayout(this);
  main->setContentsMargins(0, 0, 0, 0);
  main->addWidget(splitter);

  connect(tbAddDoc, &QToolButton::clicked, this, [this] { tbAddDocClick(); });
  connect(tbDelDoc, &QToolButton::clicked, this, [this] { tbDelDocClick(); });
  connect(addBF, &QToolButton::clicked, this, [this] { addBFClick(); });
  connect(delBF, &QToolButton::clicked, this, [this] { delBFClick(); });
  connect(tbRun, &QToolButton::clicked, this, [this] { tbRunClick(); });
  connect(btnPen, &QToolButton::clicked, this, [this] { btnPenClick(); });
  // This connection belongs to the selection model the view has now. Calling setModel on lwBasket
  // later would install a new selection model, and BasketSelectionChanged would no longer be
  // called.
  connect(lwBasket->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { BasketSelectionChanged(); });
  connect(lwBankflow, &RecordListView::selectedRowChanged, this, [this](int) { BankSelectionChanged(); });
  // Enter (or a double click) on a row puts it into the box.
  connect(lwBasket, &QTableView::activated, this, [this] { tbAddDocClick(); });
  connect(lwBankflow, &QTableView::activated, this, [this] { addBFClick(); });

  // One dialog is kept for the life of the screen and reused; ShowWizard loads the current pair
  // into it before each showing.
  wizard_ = new TfrmMatchingWizard(shell_, this);
  runWizard = [this](int scandocId, int bankflowId) { return ShowWizard(scandocId, bankflowId); };

  btnPen->setEnabled(false);
  ApplyLanguage(LanguageIndex());
  UpdateBox();
}

TfrmMatching::~TfrmMatching() = default;

// --- hooks ---

void TfrmMatching::Reload() {
  // Both fills below empty the box, so a pair chosen before the reload does not survive it and
  // cannot be run against replaced records.
  if (wizard_) wizard_->ReloadPosts();
  FillBankLines();
  FillBasket();
  EmptyBox();
  if (wasShown) HideViewer();
  // The period may have been closed or reopened since.
  UpdateBoxButtons();
}

// Coming back to the screen starts with an empty box, but a document still selected in the basket
// keeps its preview. Focus goes to the basket, so arrow keys and Enter work at once.
void TfrmMatching::Activate() {
  EmptyBox();
  if (SelectedBasketDocument() == nullptr) HideViewer();
  UpdateBoxButtons();
  lwBasket->setFocus();
}

// The id is ignored: a change to one record refills its whole list, and with that empties the box.
// Other kinds leave the screen as it is.
void TfrmMatching::DataChanged(int kind, int) {
  if (kind == kChangedBankflows) FillBankLines();
  if (kind == kDocumentsChanged) FillBasket();
}

// Rewrites the texts in place. The box keeps its ids and the lists their selection, since nothing
// here calls EmptyBox or refills a list.
void TfrmMatching::ApplyLanguage(int languageIndex) {
  TfrmBase::ApplyLanguage(languageIndex);
  const int lang = languageIndex;
  setWindowTitle(Q(kScreenTitle[lang]));
  lwBankflow->SetLanguage(lang);
  lwBankflow->setAccessibleName(Q(msgBankflow[lang]));
  pgLeft->setTabText(0, Q(msgBasket[lang]));
  pgRight->setTabText(0, Q(msgBankflow[lang]));
  Hint(tbAddDoc, kAddDocHint, lang);
  Hint(tbDelDoc, kDelDocHint, lang);
  Hint(addBF, kAddBankHint, lang);
  Hint(delBF, kDelBankHint, lang);
  Hint(tbRun, msgMatch, lang);
  tbRun->setText(Q(kRunCaption[lang]));
  Hint(btnPen, kPenHint, lang);
  btnPen->setText(Q(kPenCaption[lang]));
  lblMatchingBox->setText(Q(kBoxTitle[lang]));
  imgScanDoc->setAccessibleName(Q(kDocumentImage[lang]));
  imgBF->setAccessibleName(Q(kBankLineImage[lang]));
  lstSuggestions->setToolTip(Q(kSuggestionsHelp[lang]));
  lstSuggestions->setAccessibleName(Q(kSuggestions[lang]));
  lstSuggestions->setAccessibleDescription(Q(kSuggestionsHelp[lang]));
  // Has to follow the Hint call for tbRun, which sets the plain tool tip; with no document in the
  // box, UpdateBox replaces it with the reason why Run is disabled.
  UpdateBox();
  FillSuggestions();
  // Comes after the Hint calls because they overwrite the tool tips of the four box buttons, and
  // this puts the closed-period reason back.
  UpdateBoxButtons();
}

// Returns 1 for an operation this screen carries out and 0 for one it does not know.
int TfrmMatching::RunOperation(ScreenOp op, const ScreenOpArgs& args) {
  switch (op) {
    case ScreenOp::RefreshBasketRow:
      // Without an id the row meant is the document last opened with btnPenClick: if that was 42,
      // args.a = 0 refreshes the row of 42. When both are 0, RefreshBasketRow returns without
      // doing anything.
      RefreshBasketRow(args.a > 0 ? args.a : penDocumentId_);
      return 1;
    case ScreenOp::RefreshBankComment:
      RefreshBankComment(args.a);
      return 1;
    case ScreenOp::SessionCleared:
      // The remembered id must not outlive its session, or a later refresh without an id would
      // look for it in the next session's basket.
      penDocumentId_ = 0;
      FillBankLines();
      FillBasket();
      HideViewer();
      return 1;
    default:
      return 0;
  }
}

std::optional<std::uint32_t> TfrmMatching::RowTint(int row) const {
  const TScandoc* doc = basket_.Record(row);
  return doc != nullptr ? MatchingStateTint(doc->status) : std::nullopt;
}

// --- the lists ---

void TfrmMatching::FillBasket() {
  EmptyBox();
  FillList();
  // If the refill resets the model, Qt clears the selection without emitting selectionChanged. The
  // pen button and the suggestions are therefore brought up to date here rather than left to
  // BasketSelectionChanged.
  btnPen->setEnabled(SelectedBasketDocument() != nullptr);
  FillSuggestions();
}

// Empties both slots, so a document already in the box has to be chosen again after the bank lines
// change.
void TfrmMatching::FillBankLines() {
  EmptyBox();
  lwBankflow->Refill();
  FillSuggestions();
}

void TfrmMatching::RefreshBasketRow(int documentId) {
  // The cells are read from the store when drawn: the new classification
  // shows as soon as the row is painted again.
  if (documentId <= 0 || basket_.RowOfId(documentId) < 0) return;
  // The cells are painted on the viewport, so that is the widget to update; updating the view
  // itself would not redraw them.
  lwBasket->viewport()->update();
  // The edited document may be the one in the box, and its new characteristics may change which
  // bank lines suit it.
  UpdateBox();
  FillSuggestions();
}

// Repaints the list only; the rows, the selection and the box stay as they are.
void TfrmMatching::RefreshBankComment(int bankflowId) {
  if (bankflowId <= 0 || bankRows_.RowOfId(bankflowId) < 0) return;
  lwBankflow->viewport()->update();
}

// Callers treat nullptr as "nothing selected". The pointer leads into the store's list, so use it
// at once and keep the id if it is needed later.
const TScandoc* TfrmMatching::SelectedBasketDocument() const { return basket_.Record(SelectedRow()); }

const TBankflow* TfrmMatching::SelectedBankLine() const { return bankRows_.Record(lwBankflow->SelectedRow()); }

// Looks the id up on each call, so a document that has left the store comes back as nullptr
// instead of a stale pointer. An id of 0 marks an empty slot and skips the lookup.
const TScandoc* TfrmMatching::BoxedDocument() const {
  return boxDocument_ > 0 ? shell_.store().FindScandoc(boxDocument_) : nullptr;
}

const TBankflow* TfrmMatching::BoxedBankLine() const {
  return boxBankLine_ > 0 ? shell_.store().FindBankflow(boxBankLine_) : nullptr;
}

// Updates the pen button, the preview and the suggestions for the new row. Losing the selection
// leaves suggestionSide_ unchanged, so the suggestions go blank instead of switching to the bank
// line's.
void TfrmMatching::BasketSelectionChanged() {
  const TScandoc* doc = SelectedBasketDocument();
  btnPen->setEnabled(doc != nullptr);
  if (doc == nullptr) {
    HideViewer();
  } else {
    const std::filesystem::path file = LocalDataFolder() / (std::to_string(doc->id) + ".pdf");
    // The preview comes from a local file named after the id, "42.pdf" for document 42. If the
    // viewer, the file or the loading fails, the preview is hidden, so the previous document's
    // page does not stay beside the new selection.
    if (viewer_ != nullptr && IsPdfFile(file) && viewer_->Load(QString::fromStdWString(file.wstring())))
      viewer_->Show();
    else
      HideViewer();
    suggestionSide_ = Side::Document;
  }
  FillSuggestions();
}

void TfrmMatching::BankSelectionChanged() {
  if (SelectedBankLine() != nullptr) suggestionSide_ = Side::BankLine;
  FillSuggestions();
}

// Clears the viewer as well as hiding it, so that a later Show has no old page to bring back.
void TfrmMatching::HideViewer() {
  if (viewer_ == nullptr) return;
  viewer_->Hide();
  viewer_->Clear();
}

// --- the box ---

void TfrmMatching::EmptyBox() {
  boxDocument_ = 0;
  boxBankLine_ = 0;
  UpdateBox();
}

void TfrmMatching::UpdateBox() {
  const Store& store = shell_.store();
  const int lang = LanguageIndex();
  const TScandoc* doc = BoxedDocument();
  const TBankflow* line = BoxedBankLine();
  // An id whose record is gone is reset to 0 here, so boxDocument() and boxBankLine() agree with
  // what the labels show.
  if (doc == nullptr) boxDocument_ = 0;
  if (line == nullptr) boxBankLine_ = 0;
  // Both slots keep their place with a plain-words text when empty, so the
  // box reads the same to a screen reader and does not jump about.
  imgScanDoc->setVisible(doc != nullptr);
  lblScandoc->setText(doc != nullptr ? Q(BoxDocumentText(store, *doc, lang)) : Q(kBoxEmptyDocument[lang]));
  lblScandoc->setEnabled(doc != nullptr);
  lblScandoc->setAccessibleName(lblScandoc->text());
  imgBF->setVisible(line != nullptr);
  lblBF->setText(line != nullptr ? Q(BoxBankLineText(store, *line, lang)) : Q(kBoxEmptyBankLine[lang]));
  lblBF->setEnabled(line != nullptr);
  lblBF->setAccessibleName(lblBF->text());
  // A document alone is enough to run, because the bank line is optional; a bank line alone is
  // not. Whether the pair is acceptable is decided by RunRefusal on the click.
  tbRun->setEnabled(doc != nullptr);
  tbRun->setToolTip(doc != nullptr ? Q(msgMatch[lang]) : Q(msgDocumentIsNotSelected[lang]));
}

// In a closed period the four box buttons are disabled and their tool tip reads "hint (reason)".
// The Run button is not touched, as its state depends on the box's content and is set by
// UpdateBox.
void TfrmMatching::UpdateBoxButtons() {
  const bool closed = CurrentPeriodClosed(shell_.store());
  const QString why = closed ? Q(GreyedReasonText(GreyedReason::PeriodClosed, LanguageIndex())) : QString();
  for (auto [button, hint] : {std::pair{tbAddDoc, kAddDocHint}, std::pair{tbDelDoc, kDelDocHint},
                              std::pair{addBF, kAddBankHint}, std::pair{delBF, kDelBankHint}}) {
    button->setEnabled(!closed);
    button->setToolTip(closed ? Q(Tr(hint)) + QStringLiteral(" (") + why + QStringLiteral(")") : Q(Tr(hint)));
  }
}

void TfrmMatching::tbAddDocClick() {
  // Enter or a double click on a basket row also lands here, without passing through the button.
  // This test makes a closed period block those ways too.
  if (!tbAddDoc->isEnabled()) return;
  const TScandoc* doc = SelectedBasketDocument();
  if (doc == nullptr) return;
  boxDocument_ = doc->id;
  UpdateBox();
}

// Empties the document slot only; the bank line stays in the box and the row stays selected in the
// basket.
void TfrmMatching::tbDelDocClick() {
  boxDocument_ = 0;
  UpdateBox();
}

void TfrmMatching::addBFClick() {
  // Row activation in the bank list calls this directly, so the button's disabled state has to be
  // checked here as well.
  if (!addBF->isEnabled()) return;
  const TBankflow* line = SelectedBankLine();
  if (line == nullptr) return;
  boxBankLine_ = line->id;
  UpdateBox();
}

void TfrmMatching::delBFClick() {
  boxBankLine_ = 0;
  UpdateBox();
}

// The ids date from when the suggestions were filled, so both records are looked up again and must
// still belong in their lists. The pair goes in whole or not at all, and since no button is
// involved the closed period is tested directly.
void TfrmMatching::TakeSuggestion(int scandocId, int bankflowId) {
  const Store& store = shell_.store();
  const TScandoc* doc = store.FindScandoc(scandocId);
  const TBankflow* line = store.FindBankflow(bankflowId);
  if (doc == nullptr || line == nullptr || !InBasket(*doc) || !InOpenBankLines(*line)) return;
  if (CurrentPeriodClosed(store)) return;
  boxDocument_ = scandocId;
  boxBankLine_ = bankflowId;
  UpdateBox();
}

// --- running ---

void TfrmMatching::ShowMessage(const std::string& text) {
  // The cast gives null when the window is not a ScreenHost, and the text then appears in a plain
  // message box.
  if (auto* host = dynamic_cast<ScreenHost*>(shell_.window()))
    host->ShowMessage(text);
  else
    QMessageBox::warning(this, windowTitle(), Q(text));
}

void TfrmMatching::tbRunClick() {
  const TScandoc* doc = BoxedDocument();
  const TBankflow* line = BoxedBankLine();
  // Past this point doc is dereferenced without a test, so RunRefusal has to answer for a null
  // document. A null bank line may pass and is handed on as 0.
  if (const auto refusal = RunRefusal(shell_.store(), doc, line)) {
    ShowMessage(std::string(Tr(*refusal)));
    return;
  }
  if (!runWizard) return;
  // Only ids go to the wizard, and neither pointer is used afterwards, because its modal loop
  // processes events that may replace the store's records.
  const std::optional<std::string> data = runWizard(doc->id, line != nullptr ? line->id : 0);
  // An empty request would only earn a refusal from the service.
  if (data && !data->empty()) shell_.SendCommand(71, *data);
}

// Prepare has to come before exec, and BuildXml is called only after the dialog was accepted.
// Cancelling gives nullopt, which tbRunClick tells apart from an empty request, though it sends
// neither.
std::optional<std::string> TfrmMatching::ShowWizard(int scandocId, int bankflowId) {
  wizard_->Prepare(scandocId, bankflowId);
  if (wizard_->exec() != QDialog::Accepted) return std::nullopt;
  return wizard_->BuildXml();
}

// Works on the document selected in the basket, not on the one in the box. A status of 1 or more
// ends the call silently, while the internal invoice case is explained to the user.
void TfrmMatching::btnPenClick() {
  const TScandoc* doc = SelectedBasketDocument();
  if (doc == nullptr || doc->status >= 1) return;
  const Store& store = shell_.store();
  if (doc->invoice_id > 0 && store.currentSubscriber.internal_invoice) {
    ShowMessage(std::string(Tr(kInternalInvoice)));
    return;
  }
  // The id is copied because doc may no longer be valid once the dialog's event loop has run.
  const int id = doc->id;
  TfrmClassifiedDlg dialog(&shell_, this);
  if (!dialog.Prepare(id)) return;
  // Set before exec, so that a RefreshBasketRow operation without an id arriving while the dialog
  // is open finds this document. If Prepare fails, the earlier id is kept.
  penDocumentId_ = id;
  if (auto* envelope = dynamic_cast<TfrmEnvelop*>(shell_.screen(kScreenEnvelop))) envelope->lastEditedDocumentId = id;
  dialog.exec();
}

// --- suggestions ---

void TfrmMatching::FillSuggestions() {
  lstSuggestions->clear();
  const int lang = LanguageIndex();
  const Store& store = shell_.store();
  // The side has a single value, so at most one of doc and line is set, and none at the start.
  // Further down, "doc != nullptr" therefore also tells in which direction the suggestions run.
  const TScandoc* doc = suggestionSide_ == Side::Document ? SelectedBasketDocument() : nullptr;
  const TBankflow* line = suggestionSide_ == Side::BankLine ? SelectedBankLine() : nullptr;
  if (doc == nullptr && line == nullptr) {
    lblSuggestions->setText(Q(kSuggestions[lang]));
    lstSuggestions->setEnabled(false);
    return;
  }
  // Built over the store as it is now: the index keeps pointers into the
  // lists, which any answer may replace.
  const MatchSuggestions suggestions(store);
  const std::vector<SuggestedPair> pairs =
      doc != nullptr ? suggestions.ForDocument(doc->id) : suggestions.ForBankLine(line->id);
  for (const SuggestedPair& pair : pairs) {
    const QString text = Q(SuggestionText(store, pair, doc != nullptr, lang));
    if (text.isEmpty()) continue;
    // Constructing the item with the list as parent appends it and makes the list its owner; the
    // clear() at the top of this method deletes it.
    auto* item = new QListWidgetItem(text, lstSuggestions);
    const QString reasons = Q(SuggestionReasons(pair, lang));
    item->setToolTip(reasons);
    item->setData(Qt::AccessibleDescriptionRole, reasons);
    item->setData(kDocumentRole, pair.scandocId);
    item->setData(kBankLineRole, pair.bankflowId);
  }
  // Counts the rows and not the pairs: when every pair was skipped for an empty text, the caption
  // says there are none.
  const bool any = lstSuggestions->count() > 0;
  lstSuggestions->setEnabled(any);
  lblSuggestions->setText(!any ? Q(kSuggestionsNone[lang])
                               : Q(doc != nullptr ? kSuggestionsForDocument[lang] : kSuggestionsForBankLine[lang]));
}

void TfrmMatching::SuggestionActivated(QListWidgetItem* item) {
  if (item == nullptr) return;
  TakeSuggestion(item->data(kDocumentRole).toInt(), item->data(kBankLineRole).toInt());
}

// --- gallery ---

QWidget* TfrmMatching::GalleryState(int n) {
  // State 0 is the prepared one; other numbers just empty the box and return null.
  if (n != 0) {
    EmptyBox();
    return nullptr;
  }
  // The first basket document that has a suggested bank line, with the
  // suggestions shown and its best pair in the box.
  const MatchSuggestions suggestions(shell_.store());
  for (int row = 0; row < basket_.RowCount(); ++row) {
    const TScandoc* doc = basket_.Record(row);
    // Asking for a single suggestion is enough to know whether the document has one.
    if (doc == nullptr || suggestions.ForDocument(doc->id, 1).empty()) continue;
    SelectRowId(doc->id);
    // Selecting the row runs BasketSelectionChanged, which refills the suggestions. The list can
    // still be empty if the pair gave no text, and the search then moves on to the next document.
    if (lstSuggestions->count() == 0) continue;
    SuggestionActivated(lstSuggestions->item(0));
    // Only highlights the row: changing the current row raises neither itemClicked nor
    // itemActivated, which is why the suggestion is taken explicitly first.
    lstSuggestions->setCurrentRow(0);
    return this;
  }
  return nullptr;
}

}  // namespace velmora
