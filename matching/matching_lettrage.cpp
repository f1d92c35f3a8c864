/*
 * Shows basket documents and open bank lines side by side, lets the user pick from both, and sends
 * the pair as one lettering request. The picks are kept as two vectors of ids; the lower lists
 * filter the store by them, and Selection turns them back into records. Whatever changes the ids
 * must call UpdateSelection, which refills the lower lists and sets summaries, buttons and
 * tooltips. Data changes drop the picks and the preview before the affected list is refilled. A
 * run passes through building the request, the user's confirmation and the command.
 */
#include "matching/matching_lettrage.h"

#include <QEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "documents/envelopUtils.h"
#include "matching/confirm.h"
#include "matching/lettering.h"
#include "matching/workspaceRules.h"
#include "platform/pdfViewer.h"
#include "protocol/store.h"
#include "shell/folders.h"
#include "shell/qtText.h"
#include "shell/recordListView.h"
#include "shell/screenHost.h"
#include "shell/utils.h"

namespace velmora {

namespace {

// The screen registers its factory during static initialisation, so it can be opened through
// kScreenLettrage without other code naming the class.
const bool registered =
    RegisterScreen(kScreenLettrage, [](ShellServices& s) -> TfrmBase* { return new TfrmLettrage(s); });

constexpr int kLettrageTag = 36;
// This and the next value are the kinds DataChanged reacts to; other kinds leave the screen as it
// is.
constexpr int kChangedBankLines = 7;
constexpr int kChangedDocuments = 4;
constexpr int kLetteringCommand = 71;

// Documents and bank lines share the two tints, so the same colour means the same state on both
// sides.
constexpr std::uint32_t kPartlyTint = 0x52ACDC;
constexpr std::uint32_t kLetteredTint = 0xB3FFB3;

constexpr MessagePair kScreenTitle{"Lettering", "Lettrage"};
constexpr MessagePair kRunCaption{"Run", "Lettrer"};
constexpr MessagePair kRunHint{"Run the lettering of the selection", "Lancer le lettrage de la sélection"};
// Shown in place of the hint while the button is greyed, as are the two other texts of this kind
// below.
constexpr MessagePair kRunGreyed{"Select documents and bank lines whose totals agree",
                                 "Sélectionnez des documents et des lignes bancaires dont les totaux concordent"};
constexpr MessagePair kBasketTab{"Basket", "Panier"};
constexpr MessagePair kBankTab{"Bankflow", "Flux bancaire"};
constexpr MessagePair kAddDoc{"Add the document to the selection", "Ajouter le document à la sélection"};
constexpr MessagePair kAddDocGreyed{"Several bank lines are selected: one document only",
                                    "Plusieurs lignes bancaires sont sélectionnées : un seul document"};
constexpr MessagePair kDelDoc{"Remove the document from the selection", "Retirer le document de la sélection"};
constexpr MessagePair kAddBank{"Add the bank line to the selection", "Ajouter la ligne bancaire à la sélection"};
constexpr MessagePair kAddBankGreyed{"Several documents are selected: one bank line only",
                                     "Plusieurs documents sont sélectionnés : une seule ligne bancaire"};
constexpr MessagePair kDelBank{"Remove the bank line from the selection",
                               "Retirer la ligne bancaire de la sélection"};
constexpr MessagePair kAddCaption{"Add", "Ajouter"};
constexpr MessagePair kDelCaption{"Remove", "Retirer"};
constexpr MessagePair kDocTitle{"Selected documents", "Documents sélectionnés"};
constexpr MessagePair kBankTitle{"Selected bank lines", "Lignes bancaires sélectionnées"};
constexpr MessagePair kDocSummary{"Documents' summary", "Récapitulatif des documents"};
constexpr MessagePair kBankSummary{"Bank lines' summary", "Récapitulatif des lignes bancaires"};
constexpr MessagePair kBasketList{"Entered documents", "Documents saisis"};
constexpr MessagePair kBankList{"Bank lines", "Lignes bancaires"};
constexpr MessagePair kPreview{"Document preview", "Aperçu du document"};

constexpr MessagePair kColInvoiceDate{"Invoice date", "Date de facture"};
constexpr MessagePair kColSaisie{"Saisie TTC", "Saisie TTC"};
constexpr MessagePair kColAmount{"Montant TTC", "Montant TTC"};
constexpr MessagePair kColComment{"Comment", "Commentaire"};
constexpr MessagePair kColInvoiceNumber{"Invoice number", "Numéro de facture"};

// Null when the window is not a ScreenHost, so the result must be tested before use.
ScreenHost* HostOf(ShellServices& shell) { return dynamic_cast<ScreenHost*>(shell.window()); }

bool Contains(const std::vector<int>& ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

// Engage 2 counts as partly lettered and 3 as lettered; other values, and a row without a record,
// get no tint.
std::optional<std::uint32_t> DocumentTint(const TScandoc* doc) {
  if (doc == nullptr) return std::nullopt;
  if (doc->engage == 2) return kPartlyTint;
  if (doc->engage == 3) return kLetteredTint;
  return std::nullopt;
}

// The bank side numbers its states differently: 1 is partly and 2 fully lettered, where documents
// use 2 and 3.
std::optional<std::uint32_t> BankLineTint(const TBankflow* line) {
  if (line == nullptr) return std::nullopt;
  if (line->matched == 1) return kPartlyTint;
  if (line->matched == 2) return kLetteredTint;
  return std::nullopt;
}

// The columns of a document list; the fifth is the entry's amount in the
// basket, the classified amount in the selection.
// The document's date as users read dates; none while it has none (the
// service's text is then empty).
std::string InvoiceDateText(const TScandoc& d) {
  return d.dateText.empty() || d.date.IsZero() ? std::string() : ToShortDate(d.date);
}

// The store outlives the screen: the columns keep its address.
std::vector<RecordColumn<TScandoc>> DocumentColumns(const Store& storeRef, bool basket) {
  const Store* store = &storeRef;
  // Worked out again each time a cell asks for it, so the columns follow changes in the store
  // without a cache to clear.
  auto info = [store](const TScandoc& d) { return DocDisplayInfoOf(*store, d); };
  // The cell shows the short date but sorts on the date value; sorted as text, days would come
  // before years.
  RecordColumn<TScandoc> date{2, "date", kColInvoiceDate, ColumnAlign::Center, SortAs::Date,
                              [](const TScandoc& d) { return InvoiceDateText(d); },
                              [](const TScandoc& d) { return d.date.value; }, 90};
  RecordColumn<TScandoc> amount;
  if (basket) {
    auto saisie = [store](const TScandoc& d) {
      // Credit counts as positive: an entry of 12000 cents debit and no credit shows as -120.00.
      const CentsPair entry = SaisieAmounts(*store, d.id);
      return static_cast<double>(entry.credit - entry.debit) / 100.0;
    };
    amount = AmountColumn<TScandoc>(5, "saisie", kColSaisie, saisie, 100);
  } else {
    // The classified amount is held as display text, so it is parsed for sorting; as text, 10
    // would come before 9.
    amount = RecordColumn<TScandoc>{5, "amount", kColAmount, ColumnAlign::Right, SortAs::Number,
                                    [info](const TScandoc& d) { return info(d).amount; },
                                    [info](const TScandoc& d) { return ParseAmount(info(d).amount); }, 100};
  }
  // Both document lists share this layout and differ only in the fifth column, chosen above.
  return {IntegerColumn<TScandoc>(1, "number", msgNumber, [](const TScandoc& d) { return d.number; }, 60),
          date,
          TextColumn<TScandoc>(3, "type", msgType, [store](const TScandoc& d) { return DocTypeText(*store, d); }, 95),
          TextColumn<TScandoc>(4, "name", msgName, [info](const TScandoc& d) { return info(d).name; }, 170),
          amount,
          TextColumn<TScandoc>(6, "comment", kColComment, [info](const TScandoc& d) { return info(d).comment; }, 170),
          TextColumn<TScandoc>(7, "invoice", kColInvoiceNumber,
                               [info](const TScandoc& d) { return info(d).invoiceNumber; }, 110)};
}

QToolButton* NewButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setIcon(parent->style()->standardIcon(icon));
  b->setIconSize(QSize(18, 18));
  b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  b->setAutoRaise(true);
  // Strong focus lets the button take the keyboard by click as well as by Tab.
  b->setFocusPolicy(Qt::StrongFocus);
  return b;
}

// A selection's title panel: its caption in bold over its summary.
QWidget* TitlePanel(QWidget* parent, const char* name, QLabel*& title, QLabel*& info, const char* infoName) {
  auto* panel = new QWidget(parent);
  panel->setObjectName(QString::fromLatin1(name));
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(4, 4, 4, 2);
  layout->setSpacing(1);
  // title and info are references to the caller's pointers, so the screen's label members are set
  // by this call.
  title = new QLabel(panel);
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  info = new QLabel(panel);
  info->setObjectName(QString::fromLatin1(infoName));
  info->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  info->setFocusPolicy(Qt::TabFocus);
  // Room for two lines is kept even while the summary is empty, so the list below does not move
  // when text arrives.
  info->setMinimumHeight(2 * info->fontMetrics().height() + 2);
  info->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  layout->addWidget(title);
  layout->addWidget(info);
  return panel;
}

}  // namespace

TfrmLettrage::TfrmLettrage(ShellServices& shell)
    : TfrmBase(shell),
      basket_(shell.store().scandocList, DocumentColumns(shell.store(), true),
              [](const TScandoc& d) { return !d.deleted && (d.engage == 1 || d.engage == 2); }),
      bankLines_(shell.store().bankflowList, OpenBankLineColumns(), [](const TBankflow& b) { return b.matched != 2; }),
      docsRows_(shell.store().scandocList, DocumentColumns(shell.store(), false),
                [this](const TScandoc& d) { return Contains(selectedDocuments_, d.id); }),
      banksRows_(shell.store().bankflowList, OpenBankLineColumns(),
                 [this](const TBankflow& b) { return Contains(selectedBankLines_, b.id); }) {
  // The four record lists were given their filters above: undeleted documents with engage 1 or 2,
  // lines not fully matched, and for the lower lists the ids in the two selection vectors. The
  // last two filters read those vectors through this, so a change in them shows only after a
  // refill.
  setObjectName(QStringLiteral("frmLettrage"));
  moduleTag = kLettrageTag;
  // The basket runs through the base class's list, reached by listView() and FillList(); the three
  // other lists are RecordListView widgets of this screen.
  UseRecordList(basket_);

  tbRun = NewButton(this, "tbRun", QStyle::SP_MediaPlay);
  tbRun->setIconSize(QSize(22, 22));
  connect(tbRun, &QToolButton::clicked, this, [this] { tbRunClick(); });
  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(4, 2, 4, 2);
  bar->addWidget(tbRun);
  bar->addStretch(1);

  splitter_ = new QSplitter(Qt::Horizontal, this);

  // The documents: the basket over the selection.
  auto* left = new QWidget(splitter_);
  auto* leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  leftLayout->setSpacing(2);
  pgLeft = new QTabWidget(left);
  pgLeft->setObjectName(QStringLiteral("pgLeft"));
  tabSheetBasket = new QWidget(pgLeft);
  tabSheetBasket->setObjectName(QStringLiteral("tabSheetBasket"));
  auto* basketLayout = new QVBoxLayout(tabSheetBasket);
  basketLayout->setContentsMargins(0, 0, 0, 0);
  QTableView* lwBasket = CreateListView(tabSheetBasket);
  lwBasket->setObjectName(QStringLiteral("lwBasket"));
  basketLayout->addWidget(lwBasket);
  // The tab has no text yet; ApplyLanguage fills it in, along with the buttons and titles.
  pgLeft->addTab(tabSheetBasket, QString());
  btn_addDoc = NewButton(left, "btn_addDoc", QStyle::SP_ArrowDown);
  btn_delDoc = NewButton(left, "btn_delDoc", QStyle::SP_ArrowUp);
  connect(btn_addDoc, &QToolButton::clicked, this, [this] { btn_addDocClick(); });
  connect(btn_delDoc, &QToolButton::clicked, this, [this] { btn_delDocClick(); });
  auto* docButtons = new QHBoxLayout;
  docButtons->addWidget(btn_addDoc);
  docButtons->addWidget(btn_delDoc);
  docButtons->addStretch(1);
  pnlDocTitle = TitlePanel(left, "pnlDocTitle", lblDocTitle, lblDocInfo, "lblDocInfo");
  lvDocs = new RecordListView(docsRows_, QString(), left);
  lvDocs->setObjectName(QStringLiteral("lvDocs"));
  lvDocs->SetTint([this](int row) { return DocumentTint(docsRows_.Record(row)); });
  connect(lvDocs, &RecordListView::selectedRowChanged, this, [this](int row) {
    // Record gives null when no row is selected; the preview then stays as it is.
    const TScandoc* doc = docsRows_.Record(row);
    if (doc != nullptr) ShowDocumentPdf(doc->id);
  });
  leftLayout->addWidget(pgLeft, 3);
  leftLayout->addLayout(docButtons);
  leftLayout->addWidget(pnlDocTitle);
  leftLayout->addWidget(lvDocs, 2);

  // The bank lines: the lines over the selection.
  auto* middle = new QWidget(splitter_);
  auto* middleLayout = new QVBoxLayout(middle);
  middleLayout->setContentsMargins(0, 0, 0, 0);
  middleLayout->setSpacing(2);
  pgRight = new QTabWidget(middle);
  pgRight->setObjectName(QStringLiteral("pgRight"));
  tabSheetBankflow = new QWidget(pgRight);
  tabSheetBankflow->setObjectName(QStringLiteral("tabSheetBankflow"));
  auto* bankLayout = new QVBoxLayout(tabSheetBankflow);
  bankLayout->setContentsMargins(0, 0, 0, 0);
  lwBankflow = new RecordListView(bankLines_, QString(), tabSheetBankflow);
  lwBankflow->setObjectName(QStringLiteral("lwBankflow"));
  lwBankflow->SetTint([this](int row) { return BankLineTint(bankLines_.Record(row)); });
  bankLayout->addWidget(lwBankflow);
  pgRight->addTab(tabSheetBankflow, QString());
  btn_addBank = NewButton(middle, "btn_addBank", QStyle::SP_ArrowDown);
  btn_delBank = NewButton(middle, "btn_delBank", QStyle::SP_ArrowUp);
  connect(btn_addBank, &QToolButton::clicked, this, [this] { btn_addBankClick(); });
  connect(btn_delBank, &QToolButton::clicked, this, [this] { btn_delBankClick(); });
  auto* bankButtons = new QHBoxLayout;
  bankButtons->addWidget(btn_addBank);
  bankButtons->addWidget(btn_delBank);
  bankButtons->addStretch(1);
  pnlBankTitle = TitlePanel(middle, "pnlBankTitle", lblBankTitle, lblBankInfo, "lblBankInfo");
  lvBanks = new RecordListView(banksRows_, QString(), middle);
  lvBanks->setObjectName(QStringLiteral("lvBanks"));
  lvBanks->SetTint([this](int row) { return BankLineTint(banksRows_.Record(row)); });
  middleLayout->addWidget(pgRight, 3);
  middleLayout->addLayout(bankButtons);
  middleLayout->addWidget(pnlBankTitle);
  middleLayout->addWidget(lvBanks, 2);

  // The preview takes room only while it shows a document.
  pnlPDF = new QWidget(splitter_);
  pnlPDF->setObjectName(QStringLiteral("pnlPDF"));
  // CreateIn reports through this flag that the viewer component is missing. viewer_ may be null
  // afterwards, so the preview methods test it and the rest of the screen works without a preview.
  bool missing = false;
  viewer_ = PdfViewer::CreateIn(pnlPDF, missing);
  if (missing) shell_.ReportPdfViewerMissing();
  // Hidden until ShowDocumentPdf has loaded a file, which leaves the whole width to the two lists.
  pnlPDF->hide();

  splitter_->addWidget(left);
  splitter_->addWidget(middle);
  splitter_->addWidget(pnlPDF);
  // Extra width is shared 3 : 3 : 2 between documents, bank lines and preview; setSizes below
  // gives the starting widths.
  splitter_->setStretchFactor(0, 3);
  splitter_->setStretchFactor(1, 3);
  splitter_->setStretchFactor(2, 2);
  splitter_->setSizes({560, 520, 380});

  auto* main = new QVBoxLayout(this);
  main->setContentsMargins(0, 0, 0, 0);
  main->setSpacing(2);
  main->addLayout(bar);
  main->addWidget(splitter_, 1);

  // The keyboard: Enter in a list adds its row, Delete in a selection
  // removes its row.
  connect(lwBasket, &QTableView::activated, this, [this] { btn_addDocClick(); });
  connect(lwBankflow, &QTableView::activated, this, [this] { btn_addBankClick(); });
  // The two lower lists send their key presses through eventFilter, which handles Delete there.
  lvDocs->installEventFilter(this);
  lvBanks->installEventFilter(this);

  // Has to wait until here: it writes to widgets from all three panes and ends in UpdateSelection,
  // which needs the lists and buttons too.
  ApplyLanguage(LanguageIndex());
  UpdateSelection();
}

TfrmLettrage::~TfrmLettrage() = default;

bool TfrmLettrage::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == lvDocs || watched == lvBanks) && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Only Delete without a modifier removes a row; Shift+Delete, for one, goes on to the base
    // class.
    if (key->modifiers() == Qt::NoModifier && key->key() == Qt::Key_Delete) {
      if (watched == lvDocs)
        btn_delDocClick();
      else
        btn_delBankClick();
      // Returning true ends the event here, so the list does not handle the same key press as
      // well.
      return true;
    }
  }
  return TfrmBase::eventFilter(watched, event);
}

