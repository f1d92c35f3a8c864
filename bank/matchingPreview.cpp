/*
 * Shows the matching around one document or one bank line as three lists stacked in a modal
 * dialog. Either ShowFor method gets ready-made text rows from the bank rules and hands them to
 * Fill, which replaces the contents of all three lists, so one dialog can serve several lines in
 * turn. Neither method opens the window; that is left to the caller. The store is held by
 * reference and must outlive the dialog.
 */
#include "bank/matchingPreview.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "bank/bankflowRules.h"
#include "shell/langDesc.h"
#include "shell/qtText.h"

namespace velmora {

namespace {

constexpr MessagePair kCaption{"Visualisation du pointage", "Visualisation du pointage"};
constexpr MessagePair kDocTitle{"Document", "Document"};
constexpr MessagePair kBankTitle{"Ligne bancaire", "Ligne bancaire"};
constexpr MessagePair kJournalTitle{"Journal", "Journal"};
constexpr MessagePair kClose{"Close", "Fermer"};

// The header labels also set the column count, which FillList relies on when it sizes the columns.
// The parent owns the list.
QTreeWidget* NewList(QWidget* parent, const char* name, const QStringList& headers) {
  auto* list = new QTreeWidget(parent);
  list->setObjectName(QString::fromLatin1(name));
  list->setRootIsDecorated(false);
  list->setHeaderLabels(headers);
  list->setUniformRowHeights(true);
  list->header()->setStretchLastSection(true);
  return list;
}

// `right` holds the zero-based columns to align right: {1, 2} puts a bank line's debit and credit
// flush right and leaves date and label alone.
void FillList(QTreeWidget* list, const std::vector<std::vector<std::string>>& rows, const std::vector<int>& right) {
  list->clear();
  for (const std::vector<std::string>& row : rows) {
    auto* item = new QTreeWidgetItem(list);
    for (size_t c = 0; c < row.size(); ++c) {
      item->setText(static_cast<int>(c), Q(row[c]));
      for (int r : right)
        if (r == static_cast<int>(c)) item->setTextAlignment(r, Qt::AlignRight | Qt::AlignVCenter);
    }
  }
  // Done after the rows are in, since the widths are measured from the contents.
  for (int c = 0; c < list->columnCount(); ++c) list->resizeColumnToContents(c);
  if (list->topLevelItemCount() > 0) list->setCurrentItem(list->topLevelItem(0));
}

}  // namespace

TfrmMatcingPreview::TfrmMatcingPreview(const Store& store, QWidget* parent) : QDialog(parent), store_(store) {
  setObjectName(QStringLiteral("frmMatcingPreview"));
  setModal(true);
  resize(820, 560);
  lwDoc = NewList(this, "lwDoc", {QStringLiteral("Number"), QStringLiteral("Name"), QStringLiteral("Envelop N"),
                                  QStringLiteral("Amount")});
  lwBankflow = NewList(this, "lwBankflow",
                       {QStringLiteral("Date"), QStringLiteral("Debit"), QStringLiteral("Credit"), QStringLiteral("Label")});
  lwJournal = NewList(this, "lwJournal",
                      {QStringLiteral("Date"), QStringLiteral("Document N"), QStringLiteral("Debit"),
                       QStringLiteral("Credit"), QStringLiteral("Label"), QStringLiteral("Accounting Code")});
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  // A Close button has the reject role, so this one signal covers it.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  for (QTreeWidget* list : {lwDoc, lwBankflow, lwJournal}) {
    auto* title = new QLabel(this);
    // ApplyLanguage finds the title by this derived name, such as "lwDocTitle"; both places must
    // build it alike.
    title->setObjectName(list->objectName() + QStringLiteral("Title"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    title->setBuddy(list);
    layout->addWidget(title);
    // The stretches add up to 4, so the journal takes about half of the height and the other two
    // lists a quarter each.
    layout->addWidget(list, list == lwJournal ? 2 : 1);
  }
  layout->addWidget(buttons);
  ApplyLanguage(LanguageIndex());
}

void TfrmMatcingPreview::ApplyLanguage(int languageIndex) {
  setWindowTitle(Q(kCaption[languageIndex]));
  // Titles and lists are paired by index, so both arrays must keep the same order.
  const MessagePair* titles[] = {&kDocTitle, &kBankTitle, &kJournalTitle};
  QTreeWidget* lists[] = {lwDoc, lwBankflow, lwJournal};
  for (int i = 0; i < 3; ++i) {
    const QString text = Q((*titles[i])[languageIndex]);
    if (auto* title = findChild<QLabel*>(lists[i]->objectName() + QStringLiteral("Title"))) title->setText(text);
    lists[i]->setAccessibleName(text);
  }
  if (auto* buttons = findChild<QDialogButtonBox*>()) {
    QPushButton* close = buttons->button(QDialogButtonBox::Close);
    close->setText(Q(kClose[languageIndex]));
    close->setAccessibleName(close->text());
  }
}

void TfrmMatcingPreview::Fill(const MatchingPreviewRows& rows) {
  // The column numbers follow the header order given in the constructor: 3 is the amount here.
  // Moving a header means changing them too.
  FillList(lwDoc, rows.documents, {3});
  FillList(lwBankflow, rows.bankLines, {1, 2});
  FillList(lwJournal, rows.journal, {2, 3});
  ApplyLanguage(LanguageIndex());
}

void TfrmMatcingPreview::ShowForDocument(int scandocId) { Fill(MatchingPreviewForDocument(store_, scandocId)); }

void TfrmMatcingPreview::ShowForBankLine(int bankflowId) { Fill(MatchingPreviewForBankLine(store_, bankflowId)); }

}  // namespace velmora
