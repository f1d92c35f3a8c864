/*
 * Builds and runs the modal dialog in which one document is booked to a contact and a post, or
 * split over several posts. Prepare resets the dialog and fills it for a document before it is
 * opened; the field handlers then keep the layout, the post and the amount's parts up to date.
 * Validate turns the fields, gathered by Input, into request data held in pending_, which Request
 * hands out, so Validate has to come first. The flags multiPostOn_ and multiPostEditing_ decide
 * which fields are live and where a choice in the tree goes. FillContacts and RebuildPosts refill
 * from the store and keep the current choice.
 */
#include "matching/saisieMatchingDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <tuple>

#include "accounts/postLookups.h"
#include "accounts/postsTree.h"
#include "documents/documentRules.h"
#include "matching/confirm.h"
#include "matching/matchingRules.h"
#include "matching/postDescription.h"
#include "matching/saisieMultiMatching.h"
#include "platform/pdfViewer.h"
#include "platform/rtf.h"
#include "protocol/requestData.h"
#include "shell/baseForm.h"
#include "shell/folders.h"
#include "shell/qtText.h"
#include "shell/screenHost.h"
#include "shell/utils.h"

namespace velmora {

namespace {

constexpr MessagePair msgCaption{"Engagement", "Engagement"};
constexpr MessagePair msgContactCaption{"Contact:", "Contact:"};
constexpr MessagePair msgNameCaption{"Name:", "Nom:"};
constexpr MessagePair msgCommentCaption{"Comment:", "Commentaire:"};
constexpr MessagePair msgInvoiceDateCaption{"Invoice date:", "Date de facture:"};
constexpr MessagePair msgDateCaption{"Date:", "Date:"};
constexpr MessagePair msgDueDateCaption{"Due date:", "Date d’échéance:"};
constexpr MessagePair msgNumberCaption{"Number (of invoice):", "Numéro (de facture):"};
constexpr MessagePair msgNonMonetary{"Non-monetary ", "Non monétaire "};
constexpr MessagePair msgSupplierFrame{"Supplier ", "Fournisseur "};
constexpr MessagePair msgClientFrame{"Client", "Client"};
constexpr MessagePair msgCreditNote{"Credit note", "Avoir"};
constexpr MessagePair msgReceipt{"Receipt", "Encaissement"};
constexpr MessagePair msgPayment{"Payment", "Décaissement"};
constexpr MessagePair msgAmountTtcCaption{"Amount incl. tax:", "Montant TTC:"};
constexpr MessagePair msgAmountCaption{"Amount:", "Montant:"};
constexpr MessagePair msgBeforeTaxCaption{"Amount before tax:", "Montant HT:"};
constexpr MessagePair msgVatCaption{"VAT:", "TVA:"};
constexpr MessagePair msgModify{"Modify", "Modifier"};
constexpr MessagePair msgMultiPost{"Multi post ...", "Multi Poste ..."};
constexpr MessagePair msgCancelMultiPost{"Cancel multi post", "Annuler MultiPoste"};
constexpr MessagePair msgMultiPostLines{"Multi post lines:", "Lignes multi-poste :"};
constexpr MessagePair msgPaymentChannel{"Payment", "Règlement"};
constexpr MessagePair msgClientCashBox{"Cash box (received in the company's cash box)",
                                       "Caisse (encaissé par la caisse de la société)"};
constexpr MessagePair msgPartnerAccount{"Current account (paid personally by the partner)",
                                        "Compte courant (payée personnellement par l'associé)"};
constexpr MessagePair msgSupplierCashBox{"Cash box (paid from the company's cash box) ",
                                         "Caisse (payée par la caisse de la société) "};
constexpr MessagePair msgPostsTree{"Posts", "Postes"};
constexpr MessagePair msgDocumentPreview{"Document", "Document"};
constexpr MessagePair msgDay{" day", " jour"};
constexpr MessagePair msgMonth{" month", " mois"};
constexpr MessagePair msgYear{" year", " année"};

// Data kept on each tree item: node kind, id and accounting code. Nodes that are not posts carry
// an id as well, so the readers below test the kind before they use the id.
constexpr int kRoleKind = Qt::UserRole;
constexpr int kRoleId = Qt::UserRole + 1;
constexpr int kRoleCode = Qt::UserRole + 2;

// The items run without a gap from first, so index plus first is the number shown. SetDateRow and
// Input count on first being 1: index 0 is day 1 or January.
QComboBox* NumberCombo(QWidget* parent, const char* name, int first, int last) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(QLatin1String(name));
  for (int i = first; i <= last; ++i) combo->addItem(QString::number(i));
  return combo;
}

// Offers two years back to one ahead, in 2024 for instance 2022 to 2025. Other years can be typed,
// and NoInsert keeps them out of the list. A typed year has no index, so the value is read as
// text.
QComboBox* YearCombo(QWidget* parent, const char* name) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(QLatin1String(name));
  combo->setEditable(true);
  combo->setInsertPolicy(QComboBox::NoInsert);
  const int year = QDate::currentDate().year();
  for (int y = year - 2; y <= year + 1; ++y) combo->addItem(QString::number(y));
  combo->setCurrentText(QString::number(year));
  return combo;
}

QWidget* DateRow(QWidget* parent, QComboBox* day, QComboBox* month, QComboBox* year) {
  auto* row = new QWidget(parent);
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(0, 0, 0, 0);
  for (QComboBox* c : {day, month, year}) {
    c->setParent(row);
    h->addWidget(c);
  }
  year->setMinimumWidth(72);
  h->addStretch(1);
  return row;
}

// The context tells apart buttons with the same caption for a screen reader. It is trimmed because
// some frame titles end in a space: "Supplier " with "Credit note" gives "Supplier Credit note".
void SetCaption(QAbstractButton* b, const MessagePair& pair, const QString& context = {}) {
  b->setText(Q(Tr(pair)));
  b->setAccessibleName(context.isEmpty() ? b->text() : context.trimmed() + QStringLiteral(" ") + b->text());
}

}  // namespace