void TfrmLettrage::ApplyLanguage(int languageIndex) {
  // The tooltips of Run and the two Add buttons are not set in this method, because they depend on
  // whether the button is enabled; the UpdateSelection call at the end sets them in the new
  // language.
  TfrmBase::ApplyLanguage(languageIndex);
  setWindowTitle(Q(kScreenTitle[languageIndex]));
  tbRun->setText(Q(kRunCaption[languageIndex]));
  tbRun->setAccessibleName(Q(kRunHint[languageIndex]));
  pgLeft->setTabText(0, Q(kBasketTab[languageIndex]));
  pgRight->setTabText(0, Q(kBankTab[languageIndex]));
  btn_addDoc->setText(Q(kAddCaption[languageIndex]));
  btn_addDoc->setAccessibleName(Q(kAddDoc[languageIndex]));
  btn_delDoc->setText(Q(kDelCaption[languageIndex]));
  btn_delDoc->setAccessibleName(Q(kDelDoc[languageIndex]));
  btn_delDoc->setToolTip(Q(kDelDoc[languageIndex]));
  btn_addBank->setText(Q(kAddCaption[languageIndex]));
  btn_addBank->setAccessibleName(Q(kAddBank[languageIndex]));
  btn_delBank->setText(Q(kDelCaption[languageIndex]));
  btn_delBank->setAccessibleName(Q(kDelBank[languageIndex]));
  btn_delBank->setToolTip(Q(kDelBank[languageIndex]));
  lblDocTitle->setText(Q(kDocTitle[languageIndex]));
  lblBankTitle->setText(Q(kBankTitle[languageIndex]));
  lblDocInfo->setAccessibleName(Q(kDocSummary[languageIndex]));
  lblBankInfo->setAccessibleName(Q(kBankSummary[languageIndex]));
  listView()->setAccessibleName(Q(kBasketList[languageIndex]));
  lwBankflow->setAccessibleName(Q(kBankList[languageIndex]));
  lvDocs->setAccessibleName(Q(kDocTitle[languageIndex]));
  lvBanks->setAccessibleName(Q(kBankTitle[languageIndex]));
  pnlPDF->setAccessibleName(Q(kPreview[languageIndex]));
  for (RecordListView* list : {lwBankflow, lvDocs, lvBanks}) list->SetLanguage(languageIndex);
  UpdateSelection();
}

