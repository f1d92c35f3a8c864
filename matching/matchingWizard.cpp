/*
 * Leads the user through up to three pages held in a stack: classify the document, confirm the
 * amounts, finish. Next checks the current page and, when it passes, stores its result in the
 * wizard's fields; Back returns to the page that was really shown before. The amount page is
 * visited only when the classification asks for it, which withBankLine_ remembers. Prepare must
 * start each run, and BuildXml gathers the fields and the pages' current values into the request
 * once the dialog is accepted. The last part builds sample runs for the gallery.
 */
#include "matching/matchingWizard.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "matching/StepClassify.h"
#include "matching/Step_Finish.h"
#include "matching/step3.h"
#include "matching/wizardRules.h"
#include "shell/baseForm.h"
#include "shell/galleryStates.h"
#include "shell/qtText.h"
#include "shell/utils.h"

namespace velmora {

namespace {

// In a Qt button text the ampersand marks the shortcut letter; the accessible name must not
// contain it.
QString Plain(QString caption) { return caption.remove(QLatin1Char('&')); }

void SetCaption(QPushButton* button, const QString& caption) {
  button->setText(caption);
  button->setAccessibleName(Plain(caption));
}

}  // namespace

// Builds the pages and buttons once; Prepare then reuses them for each run. The texts are set
// last, by ApplyLanguage, because it reaches into the buttons, the title and the pages.
TfrmMatchingWizard::TfrmMatchingWizard(ShellServices& shell, QWidget* parent) : QDialog(parent), shell_(shell) {
  setObjectName(QStringLiteral("frmMatchingWizard"));
  auto* layout = new QVBoxLayout(this);

  lblStepTitle = new QLabel(this);
  lblStepTitle->setObjectName(QStringLiteral("lblStepTitle"));
  QFont titleFont = lblStepTitle->font();
  titleFont.setBold(true);
  titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
  lblStepTitle->setFont(titleFont);
  layout->addWidget(lblStepTitle);

  pnlMain = new QStackedWidget(this);
  pnlMain->setObjectName(QStringLiteral("pnlMain"));
  // The pages are children of pnlMain, so Qt deletes them with the dialog and the pointers kept
  // here own nothing.
  classify_ = new TfrmStep_Classify(shell_.store(), pnlMain);
  amount_ = new TfrmStep3(pnlMain);
  finish_ = new TfrmStep_Finish(pnlMain);
  pnlMain->addWidget(classify_);
  pnlMain->addWidget(amount_);
  pnlMain->addWidget(finish_);
  layout->addWidget(pnlMain, 1);

  lblWarningInKeep = new QLabel(Q(Tr(msgKeepInBasketWarning)), this);
  lblWarningInKeep->setObjectName(QStringLiteral("lblWarningInKeep"));
  lblWarningInKeep->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold;"));
  lblWarningInKeep->setWordWrap(true);
  lblWarningInKeep->setAccessibleName(lblWarningInKeep->text());
  lblWarningInKeep->hide();
  layout->addWidget(lblWarningInKeep);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  btnBack = new QPushButton(this);
  btnBack->setObjectName(QStringLiteral("btnBack"));
  // Without this a focused Back or Cancel would become the dialog's default button and take the
  // Enter key from Next.
  btnBack->setAutoDefault(false);
  btnNext = new QPushButton(this);
  btnNext->setObjectName(QStringLiteral("btnNext"));
  btnNext->setDefault(true);
  btnCancel = new QPushButton(this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnCancel->setAutoDefault(false);
  buttons->addWidget(btnBack);
  buttons->addWidget(btnNext);
  buttons->addWidget(btnCancel);
  layout->addLayout(buttons);

  // The help bubble: a pop-up that closes on a click elsewhere or Escape.
  helpBubble = new QFrame(this, Qt::Popup);
  helpBubble->setFrameShape(QFrame::Box);
  helpBubble->setStyleSheet(QStringLiteral("QFrame { background: #ffffe1; color: #000000; }"));
  auto* bubbleLayout = new QVBoxLayout(helpBubble);
  memoHelp = new QLabel(helpBubble);
  memoHelp->setObjectName(QStringLiteral("memoHelp"));
  memoHelp->setWordWrap(true);
  memoHelp->setFixedWidth(320);
  memoHelp->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
  bubbleLayout->addWidget(memoHelp);

  connect(btnNext, &QPushButton::clicked, this, &TfrmMatchingWizard::NextStep);
  connect(btnBack, &QPushButton::clicked, this, &TfrmMatchingWizard::PreviousStep);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // Next depends on the selected post only on the first page. The step test keeps a change in the
  // tree from switching the button on or off while another page is shown.
  connect(classify_, &TfrmStep_Classify::selectionChanged, this, [this] {
    if (step_ == kStepClassify) UpdateNextForSelection();
  });
  const auto help = [this](QWidget* button, int number) {
    // The top right corner of the clicked help button, in screen coordinates, because the bubble
    // is a pop-up window and is placed on the screen.
    const QPoint at = button->mapToGlobal(QPoint(button->width(), 0));
    ShowHelp(at.x(), at.y(), number);
  };
  connect(classify_, &TfrmStep_Classify::helpRequested, this, help);
  connect(amount_, &TfrmStep3::helpRequested, this, help);

  resize(780, 540);
  ApplyLanguage();
}

void TfrmMatchingWizard::ApplyLanguage() {
  setWindowTitle(Q(Tr(msgMatchingWizardCaption)));
  SetCaption(btnBack, QStringLiteral("< &") + Q(Tr(msgBack)));
  SetCaption(btnCancel, QStringLiteral("&") + Q(Tr(msgCancel)));
  classify_->ApplyLanguage();
  UpdateTitles();
}

void TfrmMatchingWizard::ReloadPosts() { classify_->Reload(); }

// Resets everything an earlier run left behind. An unknown document is not refused here: folder
// and post become 0, name and comment stay empty, and NextFromClassify reports it when the user
// goes on.
void TfrmMatchingWizard::Prepare(int scandocId, int bankflowId) {
  const Store& store = shell_.store();
  scandocId_ = scandocId;
  bankflowId_ = bankflowId;
  keepWarningShown_ = 0;
  withBankLine_ = false;
  step_ = kStepClassify;
  matchedAmount_ = matchedVat_ = 0.0;
  const TScandoc* doc = store.FindScandoc(scandocId);
  chosenFolderId_ = doc ? doc->subtype_id : 0;
  chosenPostId_ = doc ? doc->category_id : 0;
  const TBankflow* bankLine = bankflowId > 0 ? store.FindBankflow(bankflowId) : nullptr;

  // The language may have changed since the last run; the tree is rebuilt
  // from the store as it stands.
  ApplyLanguage();
  // The tree has to be rebuilt before SelectPost, so that the post is selected in the tree the
  // user will see.
  classify_->Reload();
  // A document booked before starts on its post.
  if (chosenPostId_ > 0) classify_->SelectPost(chosenPostId_);
  // The date starts as the bank line's own date, or as today when the run has no bank line.
  classify_->Prepare(doc ? Q(DocName(store, *doc)) : QString(), doc ? Q(DocComment(store, *doc)) : QString(),
                     bankLine ? bankLine->date1 : Today(), bankLine != nullptr);
  ShowStep(kStepClassify);
  UpdateTitles();
}

// Changes the page and the focus only. Titles and button states follow from step_, so callers run
// UpdateTitles afterwards.
void TfrmMatchingWizard::ShowStep(int step) {
  step_ = step;
  QWidget* page = step == kStepAmount ? static_cast<QWidget*>(amount_)
                  : step == kStepFinish ? static_cast<QWidget*>(finish_)
                                        : static_cast<QWidget*>(classify_);
  pnlMain->setCurrentWidget(page);
  page->setFocus(Qt::OtherFocusReason);
  // The next widget in the focus chain lies outside the page when the page has no children; the
  // ancestor test then leaves the focus on the page itself.
  if (QWidget* first = page->nextInFocusChain(); first && page->isAncestorOf(first)) first->setFocus();
}

// A negative level means that nothing is selected, and a node with children is only a heading:
// Next needs a selected leaf.
void TfrmMatchingWizard::UpdateNextForSelection() {
  btnNext->setEnabled(classify_->SelectedLevel() >= 0 && !classify_->SelectedHasChildren());
}

void TfrmMatchingWizard::UpdateTitles() {
  // Each refresh hides the basket warning, so code that shows it must not call UpdateTitles
  // afterwards.
  lblWarningInKeep->hide();
  const QString next = QStringLiteral("&") + Q(Tr(msgNext)) + QStringLiteral(" >");
  switch (step_) {
    case kStepAmount:
      lblStepTitle->setText(Q(Tr(msgConfirm)));
      SetCaption(btnNext, next);
      btnNext->setEnabled(true);
      btnBack->setEnabled(true);
      break;
    case kStepFinish:
      // The same last page serves both routes; whether the amount step was part of the run decides
      // its title and result text.
      if (withBankLine_) {
        lblStepTitle->setText(Q(Tr(msgFinalStepAmountIsCompletlyMatched)));
        finish_->SetResult(Q(Tr(msgMatchingFinished)));
      } else {
        lblStepTitle->setText(Q(Tr(msgFinalStepDocumentNotAssotiatedWith)));
        finish_->SetResult(Q(Tr(msgDocumentWillBeArchived)));
      }
      SetCaption(btnNext, QStringLiteral("&") + Q(Tr(msgFinish)));
      btnNext->setEnabled(true);
      btnBack->setEnabled(true);
      break;
    default:
      lblStepTitle->setText(Q(Tr(msgClassifyDocument)));
      SetCaption(btnNext, next);
      btnBack->setEnabled(false);
      // Unlike on the other pages, Next is not simply switched on here: coming back keeps it
      // greyed until a leaf is selected.
      UpdateNextForSelection();
      break;
  }
  lblStepTitle->setAccessibleName(lblStepTitle->text());
}

void TfrmMatchingWizard::NextStep() {
  switch (step_) {
    case kStepClassify: NextFromClassify(); break;
    case kStepAmount: NextFromAmount(); break;
    case kStepFinish: accept(); break;
    default: break;
  }
}

// Checks the page's entries with CheckClassification and stores the chosen ids and date only if
// they pass. On any failure the page shows the message and the step stays the same.
void TfrmMatchingWizard::NextFromClassify() {
  const Store& store = shell_.store();
  const TScandoc* doc = store.FindScandoc(scandocId_);
  if (doc == nullptr) {
    classify_->SetError(Q(Tr(msgDocumentIsNotSelected)));
    return;
  }
  // The records are looked up again by id rather than kept from Prepare, since the store may have
  // changed while the dialog was open. An id above 0 that no longer finds its line is an error,
  // not a run without one.
  const TBankflow* bankLine = bankflowId_ > 0 ? store.FindBankflow(bankflowId_) : nullptr;
  if (bankflowId_ > 0 && bankLine == nullptr) {
    classify_->SetError(Q(Tr(msgBankFlowIsNotSelected)));
    return;
  }
  ClassifyInput input;
  input.nodeLevel = classify_->SelectedLevel();
  input.postId = classify_->SelectedPostId();
  input.operationDate = classify_->date();
  input.name = classify_->name().toStdString();
  input.comment = classify_->comment().toStdString();
  const ClassifyResult result = CheckClassification(store, *doc, bankLine, chosenFolderId_, input);
  if (!result.check.passed) {
    classify_->SetError(Q(result.check.Text(LanguageIndex())));
    return;
  }
  chosenPostId_ = result.chosenPostId;
  chosenFolderId_ = result.chosenFolderId;
  operationDate_ = result.operationDate;
  const TProductAndServices* post = store.FindPost(chosenPostId_);
  // bankLine is dereferenced below without a test, so CheckClassification must answer kStepAmount
  // only when it was given a line.
  if (result.nextStep == kStepAmount && post != nullptr) {
    withBankLine_ = true;
    amount_->Prepare(store, *bankLine, *doc, *post);
    ShowStep(kStepAmount);
  } else {
    withBankLine_ = false;
    ShowStep(kStepFinish);
  }
  UpdateTitles();
}

// Validates the figures, warns once if the document is to stay in the basket, then keeps the
// amounts for BuildXml.
void TfrmMatchingWizard::NextFromAmount() {
  // A value typed and not yet left counts, as it does when Next is clicked.
  amount_->CommitFocusedEdit();
  AmountFigures read;
  const StepCheck check = amount_->Validate(read);
  if (!check.passed) {
    amount_->SetError(Q(check.Text(LanguageIndex())));
    // Takes away a basket warning left from an earlier press, so that it does not stand beside the
    // new error.
    UpdateTitles();
    return;
  }
  // The first press with the box ticked only shows the warning and stays on the page; the second
  // finds the flag at 1 and goes on. UpdateTitles is left out here because it would hide the
  // warning at once.
  if (amount_->keepInBasket() && keepWarningShown_ == 0) {
    keepWarningShown_ = 1;
    lblWarningInKeep->show();
    return;
  }
  matchedAmount_ = Round2(read.beforeTax);
  matchedVat_ = Round2(read.vat);
  ShowStep(kStepFinish);
  UpdateTitles();
}

void TfrmMatchingWizard::PreviousStep() {
  // Going back arms the basket warning again, so the next pass through the amount step shows it
  // once more.
  keepWarningShown_ = 0;
  // From the finish page a run without a bank line goes straight back to classification, as its
  // amount page was never prepared. On the first page neither branch applies and the step stays.
  if (step_ == kStepAmount || (step_ == kStepFinish && !withBankLine_)) {
    classify_->SetError(QString());
    ShowStep(kStepClassify);
  } else if (step_ == kStepFinish) {
    amount_->SetError(QString());
    ShowStep(kStepAmount);
  }
  UpdateTitles();
}

void TfrmMatchingWizard::ShowHelp(int x, int y, int number) {
  memoHelp->setText(Q(WizardHelpText(number)));
  memoHelp->setAccessibleName(memoHelp->text());
  // The size is taken after the text is set, because the label wraps at a fixed width and its
  // height depends on the text.
  helpBubble->adjustSize();
  helpBubble->move(x, y);
  helpBubble->show();
}

// Changes nothing in the wizard. Name, comment, picker date and the two boxes are read from the
// pages now, while ids, operation date and amounts are those stored when their steps passed.
std::string TfrmMatchingWizard::BuildXml() const {
  const Store& store = shell_.store();
  const TScandoc* doc = store.FindScandoc(scandocId_);
  const TProductAndServices* post = store.FindPost(chosenPostId_);
  MatchingRequest r;
  r.withBankLine = withBankLine_;
  // A document or post no longer in the store gives an empty code or invoice id 0 instead of a
  // null access.
  r.accountingCode = post ? post->accountingCode : std::string();
  r.invoiceId = doc ? doc->invoice_id : 0;
  r.scandocId = scandocId_;
  r.chosenFolderId = chosenFolderId_;
  r.chosenPostId = chosenPostId_;
  r.bankflowId = bankflowId_;
  r.name = classify_->name().toStdString();
  r.comment = classify_->comment().toStdString();
  r.pickerDate = classify_->date();
  r.operationDate = operationDate_;
  r.keepInBasket = amount_->keepInBasket();
  r.matchedAmount = matchedAmount_;
  r.matchedVat = matchedVat_;
  r.avoir = amount_->avoir();
  return MatchingRequestData(r).str();
}

namespace {

// The gallery's runs: a basket document with a bank line of the signed-in
// subscriber, on the first post the classification accepts for them.
struct GalleryRun {
  // All three ids at 0 mean that no run was found; GalleryWizard tests docId for that.
  int docId = 0;
  int bankId = 0;
  int postId = 0;
};

// Tries each unmatched bank line with each leaf post until the classification passes. It uses the
// same check as Next, so the sample wizard can leave its first page.
GalleryRun FindGalleryRun(const Store& store) {
  const PostsTree tree = MatchingPostsTree(store, "");
  for (const auto& doc : store.scandocList) {
    if (doc->deleted || doc->status != 0 || doc->invoice_id != 0) continue;
    // A basket document's checks depend on the post and the bank line only.
    for (const auto& line : store.bankflowList) {
      if (line->matched != 0) continue;
      for (const PostsTreeNode& node : tree.nodes) {
        if (node.kind != PostsTreeNodeKind::Post || !node.children.empty()) continue;
        ClassifyInput input;
        input.nodeLevel = node.level;
        input.postId = node.id;
        input.operationDate = line->date1;
        if (CheckClassification(store, *doc, line.get(), doc->subtype_id, input).check.passed)
          return {doc->id, line->id, node.id};
      }
    }
    // Reached when the first suitable document found no pair; documents skipped by the test above
    // never get here.
    break;
  }
  return {};
}

// Drives a real wizard the way a user would: prepare, select the post, then press Next 0, 1 or 2
// times. Returns null when the store holds no usable run.
QWidget* GalleryWizard(ShellServices& shell, QWidget* parent, int nexts) {
  const GalleryRun run = FindGalleryRun(shell.store());
  if (run.docId == 0) return nullptr;
  auto* wizard = new TfrmMatchingWizard(shell, parent);
  wizard->Prepare(run.docId, run.bankId);
  wizard->classifyStep()->SelectPost(run.postId);
  for (int i = 0; i < nexts; ++i) wizard->NextStep();
  return wizard;
}

// The three states register themselves while the program's static objects are initialised; the
// constants exist only to make those calls happen.
const bool galleryClassify = RegisterGalleryState(
    "matching-wizard-classify", [](ShellServices& s, QWidget* p) { return GalleryWizard(s, p, 0); });
const bool galleryAmount = RegisterGalleryState(
    "matching-wizard-amount", [](ShellServices& s, QWidget* p) { return GalleryWizard(s, p, 1); });
const bool galleryFinish = RegisterGalleryState(
    "matching-wizard-finish", [](ShellServices& s, QWidget* p) { return GalleryWizard(s, p, 2); });

}  // namespace

}  // namespace velmora