// Creates the widgets pane by pane, then connects the signals, then sets the starting state. The
// order matters at the end: ApplyLanguage and UpdateButtons touch widgets from all the panes, so
// they cannot run earlier.
TfrmSaisieMatchingDlg::TfrmSaisieMatchingDlg(ShellServices& shell, QWidget* parent)
    : TfrmEditForm(&shell, parent), shellRef_(shell) {
  setObjectName(QStringLiteral("frmSaisieMatchingDlg"));
  setModal(true);
  resize(1180, 660);

  splitter = new QSplitter(Qt::Horizontal, this);
  splitter->setObjectName(QStringLiteral("splitter"));
  splitter->setChildrenCollapsible(false);

  // --- the entry's fields ---
  auto* left = new QWidget(splitter);
  left->setObjectName(QStringLiteral("pnlFields"));
  auto* column = new QVBoxLayout(left);
  column->setContentsMargins(4, 4, 4, 4);
  form_ = new QFormLayout;
  column->addLayout(form_);
  // The buddy link does more than move the focus: ApplyLanguage uses it to give the field its
  // label's text as accessible name.
  auto label = [left](QWidget* buddy) {
    auto* l = new QLabel(left);
    l->setBuddy(buddy);
    return l;
  };
  cbClients = new QComboBox(left);
  cbClients->setObjectName(QStringLiteral("cbClients"));
  edtNom = new QLineEdit(left);
  edtNom->setObjectName(QStringLiteral("edtNom"));
  edtComments = new QLineEdit(left);
  edtComments->setObjectName(QStringLiteral("edtComments"));
  cbDay1 = NumberCombo(left, "cbDay1", 1, 31);
  cbM1 = NumberCombo(left, "cbM1", 1, 12);
  cbY1 = YearCombo(left, "cbY1");
  cbD2 = NumberCombo(left, "cbD2", 1, 31);
  cbM2 = NumberCombo(left, "cbM2", 1, 12);
  cbY2 = YearCombo(left, "cbY2");
  QWidget* dateRow1 = DateRow(left, cbDay1, cbM1, cbY1);
  dateRow2_ = DateRow(left, cbD2, cbM2, cbY2);
  edtFactureNumber = new QLineEdit(left);
  edtFactureNumber->setObjectName(QStringLiteral("edtFactureNumber"));
  lblContact_ = label(cbClients);
  lblNom_ = label(edtNom);
  lblComments_ = label(edtComments);
  lblDate1 = label(cbDay1);
  lblDate2 = label(cbD2);
  lblNumber_ = label(edtFactureNumber);
  form_->addRow(lblContact_, cbClients);
  form_->addRow(lblNom_, edtNom);
  form_->addRow(lblComments_, edtComments);
  form_->addRow(lblDate1, dateRow1);
  form_->addRow(lblDate2, dateRow2_);
  form_->addRow(lblNumber_, edtFactureNumber);

  // One choice among the three frames.
  transactions_ = new QButtonGroup(this);
  // Radio buttons exclude one another only within one parent, so the shared QButtonGroup is what
  // links the three frames. The enum value serves as button id, and Input casts checkedId() back
  // to it.
  auto radio = [this](QGroupBox* frame, const char* name, SaisieTransaction t) {
    auto* r = new QRadioButton(frame);
    r->setObjectName(QLatin1String(name));
    transactions_->addButton(r, t);
    frame->layout()->addWidget(r);
    return r;
  };
  auto frame = [left](const char* name) {
    auto* g = new QGroupBox(left);
    g->setObjectName(QLatin1String(name));
    // The layout installs itself on the group box, where the radio lambda finds it through
    // frame->layout(); a frame without it would crash there.
    new QVBoxLayout(g);
    return g;
  };
  auto* frames = new QHBoxLayout;
  gbNonMonetary = frame("gbNonMonetary");
  rbNonMonetare = radio(gbNonMonetary, "rbNonMonetare", kSaisieNonMonetary);
  rbEncassment = radio(gbNonMonetary, "rbEncassment", kSaisieReceipt);
  rbDecassment = radio(gbNonMonetary, "rbDecassment", kSaisiePayment);
  gbSupplier = frame("gbSupplier");
  rbSupplierFacture = radio(gbSupplier, "rbSupplierFacture", kSaisieSupplierInvoice);
  rbSupplierAvoir = radio(gbSupplier, "rbSupplierAvoir", kSaisieSupplierCredit);
  gbClient = frame("gbClient");
  rbClientFacture = radio(gbClient, "rbClientFacture", kSaisieClientInvoice);
  rbClientAvoir = radio(gbClient, "rbClientAvoir", kSaisieClientCredit);
  for (QGroupBox* g : {gbNonMonetary, gbSupplier, gbClient}) frames->addWidget(g, 0, Qt::AlignTop);
  column->addLayout(frames);

  auto* amounts = new QFormLayout;
  edtAmountHT = new QLineEdit(left);
  edtAmountHT->setObjectName(QStringLiteral("edtAmountHT"));
  lblAmount = label(edtAmountHT);
  amounts->addRow(lblAmount, edtAmountHT);
  column->addLayout(amounts);
  auto* modifyRow = new QHBoxLayout;
  cbModify = new QCheckBox(left);
  cbModify->setObjectName(QStringLiteral("cbModify"));
  btnMultimatch = new QPushButton(left);
  btnMultimatch->setObjectName(QStringLiteral("btnMultimatch"));
  // Push buttons in a QDialog are auto-default, so one holding the focus would take the Enter key.
  // It is turned off on the buttons other than btnOk, which stays the default.
  btnMultimatch->setAutoDefault(false);
  modifyRow->addWidget(cbModify);
  modifyRow->addStretch(1);
  modifyRow->addWidget(btnMultimatch);
  column->addLayout(modifyRow);
  gbAmount = new QGroupBox(left);
  gbAmount->setObjectName(QStringLiteral("gbAmount"));
  auto* parts = new QFormLayout(gbAmount);
  edt1 = new QLineEdit(gbAmount);
  edt1->setObjectName(QStringLiteral("edt1"));
  edt2 = new QLineEdit(gbAmount);
  edt2->setObjectName(QStringLiteral("edt2"));
  lbl1 = new QLabel(gbAmount);
  lbl1->setBuddy(edt1);
  lbl2 = new QLabel(gbAmount);
  lbl2->setBuddy(edt2);
  parts->addRow(lbl1, edt1);
  parts->addRow(lbl2, edt2);
  column->addWidget(gbAmount);
  GroupBox4 = new QGroupBox(left);
  GroupBox4->setObjectName(QStringLiteral("GroupBox4"));
  auto* channel = new QVBoxLayout(GroupBox4);
  CheckBox1 = new QCheckBox(GroupBox4);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  CheckBox2 = new QCheckBox(GroupBox4);
  CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
  channel->addWidget(CheckBox1);
  channel->addWidget(CheckBox2);
  column->addWidget(GroupBox4);
  column->addStretch(1);
  splitter->addWidget(left);

  // --- the posts ---
  pnlTree = new QWidget(splitter);
  pnlTree->setObjectName(QStringLiteral("pnlTree"));
  auto* treeBox = new QVBoxLayout(pnlTree);
  treeBox->setContentsMargins(0, 0, 0, 0);
  TreeViewNew = new QTreeWidget(pnlTree);
  TreeViewNew->setObjectName(QStringLiteral("TreeViewNew"));
  TreeViewNew->setHeaderHidden(true);
  TreeViewNew->setMinimumWidth(220);
  TreeViewNew->setContextMenuPolicy(Qt::CustomContextMenu);
  treeBox->addWidget(TreeViewNew);
  splitter->addWidget(pnlTree);
  treeMenu_ = new QMenu(this);
  // Made without a text, which ApplyLanguage sets through actions().front(); this has to stay the
  // menu's first action.
  QAction* describe = treeMenu_->addAction(QString());
  describe->setObjectName(QStringLiteral("actPostDescription"));
  connect(describe, &QAction::triggered, this, [this] { ShowPostDescription(); });
  connect(TreeViewNew, &QWidget::customContextMenuRequested, this, [this, describe](const QPoint& at) {
    describe->setEnabled(ChosenPostId() > 0);
    // The position arrives in viewport coordinates, so it is mapped from the viewport and not from
    // the tree widget itself.
    treeMenu_->popup(TreeViewNew->viewport()->mapToGlobal(at));
  });

  // --- the split over several posts ---
  pnlMultiMatch = new QWidget(splitter);
  pnlMultiMatch->setObjectName(QStringLiteral("pnlMultiMatch"));
  pnlMultiMatch->setMinimumWidth(380);
  auto* multiBox = new QVBoxLayout(pnlMultiMatch);
  multiBox->setContentsMargins(0, 0, 0, 0);
  multi_ = new TfrmSaisieMultiMatching(shell, pnlMultiMatch);
  multiBox->addWidget(multi_, 1);
  auto* multiButtons = new QHBoxLayout;
  btnApplyMultiMatching = new QPushButton(QStringLiteral("OK"), pnlMultiMatch);
  btnApplyMultiMatching->setObjectName(QStringLiteral("btnApplyMultiMatching"));
  btnApplyMultiMatching->setAutoDefault(false);
  btnCancelMultiMatching = new QPushButton(pnlMultiMatch);
  btnCancelMultiMatching->setObjectName(QStringLiteral("btnCancelMultiMatching"));
  btnCancelMultiMatching->setAutoDefault(false);
  multiButtons->addStretch(1);
  multiButtons->addWidget(btnApplyMultiMatching);
  multiButtons->addWidget(btnCancelMultiMatching);
  multiBox->addLayout(multiButtons);
  splitter->addWidget(pnlMultiMatch);
  pnlMultiMatch->hide();

  // --- the document ---
  pnlPDF = new QWidget(splitter);
  pnlPDF->setObjectName(QStringLiteral("pnlPDF"));
  pnlPDF->setMinimumWidth(200);
  bool missing = false;
  viewer_ = PdfViewer::CreateIn(pnlPDF, missing);
  if (missing) shell.ReportPdfViewerMissing();
  splitter->addWidget(pnlPDF);
  // The indexes follow the order in which the panes were added: fields, posts, multi-post panel,
  // document. A stretch of 0 leaves extra width to the posts and the document. A pane added in
  // between would shift both these calls and the sizes below.
  splitter->setStretchFactor(0, 0);
  splitter->setStretchFactor(1, 1);
  splitter->setStretchFactor(2, 0);
  splitter->setStretchFactor(3, 2);
  splitter->setSizes({420, 260, 380, 480});

  auto* outer = new QVBoxLayout(this);
  outer->addWidget(splitter, 1);
  outer->addWidget(messageLabel());
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  btnOk = new QPushButton(QStringLiteral("OK"), this);
  btnOk->setObjectName(QStringLiteral("btnOk"));
  btnOk->setDefault(true);
  btnCancel = new QPushButton(this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnCancel->setAutoDefault(false);
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);
  outer->addLayout(buttons);
  SetButtons(btnOk, btnCancel);

  // --- behaviour ---
  connect(cbClients, &QComboBox::currentIndexChanged, this, [this] { cbClientsChange(); });
  connect(TreeViewNew, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* current, QTreeWidgetItem*) { TreeSelectionChanged(current); });
  // While the panel is open, a click (or Enter) on the post already chosen
  // gives it to the active line too: the next line often books on it again.
  const auto assignAgain = [this](QTreeWidgetItem* item) {
    if (multiPostEditing_ && item == TreeViewNew->currentItem()) TreeSelectionChanged(item);
  };
  connect(TreeViewNew, &QTreeWidget::itemClicked, this, assignAgain);
  connect(TreeViewNew, &QTreeWidget::itemActivated, this, assignAgain);
  connect(edtAmountHT, &QLineEdit::editingFinished, this, [this] { edtAmountHTExit(); });
  connect(edt1, &QLineEdit::editingFinished, this, [this] { edt1Exit(); });
  connect(edt2, &QLineEdit::editingFinished, this, [this] { edt2Exit(); });
  connect(cbModify, &QCheckBox::toggled, this, [this] { UpdateButtons(); });
  connect(btnMultimatch, &QPushButton::clicked, this, [this] { btnMultimatchClick(); });
  connect(btnApplyMultiMatching, &QPushButton::clicked, this, [this] { btnApplyMultiMatchingClick(); });
  connect(btnCancelMultiMatching, &QPushButton::clicked, this, [this] { btnCancelMultiMatchingClick(); });
  // Ticking one box clears the other, yet both may be off, which a pair of radio buttons would not
  // allow. The handlers react to ticking only, so the nested toggle ends there.
  connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) {
    if (on) CheckBox2->setChecked(false);
  });
  connect(CheckBox2, &QCheckBox::toggled, this, [this](bool on) {
    if (on) CheckBox1->setChecked(false);
  });
  // The user's day or month of the invoice date is the due date's too.
  connect(cbDay1, &QComboBox::activated, this, [this](int i) { cbD2->setCurrentIndex(i); });
  // activated is emitted for the user's own choice only. SetDateRow can therefore give the two
  // rows different dates from code without the first overwriting the second.
  connect(cbM1, &QComboBox::activated, this, [this](int i) { cbM2->setCurrentIndex(i); });
  connect(cbY1->lineEdit(), &QLineEdit::editingFinished, this, [this] { YearLeft(1); });
  connect(cbY2->lineEdit(), &QLineEdit::editingFinished, this, [this] { YearLeft(2); });
  edtAmountHT->installEventFilter(this);
  edt1->installEventFilter(this);

  // Checked from the start, so the button group has a valid id before a document is prepared.
  rbNonMonetare->setChecked(true);
  ApplyLanguage();
  ApplyContactLayout(-1);
  UpdateButtons();
  FillContacts();
  RebuildPosts();
}

