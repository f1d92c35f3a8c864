/*
 * Edits a proposal on working copies of its lines, on top of the line editor, grid and contact
 * fields that ProposalLinesForm supplies. LoadProposal must run first: it sets the proposal id
 * that btnRunClick sends and fills lines_. Choosing a node in the tree loads that line into the
 * editor, and the add, update and delete handlers change lines_ and then refresh the views.
 * Submitting sends all the lines again as command 59, not just the changed ones.
 */
#include "sales/editProposal.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QHBoxLayout>

#include "protocol/requestData.h"
#include "shell/baseForm.h"
#include "shell/qtText.h"

namespace velmora {

namespace {

// Each tree item holds its line's position from 0 under this role; the root holds -1.
constexpr int kLineRole = Qt::UserRole + 1;

constexpr MessagePair capRoot{"Products & Services", "Produits & Services"};
constexpr MessagePair capDelete{"Supprimer", "Supprimer"};
constexpr MessagePair hintDelete{" Supprimer produits & services", " Supprimer produits & services"};
constexpr MessagePair capUpdate{"Mise à jour", "Mise à jour"};
constexpr MessagePair hintUpdate{" Mise à jour produits & services", " Mise à jour produits & services"};

// The hints begin with a blank, trimmed here for both the tooltip and the accessible description.
void Caption(QPushButton* b, const MessagePair& caption, const MessagePair& hint, int language) {
  b->setText(Q(caption[language]));
  b->setToolTip(Q(hint[language]).trimmed());
  b->setAccessibleName(Q(caption[language]));
  b->setAccessibleDescription(Q(hint[language]).trimmed());
}

}  // namespace

TfrmEditProposal::TfrmEditProposal(ShellServices& shell, QWidget* parent) : ProposalLinesForm(shell, true, parent) {
  setObjectName(QStringLiteral("frmEditProposal"));
  TreeView1 = new QTreeWidget(this);
  TreeView1->setObjectName(QStringLiteral("TreeView1"));
  TreeView1->setHeaderHidden(true);
  TreeView1->setMinimumHeight(120);
  // Placed above what the base form already put in the column; the two buttons below go in after
  // the first item of its button row.
  leftColumn_->insertWidget(0, TreeView1, 1);
  btnUpdate = new QPushButton(this);
  btnUpdate->setObjectName(QStringLiteral("btnUpdate"));
  btnDeleteJob = new QPushButton(this);
  btnDeleteJob->setObjectName(QStringLiteral("btnDeleteJob"));
  jobButtons_->insertWidget(1, btnUpdate);
  jobButtons_->insertWidget(2, btnDeleteJob);
  connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) { TreeView1Change(item); });
  connect(btnAddJob, &QPushButton::clicked, this, &TfrmEditProposal::btnAddJobClick);
  connect(btnUpdate, &QPushButton::clicked, this, &TfrmEditProposal::btnUpdateClick);
  connect(btnDeleteJob, &QPushButton::clicked, this, &TfrmEditProposal::btnDeleteJobClick);
  connect(btnRun, &QPushButton::clicked, this, &TfrmEditProposal::btnRunClick);
  EnableLineButtons(false);
  // Called here, once the tree and buttons exist, because a virtual call made in the base
  // constructor could not reach this override.
  ApplyLanguage(LanguageIndex());
}

void TfrmEditProposal::ApplyLanguage(int languageIndex) {
  ProposalLinesForm::ApplyLanguage(languageIndex);
  Caption(btnDeleteJob, capDelete, hintDelete, languageIndex);
  Caption(btnUpdate, capUpdate, hintUpdate, languageIndex);
  TreeView1->setAccessibleName(Q(capRoot[languageIndex]));
  setAccessibleName(QString::fromUtf8(languageIndex == 0 ? "Modify the proposal" : "Modifier le devis"));
  // The tree has no root until FillTree has run. Its text is the French one in either language, as
  // in FillTree.
  if (QTreeWidgetItem* root = TreeView1->topLevelItem(0)) root->setText(0, Q(capRoot[kLanguageFrench]));
}

void TfrmEditProposal::EnableLineButtons(bool onLine) {
  btnDeleteJob->setEnabled(onLine);
  btnUpdate->setEnabled(onLine);
}

// FillTree keeps the tree silent, so TreeView1Change does not run and the line editor has to be
// cleared explicitly at the end. When the contact cannot be selected, the combo is left without a
// choice and its placeholder says why.
void TfrmEditProposal::LoadProposal(const TProposal& proposal) {
  EnableLineButtons(false);
  proposalId_ = proposal.id;
  lines_ = CopyLines(proposal.jobs);
  FillTree(-1);
  FillLinesGrid();
  if (!SelectClient(proposal.client_id)) {
    cbClients->setCurrentIndex(-1);
    cbClients->setPlaceholderText(Q(Tr(msgClientNotFound)));
  }
  edtResponsible->setText(Q(proposal.responsible));
  ClearLineEditor(false);
}