// --- hooks ---

void TfrmLettrage::Reload() {
  // Refills the upper lists from the store, then drops the picks, since their ids may no longer
  // stand for the same records. UpdateSelection comes after the clearing so that the lower lists
  // come out empty.
  FillBankLines();
  FillBasket();
  ClearSelections();
  UpdateSelection();
  // Before the screen has been shown there is no preview to take down.
  if (wasShown) HideViewer();
}

// Each opening starts with an empty selection and no preview; picks from an earlier visit are not
// kept.
void TfrmLettrage::Activate() {
  StartOver();
  // Opened from the ribbon, the keyboard goes straight on to the documents.
  if (listView() != nullptr) listView()->setFocus();
}

// The common reset for opening the screen and for changed data. It leaves the upper lists alone,
// so callers refill those themselves when their records changed.
void TfrmLettrage::StartOver() {
  ClearSelections();
  UpdateSelection();
  HideViewer();
}

void TfrmLettrage::DataChanged(int kind, int) {
  // Never Activate here: the screen may be hidden behind another, whose
  // keyboard focus stays where the user left it.
  if (kind == kChangedBankLines) {
    // The picks go first, as they were made on the old data. Both sides are cleared although only
    // one list changed, because the totals were compared across the two.
    StartOver();
    FillBankLines();
  } else if (kind == kChangedDocuments) {
    StartOver();
    FillBasket();
  }
}