// Also the last step of building the dialog, and safe to repeat: it rewrites texts and leaves the
// entered values alone. The frame titles are set before the radio buttons, whose accessible names
// are built from them.
void TfrmSaisieMatchingDlg::ApplyLanguage() {
  setWindowTitle(Q(Tr(msgCaption)));
  auto caption = [](QLabel* l, const MessagePair& pair) {
    l->setText(Q(Tr(pair)));
    if (QWidget* buddy = l->buddy()) buddy->setAccessibleName(l->text());
  };
  caption(lblContact_, msgContactCaption);
  caption(lblNom_, msgNameCaption);
  caption(lblComments_, msgCommentCaption);
  caption(lblDate2, msgDueDateCaption);
  caption(lblNumber_, msgNumberCaption);
  caption(lbl1, msgBeforeTaxCaption);
  caption(lbl2, msgVatCaption);
  gbAmount->setAccessibleName(lbl1->text() + QStringLiteral(" / ") + lbl2->text());
  const bool other = SelectedContactKind() == kContactOther;
  caption(lblDate1, other ? msgDateCaption : msgInvoiceDateCaption);
  caption(lblAmount, other ? msgAmountCaption : msgAmountTtcCaption);
  for (auto [label, day, month, year] : {std::tuple{lblDate1, cbDay1, cbM1, cbY1}, std::tuple{lblDate2, cbD2, cbM2, cbY2}}) {
    // Drops the final colon so that the parts read as one phrase: "Invoice date:" with " day"
    // becomes "Invoice date day".
    const QString row = label->text().chopped(label->text().endsWith(QLatin1Char(':')) ? 1 : 0);
    day->setAccessibleName(row + Q(Tr(msgDay)));
    month->setAccessibleName(row + Q(Tr(msgMonth)));
    year->setAccessibleName(row + Q(Tr(msgYear)));
  }
  SetCaption(rbNonMonetare, msgNonMonetary);
  SetCaption(rbEncassment, msgReceipt);
  SetCaption(rbDecassment, msgPayment);
  gbSupplier->setTitle(Q(Tr(msgSupplierFrame)));
  gbClient->setTitle(Q(Tr(msgClientFrame)));
  SetCaption(rbSupplierFacture, msgInvoice, gbSupplier->title());
  SetCaption(rbSupplierAvoir, msgCreditNote, gbSupplier->title());
  SetCaption(rbClientFacture, msgInvoice, gbClient->title());
  SetCaption(rbClientAvoir, msgCreditNote, gbClient->title());
  gbSupplier->setAccessibleName(gbSupplier->title());
  gbClient->setAccessibleName(gbClient->title());
  gbNonMonetary->setAccessibleName(rbNonMonetare->text());
  SetCaption(cbModify, msgModify);
  GroupBox4->setTitle(Q(Tr(msgPaymentChannel)));
  GroupBox4->setAccessibleName(GroupBox4->title());
  SetCaption(CheckBox2, msgSupplierCashBox);
  TreeViewNew->setAccessibleName(Q(Tr(msgPostsTree)));
  pnlPDF->setAccessibleName(Q(Tr(msgDocumentPreview)));
  treeMenu_->actions().front()->setText(Q(Tr(msgPostDescription)));
  // The panel's OK and Annuler sit beside the dialog's own: their names say
  // which pair a screen reader is on.
  btnApplyMultiMatching->setAccessibleName(Q(Tr(msgMultiPostLines)) + QStringLiteral(" OK"));
  SetCaption(btnCancelMultiMatching, msgCancel, Q(Tr(msgMultiPostLines)));
  btnOk->setAccessibleName(btnOk->text());
  SetCaption(btnCancel, msgCancel);
  multi_->ApplyLanguage();
  // The caption of CheckBox1 depends on the contact and that of btnMultimatch on the split, so
  // they are set by these two calls and not above.
  ApplyContactLayout(SelectedContactKind());
  UpdateButtons();
}

