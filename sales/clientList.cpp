/*
 * Shows a parsed contact file as a table and sends its importable lines to the service.
 * ReadCsvFile parses into a local object, Show hands it to the grid's model, and Check tests the
 * codes against the store before the rows and the summary are refreshed. The model holds only a
 * pointer to the dialog's import_, so each replacement of that data has to pass through SetImport.
 * Validate runs Check again, and Request builds its data from the same import_ that Validate
 * examined.
 */
#include "sales/clientList.h"
#include "shell/qtText.h"

#include <QBrush>
#include <QColor>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "protocol/store.h"
#include "sales/contactRules.h"
#include "shell/baseForm.h"

namespace velmora {

namespace {

inline constexpr MessagePair msgNothingToImport{"No line of this file can be imported.",
                                                "Aucune ligne de ce fichier ne peut être importée."};
inline constexpr MessagePair msgLinesCaption{"Line", "Ligne"};
inline constexpr MessagePair msgStatusCaption{"Import", "Import"};
inline constexpr MessagePair msgGridName{"Contacts of the file", "Contacts du fichier"};
// The designer's form name was its caption; a user and a screen reader get
// what the window is for.
constexpr MessagePair msgImportTitle{"Import contacts", "Importer des contacts"};

}  // namespace

// The reset makes the attached view drop its indexes and count the rows again. The model does not
// own the import: the caller keeps it alive, or passes nullptr for an empty table.
void ContactImportModel::SetImport(const ContactImport* import) {
  beginResetModel();
  import_ = import;
  endResetModel();
}

// Repaints the cells when the lines' marks may have changed but not their number; a new set of
// lines needs SetImport. With no rows there is no last cell to name, so nothing is emitted.
void ContactImportModel::Refresh() {
  if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

// The table is flat: a valid parent is a cell, and cells have no children.
int ContactImportModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() || import_ == nullptr ? 0 : static_cast<int>(import_->lines.size());
}

int ContactImportModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 5; }

QVariant ContactImportModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || import_ == nullptr || index.row() >= rowCount()) return {};
  const ContactImportLine& line = import_->lines[static_cast<size_t>(index.row())];
  // Only the status column is coloured. A bad code is tested first, so its red wins over the brown
  // of a skipped line; an imported line keeps the view's default colour.
  if (role == Qt::ForegroundRole && index.column() == 4) {
    if (line.badCode) return QBrush(QColor(0xc0, 0, 0));
    if (line.skip != ImportSkip::None) return QBrush(QColor(0x80, 0x60, 0x00));
    return {};
  }
  // A long reason, cut in its column, reads whole in the tooltip.
  if (role == Qt::ToolTipRole && index.column() == 4) return Q(ImportLineStatus(line)[LanguageIndex()]);
  if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return {};
  switch (index.column()) {
    case 0: return line.line;
    case 1: return Q(line.legalName);
    case 2: return Q(line.code);
    case 3:
      // A heading or a line cut short has no type to speak of.
      if (line.skip == ImportSkip::Header || line.skip == ImportSkip::TooFewFields) return QString();
      return Q(ContactTypeName(line.supplier));
    default: return Q(ImportLineStatus(line)[LanguageIndex()]);
  }
}

QVariant ContactImportModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
  switch (section) {
    case 0: return Q(Tr(msgLinesCaption));
    case 1: return Q(Tr(msgLegalName));
    case 2: return QStringLiteral("Code");
    case 3: return QStringLiteral("Type");
    default: return Q(Tr(msgStatusCaption));
  }
}

TfrmClientList::TfrmClientList(ShellServices* shell, QWidget* parent) : TfrmEditForm(shell, parent) {
  setObjectName(QStringLiteral("frmClientList"));
  setWindowTitle(Q(Tr(msgImportTitle)));
  setModal(true);
  resize(900, 520);
  auto* outer = new QVBoxLayout(this);
  lblSummary = new QLabel(this);
  lblSummary->setObjectName(QStringLiteral("lblSummary"));
  lblSummary->setWordWrap(true);
  outer->addWidget(lblSummary);
  StringGrid1 = new QTableView(this);
  StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
  // The view does not take ownership of the model, which is a member of the dialog.
  StringGrid1->setModel(&model_);
  StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  StringGrid1->verticalHeader()->hide();
  StringGrid1->verticalHeader()->setDefaultSectionSize(22);
  StringGrid1->setAccessibleName(Q(Tr(msgGridName)));
  outer->addWidget(StringGrid1, 1);
  outer->addWidget(messageLabel());
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  OKBtn = new QPushButton(QStringLiteral("Import..."), this);
  OKBtn->setObjectName(QStringLiteral("OKBtn"));
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  outer->addLayout(buttons);
  SetButtons(OKBtn, CancelBtn);
  model_.SetImport(&import_);
  // Only four of the five columns get a width; the status, the longest text, stretches over what
  // is left.
  const int widths[] = {50, 253, 124, 150};
  for (int c = 0; c < 4; ++c) StringGrid1->setColumnWidth(c, widths[c]);
  StringGrid1->horizontalHeader()->setStretchLastSection(true);
}