int TfrmLettrage::RunOperation(ScreenOp op, const ScreenOpArgs&) {
  // The return value tells the caller whether the operation was handled: 1 for a cleared session,
  // 0 for anything else.
  if (op != ScreenOp::SessionCleared) return 0;
  // The store's lists are empty now: so become the lists and selections.
  Reload();
  // Reload takes the preview down only if the screen was shown before; this call does it in either
  // case, so no document outlives its session.
  HideViewer();
  return 1;
}

std::optional<std::uint32_t> TfrmLettrage::RowTint(int row) const { return DocumentTint(basket_.Record(row)); }

// --- operations ---

void TfrmLettrage::FillBasket() { FillList(); }

void TfrmLettrage::FillBankLines() { lwBankflow->Refill(); }

void TfrmLettrage::ClearSelections() {
  selectedDocuments_.clear();
  selectedBankLines_.clear();
}

// Looks the picked ids up in the store, in the order they were picked. An id that finds no record
// is left out, so the result can be shorter than the vectors. The pointers belong to the store and
// are meant for use at once, not for keeping.
LettrageSelection TfrmLettrage::Selection() const {
  const Store& store = shell_.store();
  LettrageSelection selection;
  for (int id : selectedDocuments_)
    if (const TScandoc* doc = store.FindScandoc(id)) selection.documents.push_back(doc);
  for (int id : selectedBankLines_)
    if (const TBankflow* line = store.FindBankflow(id)) selection.bankLines.push_back(line);
  return selection;
}