// --- refills ---

void TfrmSaisieMatchingDlg::FillContacts() {
  // Remembers the contact by id, since its position may differ after the refill.
  const int kept = cbClients->currentIndex() >= 0 ? cbClients->currentData().toInt() : 0;
  // Without the block, clearing and choosing again would run cbClientsChange, which would reset
  // the user's transaction and post.
  const QSignalBlocker block(cbClients);
  cbClients->clear();
  for (const auto& c : shellRef_.store().clientList) cbClients->addItem(Q(c->legalName), c->id);
  // findData gives -1 for a contact that has gone, which leaves the box empty.
  cbClients->setCurrentIndex(kept > 0 ? cbClients->findData(kept) : -1);
}

void TfrmSaisieMatchingDlg::RebuildPosts() {
  const int kept = ChosenPostId();
  // Keeps TreeSelectionChanged from running during the refill: it would clear the amount's parts
  // or, with the panel open, change the active line's post.
  const QSignalBlocker block(TreeViewNew);
  TreeViewNew->clear();
  const PostsTree tree = FillPostsTree(shellRef_.store(), kTopPostsForMatching, Tr(msgItem));
  std::vector<QTreeWidgetItem*> items(tree.nodes.size(), nullptr);
  for (size_t i = 0; i < tree.nodes.size(); ++i) {
    const PostsTreeNode& node = tree.nodes[i];
    // Looks the parent up in items, so a node's parent has to come before it in tree.nodes;
    // otherwise the entry would still be null and the item would end up outside the tree.
    auto* item = node.parent < 0 ? new QTreeWidgetItem(TreeViewNew)
                                 : new QTreeWidgetItem(items[static_cast<size_t>(node.parent)]);
    item->setText(0, Q(node.label));
    item->setData(0, kRoleKind, static_cast<int>(node.kind));
    item->setData(0, kRoleId, node.id);
    item->setData(0, kRoleCode, Q(node.accountingCode));
    if (node.bold) {
      QFont f = item->font(0);
      f.setBold(true);
      item->setFont(0, f);
    }
    items[i] = item;
  }
  TreeViewNew->expandAll();
  // The item was deleted by clear(), so the choice is found again by id; if the post has gone,
  // SelectPost finds nothing.
  if (kept > 0) SelectPost(kept);
}

