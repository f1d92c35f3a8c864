/*
 * Lets the user pick one proposal from a list and keeps its id in proposalId_. Fill makes the rows
 * and stores each id in its row; the signal for the current row copies that id to proposalId_ and
 * switches OK. Fill has to run before the dialog is shown, and proposalId() is read afterwards.
 */
#include "sales/chooseProposal.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "shell/langDesc.h"
#include "shell/qtText.h"
#include "shell/utils.h"

namespace velmora {

TChooseProposalDialog::TChooseProposalDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ChooseProposalDialog"));
  setWindowTitle(QStringLiteral("Associer à un devis"));
  auto* layout = new QVBoxLayout(this);
  ListView1 = new QTreeWidget(this);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  ListView1->setRootIsDecorated(false);
  ListView1->setColumnCount(3);
  ListView1->setHeaderLabels({QStringLiteral("Date"), QStringLiteral("Number"), QStringLiteral("Client")});
  ListView1->setColumnWidth(0, 80);
  ListView1->setColumnWidth(1, 80);
  ListView1->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
  layout->addWidget(ListView1);
  auto* buttons = new QDialogButtonBox(this);
  OKBtn = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  OKBtn->setObjectName(QStringLiteral("OKBtn"));
  CancelBtn = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  // Follows the current row. No row, as after a clear, gives 0 and disables OK.
  connect(ListView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    proposalId_ = item ? item->data(0, Qt::UserRole).toInt() : 0;
    OKBtn->setEnabled(proposalId_ > 0);
  });
  // Activating a row, by Enter for instance, equals OK and needs the same condition.
  connect(ListView1, &QTreeWidget::itemActivated, this, [this] {
    if (proposalId_ > 0) accept();
  });
  resize(420, 320);
  ApplyLanguage(LanguageIndex());
}

void TChooseProposalDialog::ApplyLanguage(int languageIndex) {
  ListView1->setAccessibleName(windowTitle());
  OKBtn->setAccessibleName(OKBtn->text());
  CancelBtn->setAccessibleName(CancelBtn->text());
  (void)languageIndex;
}

void TChooseProposalDialog::Fill(const Store& store) {
  // With no current row, clearing sends no change signal, so the id and OK are reset by hand.
  ListView1->clear();
  proposalId_ = 0;
  OKBtn->setEnabled(false);
  for (const auto& p : store.proposalList) {
    if (p->status != 1 && p->status != 2) continue;
    // A proposal whose client is not found is still listed, with an empty name.
    const TClient* client = store.FindClient(p->client_id);
    auto* item = new QTreeWidgetItem(ListView1, {Q(FormatIsoDate(p->date)), Q(p->number),
                                                 client ? Q(client->legalName) : QString()});
    item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    // The handler in the constructor reads the id from this same column and role.
    item->setData(0, Qt::UserRole, p->id);
  }
}

}  // namespace velmora