// Brings the whole screen in line with the picked ids. LettrageSelectionSummary decides from the
// records what may be added and whether Run is possible; this method only shows its answer.
void TfrmLettrage::UpdateSelection() {
  const int language = LanguageIndex();
  const LettrageSelection selection = Selection();
  // The lower lists filter by the id vectors, so refilling them is what makes an added or removed
  // row appear or vanish.
  lvDocs->Refill();
  lvBanks->Refill();
  const LettrageSelectionState state = LettrageSelectionSummary(shell_.store(), selection, language);
  lblDocInfo->setText(Q(state.documentInfo));
  lblBankInfo->setText(Q(state.bankInfo));
  tbRun->setEnabled(state.runEnabled);
  // Once one side has several entries the other may hold only one; the greyed tooltips below say
  // so.
  btn_addDoc->setEnabled(state.addDocumentEnabled);
  btn_addBank->setEnabled(state.addBankLineEnabled);
  // A greyed button says why.
  tbRun->setToolTip(Q(state.runEnabled ? kRunHint[language] : kRunGreyed[language]));
  btn_addDoc->setToolTip(Q(state.addDocumentEnabled ? kAddDoc[language] : kAddDocGreyed[language]));
  btn_addBank->setToolTip(Q(state.addBankLineEnabled ? kAddBank[language] : kAddBankGreyed[language]));
}