// --- preparing an entry ---

bool TfrmSaisieMatchingDlg::Prepare(int documentId) {
  const Store& store = shellRef_.store();
  const TScandoc* doc = store.FindScandoc(documentId);
  // Cleared before the lookup is tested, so a failed call does not leave the previous document's
  // id behind.
  documentId_ = 0;
  if (doc == nullptr) return false;
  documentId_ = documentId;
  ShowFormMessage({});
  // Drops the previous document's request data, which Request would otherwise still hand out.
  pending_.clear();

  multi_->Reset();
  // Both flags go down before the tree's choice is cleared below. That change runs
  // TreeSelectionChanged, which would pass it to a multi-post line if editing were still on.
  multiPostOn_ = false;
  multiPostEditing_ = false;
  pnlMultiMatch->hide();
  cbModify->setChecked(false);
  edt1->clear();
  edt2->clear();
  {
    const QSignalBlocker block(cbClients);
    // Going back to no contact makes the choice further down count as a change, even when it is
    // the same contact as last time; cbClientsChange would not run otherwise.
    cbClients->setCurrentIndex(-1);
  }
  TreeViewNew->setCurrentItem(nullptr);
  ApplyContactLayout(-1);
  CheckBox1->setChecked(false);
  CheckBox2->setChecked(false);
  UpdateButtons();

  // The document's pane takes room only while it shows the document.
  const auto file = LocalDataFolder() / (std::to_string(doc->id) + ".pdf");
  const bool preview =
      viewer_ != nullptr && IsPdfFile(file) && viewer_->Load(QString::fromStdWString(file.wstring()));
  if (viewer_ != nullptr) viewer_->setVisible(preview);
  pnlPDF->setVisible(preview);
  // The width changes only when it does not suit the preview, and the height is kept. With a
  // preview, 860 grows to 1180 while 1400 stays; without one, 1400 shrinks to 860 while 700 stays.
  if (preview && width() < 1180) resize(1180, height());
  if (!preview && width() > 860) resize(860, height());

  edtComments->setText(Q(DocComment(store, *doc)));
  edtNom->setText(Q(DocName(store, *doc)));
  const TDocExtraInfo* extra = store.FindDocExtraInfo(doc->id);
  // The fields have three sources, tried in order: the linked invoice if the subscriber uses
  // internal invoices, then the document's extra info, then plain defaults with today's date.
  const TInvoice* invoice =
      store.currentSubscriber.internal_invoice && doc->invoice_id > 0 ? store.FindInvoice(doc->invoice_id) : nullptr;
  if (invoice != nullptr) {
    // A change of contact runs cbClientsChange at once, which sets the transaction from the
    // contact's kind. The radio button is checked after it, so a linked invoice ends up as a
    // client invoice whatever the contact is.
    cbClients->setCurrentIndex(cbClients->findData(invoice->client_id));
    edtFactureNumber->setText(Q(invoice->number));
    edtAmountHT->setText(Q(TwoDecimals(invoice->totalTTC)));
    SetDateRow(1, invoice->day_creation);
    SetDateRow(2, invoice->deadline);
    rbClientFacture->setChecked(true);
    if (const TClient* client = store.FindClient(invoice->client_id)) SelectPostByCode(client->acc);
  } else if (extra != nullptr) {
    int contact = cbClients->findData(extra->client_id);
    // A contact the list does not hold is replaced by its first entry; the index stays at -1 only
    // when the list is empty.
    if (contact < 0 && cbClients->count() > 0) contact = 0;
    cbClients->setCurrentIndex(contact);
    const std::string_view number = Trim(extra->number);
    edtFactureNumber->setText(number.empty() ? QStringLiteral("0") : Q(number));
    // An amount of zero or less leaves the field empty. Below, transtype 1 selects a supplier
    // invoice and any other value a client invoice.
    edtAmountHT->setText(extra->amount > 0 ? Q(RequestAmount(extra->amount)) : QString());
    SetDateRow(1, extra->date1);
    SetDateRow(2, extra->date2);
    (extra->transtype == 1 ? rbSupplierFacture : rbClientFacture)->setChecked(true);
  } else {
    edtFactureNumber->setText(QStringLiteral("0"));
    edtAmountHT->clear();
    SetDateRow(1, Today());
    SetDateRow(2, Today());
    rbNonMonetare->setChecked(true);
  }
  // The amount arrives after the post was chosen: its split is shown at once.
  SplitFromChosenPost();
  return true;
}

void TfrmSaisieMatchingDlg::SetDateRow(int row, DateTime date) {
  int y = 0, m = 0, d = 0;
  // A zero date, or one that cannot be decoded, becomes today. The combos start at 1, so 17 March
  // 2024 sets index 16, index 2 and the text "2024".
  if (date.IsZero() || !DecodeDate(date, y, m, d)) DecodeDate(Today(), y, m, d);
  QComboBox* day = row == 1 ? cbDay1 : cbD2;
  QComboBox* month = row == 1 ? cbM1 : cbM2;
  QComboBox* year = row == 1 ? cbY1 : cbY2;
  day->setCurrentIndex(d - 1);
  month->setCurrentIndex(m - 1);
  year->setCurrentText(QString::number(y));
}

