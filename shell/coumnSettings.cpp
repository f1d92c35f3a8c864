/*
 * Lets the user tick and reorder columns on a private copy, leaving the caller's columns alone
 * until ApplyTo is called. Prepare loads the copy and fills the list, Move and the OK button write
 * the ticks back into it, and ApplyTo hands the result over. List row i always stands for
 * copy_[i], so each reordering changes the copy first and then rebuilds the list from it.
 */
#include "shell/coumnSettings.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <utility>

namespace velmora {

TfrmColumnSettings::TfrmColumnSettings(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmColumnSettings"));
  setWindowTitle(QStringLiteral("Settings"));
  setModal(true);
  resize(360, 400);

  auto* outer = new QVBoxLayout(this);
  pages_ = new QTabWidget(this);
  auto* page = new QWidget;
  auto* row = new QHBoxLayout(page);
  CheckListBox1 = new QListWidget(page);
  CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
  CheckListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
  row->addWidget(CheckListBox1, 1);
  auto* side = new QVBoxLayout;
  btnMoveUp = new QPushButton(QStringLiteral("Monter"), page);
  btnMoveUp->setObjectName(QStringLiteral("btnMoveUp"));
  btnMoveDown = new QPushButton(QStringLiteral("Descendre"), page);
  btnMoveDown->setObjectName(QStringLiteral("btnMoveDown"));
  side->addWidget(btnMoveUp);
  side->addWidget(btnMoveDown);
  side->addStretch(1);
  row->addLayout(side);
  pages_->addTab(page, QStringLiteral("Colonnes"));
  outer->addWidget(pages_, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  btnApply = new QPushButton(QStringLiteral("OK"), this);
  btnApply->setObjectName(QStringLiteral("btnApply"));
  btnCancel = new QPushButton(QStringLiteral("Annuler"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  // Enter pressed while no button has the focus therefore cancels instead of applying.
  btnCancel->setDefault(true);
  buttons->addWidget(btnApply);
  buttons->addWidget(btnCancel);
  outer->addLayout(buttons);

  connect(CheckListBox1, &QListWidget::currentRowChanged, this, [this](int) { UpdateButtons(); });
  connect(btnMoveUp, &QPushButton::clicked, this, [this] { Move(-1); });
  connect(btnMoveDown, &QPushButton::clicked, this, [this] { Move(+1); });
  connect(btnApply, &QPushButton::clicked, this, [this] {
    // Ticks live only in the list items until now; they must reach copy_ before accept() reports
    // success and the caller reads it.
    TakeChecks();
    accept();
  });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmColumnSettings::Prepare(const std::vector<TVESKColumn>& columns) {
  copy_ = columns;
  Fill(-1);
  btnMoveUp->setEnabled(false);
  btnMoveDown->setEnabled(false);
}

// Copies whole columns by position, not by id, so a moved column lands in its new place. The
// target should be the same set that was given to Prepare; if the sizes differ, the surplus is
// left untouched.
void TfrmColumnSettings::ApplyTo(std::vector<TVESKColumn>& columns) const {
  for (size_t i = 0; i < copy_.size() && i < columns.size(); ++i) columns[i] = copy_[i];
}

void TfrmColumnSettings::TakeChecks() {
  for (int i = 0; i < CheckListBox1->count() && i < static_cast<int>(copy_.size()); ++i)
    copy_[static_cast<size_t>(i)].visible = CheckListBox1->item(i)->checkState() == Qt::Checked;
}

void TfrmColumnSettings::Fill(int selected) {
  // Clearing and selecting would otherwise emit currentRowChanged and run UpdateButtons on a
  // half-built list. With the signals blocked, callers must set the buttons themselves, as Prepare
  // and Move do.
  const QSignalBlocker block(CheckListBox1);
  CheckListBox1->clear();
  for (const auto& c : copy_) {
    // "&&" in a caption is an escaped ampersand; the list shows it plainly.
    auto* item = new QListWidgetItem(QString::fromStdString(c.caption).replace(QStringLiteral("&&"), QStringLiteral("&")));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(c.visible ? Qt::Checked : Qt::Unchecked);
    CheckListBox1->addItem(item);
  }
  if (selected >= 0) CheckListBox1->setCurrentRow(selected);
}

void TfrmColumnSettings::UpdateButtons() {
  const int row = CheckListBox1->currentRow();
  const int n = CheckListBox1->count();
  btnMoveUp->setEnabled(row > 0);
  btnMoveDown->setEnabled(row >= 0 && row < n - 1);
}

void TfrmColumnSettings::Move(int delta) {
  const int row = CheckListBox1->currentRow();
  const int target = row + delta;
  // No current row gives -1, which is refused here, as is a step past either end.
  if (row < 0 || target < 0 || target >= static_cast<int>(copy_.size())) return;
  // Fill rebuilds the ticks from copy_, so they are saved first, while rows and copy still match.
  // Moving row 1 of A, B, C up gives B, A, C with row 0 selected, so repeated clicks keep moving
  // B.
  TakeChecks();
  std::swap(copy_[static_cast<size_t>(row)], copy_[static_cast<size_t>(target)]);
  Fill(target);
  UpdateButtons();
}

}  // namespace velmora