// Parsing goes into a local object, so a file that cannot be read leaves import_ and the grid
// untouched.
bool TfrmClientList::ReadCsvFile(const QString& path, std::string& error) {
  ContactImport import;
  if (!ReadContactFile(path.toStdString(), import, error)) return false;
  Show(std::move(import), path);
  return true;
}

// The model is detached before import_ is overwritten, so the view never reads lines that are
// being replaced. Attaching it again triggers the reset that counts the new rows.
void TfrmClientList::Show(ContactImport import, const QString& path) {
  model_.SetImport(nullptr);
  import_ = std::move(import);
  model_.SetImport(&import_);
  setAccessibleDescription(QFileInfo(path).fileName());
  Check();
}

// The codes are checked first because both the cells and the summary read badCode. Without a shell
// there is no store to check against, and the refusal stays empty.
void TfrmClientList::Check() {
  codesRefusal_ = shell() != nullptr ? ValidateCodes(shell()->store(), import_) : std::string();
  model_.Refresh();
  lblSummary->setText(Summary());
  lblSummary->setAccessibleName(lblSummary->text());
}

// Lines with a bad code are taken out of the imported count and reported apart. With 10 lines,
// ImportedCount 7 and 2 bad codes, it reads 5 to import, 3 skipped, 2 not valid. The counts are
// unsigned, so the subtraction relies on each bad line being among the imported ones. Empty lines
// are counted separately from import_.lines.
QString TfrmClientList::Summary() const {
  size_t bad = 0;
  for (const ContactImportLine& l : import_.lines) bad += l.badCode ? 1 : 0;
  const size_t imported = import_.ImportedCount();
  const size_t skipped = import_.lines.size() - imported;
  // A tab would be invisible in the sentence, so it is named.
  const QString separator = import_.separator == '\t' ? QStringLiteral("tab") : QString(QLatin1Char(import_.separator));
  if (LanguageIndex() == kLanguageEnglish)
    return QStringLiteral("%1 line(s) to import, %2 skipped, %3 with a code not valid, %4 empty (%5, separator %6).")
        .arg(imported - bad).arg(skipped).arg(bad).arg(import_.emptyLines)
        .arg(Q(import_.encoding), separator);
  return QString::fromUtf8("%1 ligne(s) à importer, %2 ignorée(s), %3 avec un code non valide, %4 vide(s) "
                           "(%5, séparateur %6).")
      .arg(imported - bad).arg(skipped).arg(bad).arg(import_.emptyLines)
      .arg(Q(import_.encoding), separator);
}

// Checks again rather than relying on the result from when the file was shown, since the store may
// have changed meanwhile. With nothing to import the other tests are skipped; otherwise each one
// adds its own refusal.
void TfrmClientList::Validate(FormCheck& check) {
  Check();
  if (import_.ImportedCount() == 0) {
    check.Add(msgNothingToImport);
    return;
  }
  // The refusal names the bad codes as they stand; it has one language.
  if (!codesRefusal_.empty()) check.Add(MessagePair{"", ""}, StringGrid1, codesRefusal_);
  const RequestData data = ContactImportData(import_);
  if (!data.Sendable()) check.Add(msgContactUnsendable, StringGrid1, data.Problem());
  // The wire's Windows-1252 takes at most as many bytes as the UTF-8 here.
  if (data.str().size() > kMaxImportDataBytes) check.Add(msgImportTooLarge, StringGrid1);
}

// Uses the same ContactImportData call as Validate, so the size and content tested there are those
// of the data sent.
TfrmEditForm::FormRequest TfrmClientList::Request() { return {25, ContactImportData(import_).str()}; }

}  // namespace velmora