void TfrmSaisieMatchingDlg::YearLeft(int row) {
  QComboBox* year = row == 1 ? cbY1 : cbY2;
  bool ok = false;
  const int typed = year->currentText().trimmed().toInt(&ok);
  // Text that is not a number is left as typed. Leaving the first row's year copies it to the due
  // date, while leaving the second row's year does not touch the first.
  if (ok) year->setCurrentText(QString::number(ExpandYear(typed)));
  if (row == 1) cbY2->setCurrentText(cbY1->currentText());
}

// --- the contact ---

int TfrmSaisieMatchingDlg::SelectedContactKind() const {
  // Returns -1 both for an empty box and for a contact the store no longer holds.
  // ApplyContactLayout treats that like any kind but kContactOther and shows the full layout.
  if (cbClients->currentIndex() < 0) return -1;
  const TClient* c = shellRef_.store().FindClient(cbClients->currentData().toInt());
  return c != nullptr ? c->supplier : -1;
}

void TfrmSaisieMatchingDlg::cbClientsChange() {
  if (cbClients->currentIndex() < 0) return;
  const TClient* contact = shellRef_.store().FindClient(cbClients->currentData().toInt());
  if (contact == nullptr) return;
  ApplyContactLayout(contact->supplier);
  // Starts from the neutral choice, which the next two lines replace for a plain client or
  // supplier. A contact of kind kContactBoth or kContactOther stays non-monetary, as its kind does
  // not tell the side.
  rbNonMonetare->setChecked(true);
  if (contact->supplier == kContactClient) rbClientFacture->setChecked(true);
  if (contact->supplier == kContactSupplier) rbSupplierFacture->setChecked(true);
  // If no post has the contact's code, the tree keeps the choice it had.
  SelectPostByCode(contact->acc);
}

// Switches between two layouts. For kContactOther the posts, due date, number, parts, split and
// payment channel disappear, and the receipt and payment buttons appear. It changes visibility and
// captions only; the values in hidden fields remain.
void TfrmSaisieMatchingDlg::ApplyContactLayout(int kind) {
  const bool other = kind == kContactOther;
  pnlTree->setVisible(!other);
  lblDate1->setText(Q(Tr(other ? msgDateCaption : msgInvoiceDateCaption)));
  lblAmount->setText(Q(Tr(other ? msgAmountCaption : msgAmountTtcCaption)));
  edtAmountHT->setAccessibleName(lblAmount->text());
  // setRowVisible takes the label along with its field, so neither needs hiding by itself.
  form_->setRowVisible(dateRow2_, !other);
  form_->setRowVisible(edtFactureNumber, !other);
  gbSupplier->setVisible(!other);
  gbClient->setVisible(!other);
  gbNonMonetary->setMinimumHeight(other ? 96 : 32);
  rbEncassment->setVisible(other);
  rbDecassment->setVisible(other);
  btnMultimatch->setVisible(!other);
  gbAmount->setVisible(!other);
  cbModify->setVisible(!other);
  GroupBox4->setVisible(!other);
  if (!other) {
    const bool supplierSide = kind == kContactSupplier || kind == kContactBoth;
    // The same box has two meanings: the partner's current account for a supplier or a contact
    // that is both, the cash box for the others. A tick can only be read together with the
    // contact's kind.
    SetCaption(CheckBox1, supplierSide ? msgPartnerAccount : msgClientCashBox);
    CheckBox2->setVisible(supplierSide);
  }
}

// --- the posts ---

int TfrmSaisieMatchingDlg::ChosenPostId() const {
  const QTreeWidgetItem* item = TreeViewNew->currentItem();
  // A group or heading counts as no choice and gives 0, as does an empty selection.
  if (item == nullptr || item->data(0, kRoleKind).toInt() != static_cast<int>(PostsTreeNodeKind::Post)) return 0;
  return item->data(0, kRoleId).toInt();
}

bool TfrmSaisieMatchingDlg::SelectPostWhere(const std::function<bool(const QTreeWidgetItem&)>& fits) {
  // Walks the tree from top to bottom and takes the first post that fits. Unless signals are
  // blocked, making it current runs TreeSelectionChanged before this returns. Without a match the
  // current choice is untouched.
  for (QTreeWidgetItemIterator it(TreeViewNew); *it; ++it)
    if ((*it)->data(0, kRoleKind).toInt() == static_cast<int>(PostsTreeNodeKind::Post) && fits(**it)) {
      TreeViewNew->setCurrentItem(*it);
      return true;
    }
  return false;
}

bool TfrmSaisieMatchingDlg::SelectPostByCode(const std::string& code) {
  const QString wanted = Q(code);
  return SelectPostWhere([&wanted](const QTreeWidgetItem& item) { return item.data(0, kRoleCode).toString() == wanted; });
}

bool TfrmSaisieMatchingDlg::SelectPost(int postId) {
  return SelectPostWhere([postId](const QTreeWidgetItem& item) { return item.data(0, kRoleId).toInt() == postId; });
}

std::vector<int> TfrmSaisieMatchingDlg::TreePostIds() const {
  std::vector<int> ids;
  for (QTreeWidgetItemIterator it(TreeViewNew); *it; ++it)
    if ((*it)->data(0, kRoleKind).toInt() == static_cast<int>(PostsTreeNodeKind::Post))
      ids.push_back((*it)->data(0, kRoleId).toInt());
  return ids;
}

void TfrmSaisieMatchingDlg::TreeSelectionChanged(QTreeWidgetItem* item) {
  const int postId = ChosenPostId();
  if (multiPostEditing_) {
    // With the panel open the tree feeds the active line and leaves the dialog's amounts alone. An
    // item with children, or none at all, passes 0.
    multi_->AssignPost(item != nullptr && item->childCount() == 0 ? postId : 0);
    return;
  }
  if (multiPostOn_) return;  // the fields hold the lines' sums
  // The parts are emptied first, so a split that cannot be computed leaves them blank and not with
  // the previous post's figures.
  edt1->clear();
  edt2->clear();
  SplitFromChosenPost();
}