void TfrmLettrage::btn_addDocClick() {
  // Enter in the basket and GalleryState call this method directly, past the button, so its
  // disabled state must be tested here as well.
  if (!btn_addDoc->isEnabled()) return;
  const TScandoc* doc = basket_.Record(SelectedRow());
  if (doc == nullptr) return;
  // A document already picked is not added twice, but its row is still selected below and its file
  // shown.
  if (!Contains(selectedDocuments_, doc->id)) selectedDocuments_.push_back(doc->id);
  UpdateSelection();
  // Must follow UpdateSelection: the new row exists only after the refill.
  lvDocs->SelectRowId(doc->id);
  ShowDocumentPdf(doc->id);
}

void TfrmLettrage::btn_delDocClick() {
  const std::int64_t id = lvDocs->SelectedId();
  // A negative id means that no row is selected, so the Delete key in an empty list does nothing.
  if (id < 0) return;
  selectedDocuments_.erase(std::remove(selectedDocuments_.begin(), selectedDocuments_.end(), static_cast<int>(id)),
                           selectedDocuments_.end());
  UpdateSelection();
  // The preview may still show the removed document, so it is closed whichever row went.
  HideViewer();
}

// The bank line's counterpart of btn_addDocClick, with the same guard and duplicate test; a bank
// line has no file to preview.
void TfrmLettrage::btn_addBankClick() {
  if (!btn_addBank->isEnabled()) return;
  const TBankflow* line = bankLines_.Record(lwBankflow->SelectedRow());
  if (line == nullptr) return;
  if (!Contains(selectedBankLines_, line->id)) selectedBankLines_.push_back(line->id);
  UpdateSelection();
  lvBanks->SelectRowId(line->id);
}