void TfrmEditProposal::FillTree(int selectLine) {
  // Clearing and selecting would otherwise call TreeView1Change, which overwrites the line editor.
  // With signals held back, what was typed stays in the editor after a line is added. The blocker
  // restores the earlier state when the function returns.
  const QSignalBlocker quiet(TreeView1);
  TreeView1->clear();
  auto* root = new QTreeWidgetItem(TreeView1, {Q(capRoot[kLanguageFrench])});
  root->setData(0, kLineRole, -1);
  root->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
  // The root stays selected unless a node matches, which covers -1 as well as a position past the
  // end.
  QTreeWidgetItem* selected = root;
  for (size_t i = 0; i < lines_.size(); ++i) {
    auto* node = new QTreeWidgetItem(root, {Q(LineNodeText(static_cast<int>(i) + 1, *lines_[i]))});
    node->setData(0, kLineRole, static_cast<int>(i));
    node->setIcon(0, style()->standardIcon(QStyle::SP_FileIcon));
    if (static_cast<int>(i) == selectLine) selected = node;
  }
  TreeView1->expandAll();
  TreeView1->setCurrentItem(selected);
  // Needed here because the silenced handler cannot set the buttons.
  EnableLineButtons(selected != root);
}

// A position outside lines_ counts as no selection, so a result other than -1 is a valid index.
int TfrmEditProposal::SelectedLine() const {
  const QTreeWidgetItem* item = TreeView1->currentItem();
  if (item == nullptr) return -1;
  const int line = item->data(0, kLineRole).toInt();
  return line >= 0 && static_cast<size_t>(line) < lines_.size() ? line : -1;
}

// The item passed by the signal is ignored; the position comes from the tree's current item
// through SelectedLine.
void TfrmEditProposal::TreeView1Change(QTreeWidgetItem*) {
  const int line = SelectedLine();
  EnableLineButtons(line >= 0);
  if (line < 0) {
    ClearLineEditor(false);
    return;
  }
  const TProposalJob& job = *lines_[static_cast<size_t>(line)];
  SetCategory(job.id1);
  SetArticle(job.id2);
  QStringList details;
  // The stored details are split into their parts and shown one to a row.
  for (const std::string& d : SplitDetails(job.details)) details << Q(d);
  memoDetails->setPlainText(details.join(QLatin1Char('\n')));
  edtAmount->setText(Q(RequestAmount(job.amount)));
  edtDiscount->setText(Q(RequestAmount(job.discount_value)));
  spinNumber->setValue(job.num);
  // A type outside 0 to 2 has no entry to show and falls back to the first: a stored 5 is shown as
  // 0.
  cbDiscountType->setCurrentIndex(job.discount_type >= 0 && job.discount_type <= 2 ? job.discount_type : 0);
}

void TfrmEditProposal::btnAddJobClick() {
  if (!CheckLine()) return;
  lines_.push_back(MakeLine(shell_.store(), ReadLine()));
  FillTree(static_cast<int>(lines_.size()) - 1);
  FillLinesGrid();
}

void TfrmEditProposal::btnUpdateClick() {
  const int line = SelectedLine();
  // The selection is tested first, so CheckLine does not run when there is no line to update.
  if (line < 0 || !CheckLine()) return;
  // A new object takes the old one's slot; the position is unchanged, so the tree nodes remain
  // valid.
  lines_[static_cast<size_t>(line)] = MakeLine(shell_.store(), ReadLine());
  FillLinesGrid();
  // The node's amount follows the line, the tree otherwise stays as it is.
  if (QTreeWidgetItem* node = TreeView1->currentItem())
    node->setText(0, Q(LineNodeText(line + 1, *lines_[static_cast<size_t>(line)])));
}

// The lines after the removed one shift down, so the tree is built again with fresh positions. It
// is silent while that happens, hence the explicit clearing of the editor.
void TfrmEditProposal::btnDeleteJobClick() {
  const int line = SelectedLine();
  if (line < 0) return;
  lines_.erase(lines_.begin() + line);
  FillTree(-1);
  FillLinesGrid();
  ClearLineEditor(false);
  EnableLineButtons(false);
}

// The contact is checked before the lines, and the first failure ends the attempt.
void TfrmEditProposal::btnRunClick() {
  if (SelectedClientId() == 0) {
    ShowMessage(msgClientMustBeChosen);
    cbClients->setFocus(Qt::OtherFocusReason);
    return;
  }
  if (lines_.empty()) {
    ShowMessage(msgJobListIsEmpty);
    return;
  }
  // Read once, so the request and the signal name the same contact.
  const int clientId = SelectedClientId();
  if (Send(59, BuildProposalUpdateXml(proposalId_, clientId, edtResponsible->text().toStdString(), lines_)))
    emit submitted(clientId);
}

}  // namespace velmora