void TfrmSaisieMatchingDlg::SplitFromChosenPost() {
  const TProductAndServices* post = shellRef_.store().FindPost(ChosenPostId());
  double ttc = 0;
  // Leaves both parts as they are when no post is found, when multi-post is on, or when the amount
  // is unreadable or negative. No message is shown, since this also runs while the dialog is being
  // filled.
  if (post == nullptr || multiPostOn_ || !ReadSaisieAmount(edtAmountHT->text().toStdString(), ttc) || ttc < 0) return;
  const AmountSplit split = SplitFromVat(Round2(ttc), post->vat);
  if (!split.ok) return;
  edt1->setText(Q(TwoDecimals(split.beforeTax)));
  edt2->setText(Q(TwoDecimals(split.vat)));
}

void TfrmSaisieMatchingDlg::ShowPostDescription() {
  const TProductAndServices* post = shellRef_.store().FindPost(ChosenPostId());
  if (post == nullptr) return;
  // The qualifier is needed: the member function of the same name hides the free one.
  velmora::ShowPostDescription(this, PostDossierText(shellRef_.store(), *post));
}

// --- amounts ---

void TfrmSaisieMatchingDlg::ShowNotice(const MessagePair& message) { ShowFormMessage(std::string(Tr(message))); }

void TfrmSaisieMatchingDlg::edtAmountHTExit() {
  const std::string text = edtAmountHT->text().toStdString();
  // Passing through an empty field shows no message.
  if (Trim(text).empty()) return;
  double value = 0;
  if (!ReadSaisieAmount(text, value)) {
    ShowNotice(msgIncorrectAmountTTC);
    return;
  }
  const TProductAndServices* post = shellRef_.store().FindPost(ChosenPostId());
  if (post == nullptr || multiPostOn_) return;
  const AmountSplit split = SplitFromBeforeTax(Round2(value), post->vat);
  if (!split.ok) return;
  edt1->setText(Q(TwoDecimals(split.beforeTax)));
  edt2->setText(Q(TwoDecimals(split.vat)));
}

void TfrmSaisieMatchingDlg::edt1Exit() {
  double ttc = 0, beforeTax = 0;
  // With the total held fixed, typing one part recomputes the other; edt2Exit does the same the
  // other way round. setText does not emit editingFinished, so the two handlers do not set each
  // other off. An unreadable amount ends the handler without a message.
  if (!ReadSaisieAmount(edtAmountHT->text().toStdString(), ttc) ||
      !ReadSaisieAmount(edt1->text().toStdString(), beforeTax))
    return;
  // A part that does not fit the total shows a notice and leaves the other part unchanged.
  if (!BeforeTaxFits(ttc, beforeTax)) {
    ShowNotice(msgBeforeTaxAboveTtc);
    return;
  }
  edt2->setText(Q(TwoDecimals(SplitWithBeforeTax(ttc, beforeTax).vat)));
}

void TfrmSaisieMatchingDlg::edt2Exit() {
  double ttc = 0, vat = 0;
  if (!ReadSaisieAmount(edtAmountHT->text().toStdString(), ttc) || !ReadSaisieAmount(edt2->text().toStdString(), vat))
    return;
  if (!VatFits(ttc, vat)) {
    ShowNotice(msgVatAboveTtc);
    return;
  }
  edt1->setText(Q(TwoDecimals(SplitWithVat(ttc, vat).beforeTax)));
}

bool TfrmSaisieMatchingDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // Enter moves on to the next field here. Returning true keeps the key from the dialog, where
      // it would press the default OK. The field's exit handler still runs, because
      // editingFinished is also emitted when the focus leaves.
      if (watched == edtAmountHT) {
        cbModify->setFocus(Qt::TabFocusReason);
        return true;
      }
      if (watched == edt1) {
        edt2->setFocus(Qt::TabFocusReason);
        return true;
      }
    }
  }
  return TfrmEditForm::eventFilter(watched, event);
}

// --- the multi-post panel ---

void TfrmSaisieMatchingDlg::UpdateButtons() {
  // The two flags give three states: no split (both off), lines being edited (both on) and a split
  // applied (only multiPostOn_). While lines are edited the dialog's own OK and Cancel are off and
  // the panel's pair is shown. Code that changes either flag has to call this afterwards.
  btnOk->setEnabled(!multiPostEditing_ && waitingFor() == 0);
  btnCancel->setEnabled(!multiPostEditing_);
  btnApplyMultiMatching->setVisible(multiPostEditing_);
  btnCancelMultiMatching->setVisible(multiPostEditing_);
  SetCaption(btnMultimatch, multiPostOn_ ? msgCancelMultiPost : msgMultiPost);
  cbModify->setEnabled(!multiPostOn_);
  edtAmountHT->setEnabled(!multiPostOn_);
  // The parts can be typed only with Modify ticked and no split. During a split they show the sums
  // of its lines, which typing would contradict.
  const bool parts = cbModify->isChecked() && !multiPostOn_;
  for (QWidget* w : {static_cast<QWidget*>(lbl1), static_cast<QWidget*>(lbl2), static_cast<QWidget*>(edt1),
                     static_cast<QWidget*>(edt2)})
    w->setEnabled(parts);
}

void TfrmSaisieMatchingDlg::btnMultimatchClick() {
  // The test is on the split and not on the panel, so a click after the lines were applied cancels
  // the split and does not reopen them. The amounts on show are kept.
  if (multiPostOn_) {
    // Turning the split off also closes the panel, so no line is left
    // waiting behind a greyed OK.
    multiPostOn_ = false;
    multiPostEditing_ = false;
    pnlMultiMatch->hide();
  } else {
    multiPostOn_ = true;
    multiPostEditing_ = true;
    pnlMultiMatch->show();
    multi_->show();
    // The post chosen for a single booking starts the first line.
    if (multi_->Lines().lines[static_cast<size_t>(multi_->activeLine())].postId == 0 && ChosenPostId() > 0)
      multi_->AssignPost(ChosenPostId());
    multi_->line(multi_->activeLine()).beforeTax->setFocus();
  }
  UpdateButtons();
}