void TfrmLettrage::btn_delBankClick() {
  const std::int64_t id = lvBanks->SelectedId();
  if (id < 0) return;
  // remove moves the kept ids to the front and erase cuts off the tail: 4, 7, 9 without 7 becomes
  // 4, 9.
  selectedBankLines_.erase(
      std::remove(selectedBankLines_.begin(), selectedBankLines_.end(), static_cast<int>(id)),
      selectedBankLines_.end());
  UpdateSelection();
}

void TfrmLettrage::tbRunClick() {
  const LettrageSelection selection = Selection();
  // Looks at the records found now rather than at the id vectors, so picks that have left the
  // store cannot start a run.
  if (selection.documents.empty() || selection.bankLines.empty()) return;
  const LettrageRequest request = BuildLettrageXml(shell_.store(), selection, LanguageIndex());
  if (!request.ok) {
    // The selection stays as it was, for the user to correct it.
    if (ScreenHost* host = HostOf(shell_)) host->ShowMessage(request.error);
    return;
  }
  // Asked only once the request is known to be valid. If the user declines, nothing is sent and
  // the picks remain.
  if (!ConfirmRequest(shell_)) return;
  // The picks are not cleared here; that happens in DataChanged when changed documents or bank
  // lines are announced.
  shell_.SendCommand(kLetteringCommand, request.data);
}