void TfrmSaisieMatchingDlg::btnApplyMultiMatchingClick() {
  // Takes in the line still being typed before the totals are read.
  multi_->TakeActiveLine();
  const MultiPostTotals totals = multi_->Totals();
  // Written as a negation so that a total that is not a number is refused along with zero and
  // negative ones. The panel then stays open.
  if (!(totals.beforeTax + totals.vat > 0)) {
    ShowNotice(msgMultiPostEmpty);
    return;
  }
  ShowFormMessage({});
  pnlMultiMatch->hide();
  // Only the editing ends; multiPostOn_ stays set, so the dialog's OK can now send the lines.
  multiPostEditing_ = false;
  // Lines of 850.00 + 170.00 and 195.00 + 19.80 give 1045.00 before tax, 189.80 VAT and 1234.80 in
  // all.
  edt1->setText(Q(TwoDecimals(totals.beforeTax)));
  edt2->setText(Q(TwoDecimals(totals.vat)));
  edtAmountHT->setText(Q(TwoDecimals(totals.beforeTax + totals.vat)));
  UpdateButtons();
  // Comes after UpdateButtons, since a disabled button cannot take the focus.
  btnOk->setFocus();
}

void TfrmSaisieMatchingDlg::btnCancelMultiMatchingClick() {
  pnlMultiMatch->hide();
  multiPostOn_ = false;
  multiPostEditing_ = false;
  UpdateButtons();
  // The button just pressed is hidden by now, so the focus is given a visible place.
  btnMultimatch->setFocus();
}

// --- OK ---

SaisieInput TfrmSaisieMatchingDlg::Input() const {
  // Takes a snapshot of the fields without judging them: amounts and years stay as typed text, and
  // BuildSaisieXml does the checking.
  SaisieInput in;
  in.documentId = documentId_;
  in.contactId = cbClients->currentIndex() >= 0 ? cbClients->currentData().toInt() : 0;
  const QTreeWidgetItem* item = TreeViewNew->currentItem();
  if (item != nullptr) {
    if (item->data(0, kRoleKind).toInt() == static_cast<int>(PostsTreeNodeKind::Post)) {
      in.postChoice = PostChoice::Post;
      in.postId = item->data(0, kRoleId).toInt();
    } else if (item->childCount() > 0) {
      in.postChoice = PostChoice::Branch;
    }
  }
  const int t = transactions_->checkedId();
  // checkedId() is -1 when no button is checked, which counts as non-monetary.
  in.transaction = t < 0 ? kSaisieNonMonetary : static_cast<SaisieTransaction>(t);
  in.name = edtNom->text().toStdString();
  in.comment = edtComments->text().toStdString();
  in.number = edtFactureNumber->text().toStdString();
  in.amountText = edtAmountHT->text().toStdString();
  in.beforeTaxText = edt1->text().toStdString();
  in.vatText = edt2->text().toStdString();
  in.day1 = cbDay1->currentIndex() + 1;
  in.month1 = cbM1->currentIndex() + 1;
  in.year1 = cbY1->currentText().toStdString();
  in.day2 = cbD2->currentIndex() + 1;
  in.month2 = cbM2->currentIndex() + 1;
  in.year2 = cbY2->currentText().toStdString();
  in.checkBox1 = CheckBox1->isChecked();
  in.checkBox2 = CheckBox2->isChecked();
  in.multiPost = multiPostOn_;
  // The lines are handed over even when the split is off; in.multiPost tells whether it is on.
  in.multi = multi_->Lines();
  return in;
}

// Finds the widget to point at for a problem. A part that is disabled cannot be corrected
// directly, so the Modify box, which unlocks it, stands in for it.
QWidget* TfrmSaisieMatchingDlg::FieldWidget(SaisieField field) const {
  switch (field) {
    case SaisieField::Contact: return cbClients;
    case SaisieField::Post: return TreeViewNew;
    case SaisieField::Amount: return edtAmountHT;
    case SaisieField::BeforeTax: return edt1->isEnabled() ? edt1 : static_cast<QWidget*>(cbModify);
    case SaisieField::Vat: return edt2->isEnabled() ? edt2 : static_cast<QWidget*>(cbModify);
    case SaisieField::Number: return edtFactureNumber;
    case SaisieField::Date1: return cbDay1;
    case SaisieField::Date2: return cbD2;
    case SaisieField::MultiPost: return btnMultimatch;
    case SaisieField::Name: return edtNom;
    case SaisieField::Comment: return edtComments;
    case SaisieField::None: break;
  }
  return nullptr;
}

void TfrmSaisieMatchingDlg::Validate(FormCheck& check) {
  // Emptied first, so that a failed check leaves no earlier data for Request.
  pending_.clear();
  // Parts left as computed follow the amount typed last, even when OK came
  // before the field was left.
  double ttc = 0, beforeTax = 0, vat = 0;
  if (!cbModify->isChecked() && !multiPostOn_ && ReadSaisieAmount(edtAmountHT->text().toStdString(), ttc) &&
      ttc >= 0) {
    const bool partsRead = ReadSaisieAmount(edt1->text().toStdString(), beforeTax) &&
                           ReadSaisieAmount(edt2->text().toStdString(), vat) && !Trim(edt1->text().toStdString()).empty();
    // The comparison is in whole cents because sums of doubles are inexact: 0.10 + 0.20 is not
    // exactly 0.30, but 10 + 20 cents is 30. An empty edt1 counts as not read.
    if (!partsRead || AmountToCents(beforeTax) + AmountToCents(vat) != AmountToCents(Round2(ttc))) edtAmountHTExit();
  }
  // Checking and building are one step: the result holds either a problem, reported at its field,
  // or the data to send.
  const SaisieRequest request = BuildSaisieXml(shellRef_.store(), Input());
  if (!request.ok()) {
    check.Add(request.problem.message, FieldWidget(request.problem.field), request.problem.detail);
    return;
  }
  pending_ = request.data;
}

bool TfrmSaisieMatchingDlg::ConfirmSubmit() {
  const SaisieInput in = Input();
  DateTime date;
  // Only the first date row is tested, and a date outside the fiscal period brings up an extra
  // question before the usual confirmation. Answering no stops the submission. An unreadable date,
  // or a window that is not a ScreenHost, skips the question.
  if (ReadDateRow(in.day1, in.month1, in.year1, date) && !InFiscalPeriod(shellRef_.store(), date)) {
    auto* host = dynamic_cast<ScreenHost*>(shellRef_.window());
    if (host != nullptr && !host->Confirm(Tr(msgDateOutsidePeriod))) return false;
  }
  return ConfirmRequest(shellRef_);
}

// Builds nothing itself: it sends what the last Validate stored, which is empty after Prepare or a
// failed check.
TfrmEditForm::FormRequest TfrmSaisieMatchingDlg::Request() { return {71, pending_}; }

}  // namespace velmora