// Shows the local copy named after the document's id, so id 42 is looked for as 42.pdf in the data
// folder. If that is not a readable PDF, the pane closes rather than keep showing another
// document.
void TfrmLettrage::ShowDocumentPdf(int scandocId) {
  if (viewer_ == nullptr) return;
  const std::filesystem::path file = LocalDataFolder() / (std::to_string(scandocId) + ".pdf");
  const QString path = QString::fromStdWString(file.wstring());
  // Selecting the same document again must not reload it. The file is still tested, so one that
  // has since vanished falls through and closes the pane.
  if (!pnlPDF->isHidden() && viewer_->FileName() == path && IsPdfFile(file)) return;  // shown already
  // The file is tested before the viewer gets it, and a failed load ends the same way as a missing
  // file.
  if (!IsPdfFile(file) || !viewer_->Load(path)) {
    HideViewer();
    return;
  }
  viewer_->Show();
  pnlPDF->show();
}

void TfrmLettrage::HideViewer() {
  // Without a viewer there is nothing to clear, but the pane is hidden all the same, giving its
  // width back to the lists.
  if (viewer_ != nullptr) {
    viewer_->Clear();
    viewer_->Hide();
  }
  pnlPDF->hide();
}

// State 0 shows a sample selection and returns this screen. Any other number resets the screen and
// returns null, as does a store without a basket document or bank line.
QWidget* TfrmLettrage::GalleryState(int n) {
  if (n != 0) {
    Activate();
    return nullptr;
  }
  // A document and a bank line selected, their summaries shown: the first
  // basket document and the first line on the same side of its entry.
  ClearSelections();
  const Store& store = shell_.store();
  const TScandoc* doc = nullptr;
  // Goes through the rows in displayed order; SourceRow turns each into the row number basket_
  // uses.
  for (int row = 0; row < RowCount() && doc == nullptr; ++row) doc = basket_.Record(SourceRow(row));
  if (doc == nullptr) return nullptr;
  const CentsPair entry = SaisieAmounts(store, doc->id);
  const TBankflow* line = nullptr;
  for (int row = 0; row < bankLines_.RowCount(); ++row) {
    const TBankflow* candidate = bankLines_.Record(row);
    if (candidate == nullptr) continue;
    // A document with a debit entry wants a line with a debit, any other one a line with a credit.
    // An entry of 5000 debit therefore passes over a line that has only a credit.
    const bool sameSide = entry.debit != 0 ? candidate->debit != 0 : candidate->credit != 0;
    // The first line is kept as a fallback and gives way to the first one on the right side. After
    // that the inner test is false, so later lines change nothing.
    if (line == nullptr || (sameSide && !(entry.debit != 0 ? line->debit != 0 : line->credit != 0))) line = candidate;
  }
  if (line == nullptr) return nullptr;
  // Goes through the same handlers as a user's clicks, so summaries, buttons and preview are set
  // the normal way. The document comes first, and the bank line is then added only if its button
  // is still enabled.
  SelectRowId(doc->id);
  btn_addDocClick();
  lwBankflow->SelectRowId(line->id);
  btn_addBankClick();
  return this;
}

}  // namespace velmora
