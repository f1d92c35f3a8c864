/*
 * Shows the lines read from a bank statement in a modal dialog where the user checks the ones to
 * import. RunBankFlowImport asks for the file, ReadWorkbook reads it, and Show hands the result to
 * ShowLayout and FillPreview. import_ is the state that counts: the table is drawn from it, check
 * boxes write back to it, and Validate and Request read it rather than the table. For a CSV file
 * the raw bytes are kept as well, so that LayoutChanged can read them again with other settings.
 */
#include "bank/bankFlowImport.h"

#include <QBrush>
#include <QColor>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

#include "protocol/store.h"
#include "platform/workbook.h"
#include "shell/baseForm.h"
#include "shell/galleryStates.h"
#include "shell/langDesc.h"
#include "shell/qtText.h"
#include "shell/screenHost.h"
#include "shell/utils.h"

namespace velmora {

namespace {

inline constexpr MessagePair msgImportTitle{"Bank data import", "Importation de données bancaires"};
inline constexpr MessagePair msgRun{"Import data", "Importer données"};
inline constexpr MessagePair msgChooseStatement{"Bank statement", "Relevé bancaire"};
// Two semicolons separate the entries, as QFileDialog expects, and the first entry is the one
// preselected.
inline constexpr MessagePair msgStatementFilter{
    "Bank statements (*.xlsx *.xls *.csv *.txt *.ofx *.qfx *.qif *.xml);;Excel File (*.xls *.xlsx);;All files (*)",
    "Relevés bancaires (*.xlsx *.xls *.csv *.txt *.ofx *.qfx *.qif *.xml);;Excel File (*.xls *.xlsx);;Tous les "
    "fichiers (*)"};
inline constexpr MessagePair msgCsvReading{"How the CSV file is read", "Lecture du fichier CSV"};
inline constexpr MessagePair msgSeparator{"Separator", "Séparateur"};
inline constexpr MessagePair msgDecimalMark{"Decimal mark", "Marque décimale"};
inline constexpr MessagePair msgDateOrder{"Date order", "Ordre de la date"};
inline constexpr MessagePair msgFirstLine{"First line read", "Première ligne lue"};
inline constexpr MessagePair msgDateColumn{"Date column", "Colonne de la date"};
inline constexpr MessagePair msgLabelColumn{"Label column", "Colonne du libellé"};
inline constexpr MessagePair msgDebitColumn{"Debit (or signed amount) column", "Colonne du débit (ou du montant signé)"};
inline constexpr MessagePair msgCreditColumn{"Credit column", "Colonne du crédit"};
inline constexpr MessagePair msgCommentColumn{"Comment column", "Colonne du commentaire"};
inline constexpr MessagePair msgNoColumn{"(none)", "(aucune)"};
inline constexpr MessagePair msgColumn{"Column ", "Colonne "};
inline constexpr MessagePair msgLineColumn{"Line", "Ligne"};
inline constexpr MessagePair msgImportState{"Import", "Import"};
inline constexpr MessagePair msgLinesName{"Lines of the statement", "Lignes du relevé"};
inline constexpr MessagePair msgNothingChecked{"No line is checked: nothing would be imported.",
                                               "Aucune ligne n'est cochée : rien ne serait importé."};
// The figure is written out in both texts, while Validate tests kMaxImportLines; the two must be
// changed together.
inline constexpr MessagePair msgTooManyChecked{"One import carries at most 2000 lines: uncheck some.",
                                               "Un import compte au plus 2000 lignes : décochez-en."};
inline constexpr MessagePair msgRowsUnsendable{"A line cannot be sent as it is: ", "Une ligne ne peut pas être envoyée telle quelle : "};

// FillPreview uses the other columns by literal number (4 and 5 for the amounts, 7 for the import
// state). Moving a column also means changing the header labels, the widths and the order of its
// texts.
constexpr int kCheckColumn = 0;

QString DateText(DateTime d) {
  int h = 0, m = 0, s = 0, ms = 0;
  DecodeTime(d, h, m, s, ms);
  QString text = Q(ToShortDate(d));
  // Midnight counts as no time of day, so a plain date shows without "00:00:00". Milliseconds
  // alone do not bring the time up either.
  if (h != 0 || m != 0 || s != 0) text += QString::asprintf(" %02d:%02d:%02d", h, m, s);
  return text;
}

// An empty cell for zero leaves visible only the side, debit or credit, that has an amount.
QString AmountText(double x) { return x == 0 ? QString() : Q(FormatAmount(2, x)); }

QComboBox* Combo(QWidget* parent, const MessagePair& name) {
  auto* c = new QComboBox(parent);
  c->setAccessibleName(Q(Tr(name)));
  return c;
}

void SelectData(QComboBox* combo, int value) {
  // findData gives -1 for a value the list does not offer, and the first entry is then shown.
  // LayoutChanged reads the boxes back, so that entry becomes part of the layout at the user's
  // next change.
  const int at = combo->findData(value);
  combo->setCurrentIndex(at >= 0 ? at : 0);
}

}  // namespace

TfrmBankFlowImport::TfrmBankFlowImport(ShellServices* shell, QWidget* parent) : TfrmEditForm(shell, parent) {
  setObjectName(QStringLiteral("frmBankFlowImport"));
  setWindowTitle(Q(Tr(msgImportTitle)));
  setModal(true);
  resize(1120, 600);
  auto* outer = new QVBoxLayout(this);
  lblSummary = new QLabel(this);
  lblSummary->setObjectName(QStringLiteral("lblSummary"));
  lblSummary->setWordWrap(true);
  outer->addWidget(lblSummary);

  gbCsv = new QGroupBox(Q(Tr(msgCsvReading)), this);
  gbCsv->setObjectName(QStringLiteral("gbCsv"));
  auto* csv = new QHBoxLayout(gbCsv);
  auto* left = new QFormLayout;
  auto* right = new QFormLayout;
  csv->addLayout(left);
  csv->addLayout(right);
  cbSeparator = Combo(gbCsv, msgSeparator);
  // The item data holds the character code as an int, which LayoutChanged casts back to char; the
  // visible text is free to differ, as "Tab" does.
  cbSeparator->addItem(QStringLiteral(";"), int(';'));
  cbSeparator->addItem(QStringLiteral(","), int(','));
  cbSeparator->addItem(QStringLiteral("Tab"), int('\t'));
  cbSeparator->addItem(QStringLiteral("|"), int('|'));
  cbDecimal = Combo(gbCsv, msgDecimalMark);
  cbDecimal->addItem(QStringLiteral(","), int(','));
  cbDecimal->addItem(QStringLiteral("."), int('.'));
  cbDateOrder = Combo(gbCsv, msgDateOrder);
  cbDateOrder->addItem(QStringLiteral("jj/mm/aaaa"), int(DateOrder::DayMonthYear));
  cbDateOrder->addItem(QStringLiteral("mm/jj/aaaa"), int(DateOrder::MonthDayYear));
  cbDateOrder->addItem(QStringLiteral("aaaa-mm-jj"), int(DateOrder::YearMonthDay));
  seFirstLine = new QSpinBox(gbCsv);
  // setValue clamps to this range, so a firstDataLine of 0 would show as 1.
  seFirstLine->setRange(1, 1000000);
  seFirstLine->setAccessibleName(Q(Tr(msgFirstLine)));
  cbDateColumn = Combo(gbCsv, msgDateColumn);
  cbLabelColumn = Combo(gbCsv, msgLabelColumn);
  cbDebitColumn = Combo(gbCsv, msgDebitColumn);
  cbCreditColumn = Combo(gbCsv, msgCreditColumn);
  cbCommentColumn = Combo(gbCsv, msgCommentColumn);
  left->addRow(Q(Tr(msgSeparator)), cbSeparator);
  left->addRow(Q(Tr(msgDecimalMark)), cbDecimal);
  left->addRow(Q(Tr(msgDateOrder)), cbDateOrder);
  left->addRow(Q(Tr(msgFirstLine)), seFirstLine);
  right->addRow(Q(Tr(msgDateColumn)), cbDateColumn);
  right->addRow(Q(Tr(msgLabelColumn)), cbLabelColumn);
  right->addRow(Q(Tr(msgDebitColumn)), cbDebitColumn);
  right->addRow(Q(Tr(msgCreditColumn)), cbCreditColumn);
  right->addRow(Q(Tr(msgCommentColumn)), cbCommentColumn);
  outer->addWidget(gbCsv);
  // Hidden until ShowLayout finds a CSV file whose bytes are at hand.
  gbCsv->hide();
  // activated fires when the user picks an entry, not when code fills or sets a box. ShowLayout
  // can therefore refill the boxes without starting a new read.
  for (QComboBox* c : {cbSeparator, cbDecimal, cbDateOrder, cbDateColumn, cbLabelColumn, cbDebitColumn,
                       cbCreditColumn, cbCommentColumn})
    connect(c, &QComboBox::activated, this, [this] { LayoutChanged(); });
  connect(seFirstLine, &QSpinBox::valueChanged, this, [this] { LayoutChanged(); });

  ListView1 = new QTableWidget(0, 8, this);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  ListView1->setAccessibleName(Q(Tr(msgLinesName)));
  ListView1->setHorizontalHeaderLabels({QString(), Q(Tr(msgLineColumn)), QStringLiteral("Date"),
                                        QString::fromUtf8("Libellé"), QStringLiteral("Debit"),
                                        QStringLiteral("Credit"), QStringLiteral("Commentaire"),
                                        Q(Tr(msgImportState))});
  ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListView1->setShowGrid(true);
  // Tab leaves the list for the buttons instead of walking its cells.
  ListView1->setTabKeyNavigation(false);
  // The filter sees key presses before the table does, which lets Space act on the selected rows
  // and not just on the current cell.
  ListView1->installEventFilter(this);
  ListView1->verticalHeader()->hide();
  ListView1->verticalHeader()->setDefaultSectionSize(22);
  const int widths[] = {28, 50, 100, 240, 90, 90, 130};
  // Seven widths for eight columns: the last one stretches over the space that is left.
  for (int c = 0; c < 7; ++c) ListView1->setColumnWidth(c, widths[c]);
  ListView1->horizontalHeader()->setStretchLastSection(true);
  // Also emitted when code puts an item in the table or changes one, hence the filling_ guard in
  // CheckChanged.
  connect(ListView1, &QTableWidget::cellChanged, this, [this](int row, int column) { CheckChanged(row, column); });
  outer->addWidget(ListView1, 1);
  outer->addWidget(messageLabel());

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  tbRun = new QPushButton(Q(Tr(msgRun)), this);
  tbRun->setObjectName(QStringLiteral("tbRun"));
  tbRun->setToolTip(QString::fromUtf8("Importer données"));
  tbRun->setDefault(true);
  tbCancel = new QPushButton(Q(Tr(msgCancel)), this);
  tbCancel->setObjectName(QStringLiteral("tbCancel"));
  tbCancel->setToolTip(QStringLiteral("Annuler"));
  buttons->addWidget(tbRun);
  buttons->addWidget(tbCancel);
  outer->addLayout(buttons);
  SetButtons(tbRun, tbCancel);
}

bool TfrmBankFlowImport::ReadWorkbook(const QString& path, std::string& error) {
  BankImport read;
  StatementError why;
  std::string bytes;
  // Everything is read into locals first, so a file that fails leaves the dialog as it was.
  if (!ReadBankStatementFile(path.toStdString(), read, why, &bytes)) {
    error = why.Text(LanguageIndex());
    return false;
  }
  // Empty bytes are the sign that there is no layout to change: ShowLayout then hides the CSV box
  // and LayoutChanged returns at once.
  if (read.kind != BankFileKind::Csv) bytes.clear();
  Show(std::move(read), QFileInfo(path).fileName(), std::move(bytes));
  return true;
}

void TfrmBankFlowImport::Show(BankImport import, const QString& fileName, std::string csvBytes) {
  // Stored before anything is drawn, since ShowLayout and FillPreview take their data from these
  // members.
  import_ = std::move(import);
  csvBytes_ = std::move(csvBytes);
  fileName_ = fileName;
  setAccessibleDescription(fileName);
  ShowFormMessage({});
  ShowLayout();
  FillPreview();
}

void TfrmBankFlowImport::ShowLayout() {
  const bool csv = import_.kind == BankFileKind::Csv && !csvBytes_.empty();
  gbCsv->setVisible(csv);
  if (!csv) return;
  const CsvLayout& l = import_.csvLayout;
  // Without the blocker, setValue below would call LayoutChanged while the column boxes still hold
  // the entries of the previous file.
  const QSignalBlocker block(seFirstLine);
  SelectData(cbSeparator, int(l.separator));
  SelectData(cbDecimal, int(l.decimalMark));
  SelectData(cbDateOrder, int(l.dateOrder));
  seFirstLine->setValue(l.firstDataLine);
  // The boxes must offer each column the layout uses, even beyond the headings. With no headings
  // and the credit in column index 5 this gives 6 entries; an unused column (-1) adds 0, and there
  // are never fewer than 4.
  const int columns = std::max({static_cast<int>(l.headings.size()), l.dateColumn + 1, l.labelColumn + 1,
                                l.debitColumn + 1, l.creditColumn + 1, l.commentColumn + 1, 4});
  const struct {
    QComboBox* combo;
    int value;
    bool optional;
  } fields[] = {{cbDateColumn, l.dateColumn, false},    {cbLabelColumn, l.labelColumn, false},
                {cbDebitColumn, l.debitColumn, false},  {cbCreditColumn, l.creditColumn, true},
                {cbCommentColumn, l.commentColumn, true}};
  for (const auto& f : fields) {
    f.combo->clear();
    // The data -1 stands for no column, the same value the layout uses, so it goes both ways
    // without translation.
    if (f.optional) f.combo->addItem(Q(Tr(msgNoColumn)), -1);
    for (int c = 0; c < columns; ++c) {
      QString text = Q(Tr(msgColumn)) + QString::number(c + 1);
      // The list can be longer than the headings, and a heading can be empty; such a column shows
      // its number alone. Numbers count from 1 on screen and from 0 in the item data.
      if (c < static_cast<int>(l.headings.size()) && !l.headings[static_cast<size_t>(c)].empty())
        text += QStringLiteral(" : ") + Q(l.headings[static_cast<size_t>(c)]);
      f.combo->addItem(text, c);
    }
    SelectData(f.combo, f.value);
  }
}

void TfrmBankFlowImport::LayoutChanged() {
  if (csvBytes_.empty()) return;
  // Starts from a copy, so that members without a box here, such as the headings, keep their
  // values.
  CsvLayout layout = import_.csvLayout;
  layout.separator = static_cast<char>(cbSeparator->currentData().toInt());
  layout.decimalMark = static_cast<char>(cbDecimal->currentData().toInt());
  layout.dateOrder = static_cast<DateOrder>(cbDateOrder->currentData().toInt());
  layout.firstDataLine = seFirstLine->value();
  layout.dateColumn = cbDateColumn->currentData().toInt();
  layout.labelColumn = cbLabelColumn->currentData().toInt();
  layout.debitColumn = cbDebitColumn->currentData().toInt();
  layout.creditColumn = cbCreditColumn->currentData().toInt();
  layout.commentColumn = cbCommentColumn->currentData().toInt();
  BankImport read;
  StatementError why;
  // Reads into a fresh import and replaces the old one only on success. The new lines take the
  // place of the old, so checks the user had set by hand do not carry over.
  if (ReadBankStatementCsv(csvBytes_, layout, read, why)) {
    import_ = std::move(read);
    ShowFormMessage({});
  } else {
    // Nothing read this way can be sent; the layout stays for the next change.
    import_.lines.clear();
    import_.csvLayout = layout;
    ShowFormMessage(why.Text(LanguageIndex()));
  }
  FillPreview();
}

void TfrmBankFlowImport::FillPreview() {
  // Runs before the rows are built so that they show the marks it leaves in import_. Without a
  // shell there is no store to compare with and the lines appear as read.
  if (shell() != nullptr) MarkForImport(shell()->store(), import_);
  // The setItem calls below emit cellChanged; the flag keeps CheckChanged from taking them for
  // clicks by the user.
  filling_ = true;
  // Going through 0 rows deletes the old items, so no colour or check box of an earlier reading
  // stays behind.
  ListView1->setRowCount(0);
  ListView1->setRowCount(static_cast<int>(import_.lines.size()));
  const QBrush duplicate(QColor(255, 236, 179));
  const QBrush skipped(QColor(0x80, 0x80, 0x80));
  for (int row = 0; row < ListView1->rowCount(); ++row) {
    const BankImportLine& l = import_.lines[static_cast<size_t>(row)];
    // In column order, as the index c below picks them; the first is empty because that column
    // holds the check box.
    const QString texts[] = {QString(),
                             QString::number(l.line.sourceLine),
                             l.line.date1.IsZero() ? QString() : DateText(l.line.date1),
                             Q(l.line.label),
                             AmountText(l.line.debit),
                             AmountText(l.line.credit),
                             Q(l.line.comment),
                             Q(l.Why(LanguageIndex()))};
    for (int c = 0; c < 8; ++c) {
      auto* item = new QTableWidgetItem(texts[c]);
      // Replaces the default flags, which include editing and checking. ToggleSelectedChecks
      // recognises a line that may be checked by the flag added back further down.
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      if (c == 4 || c == 5) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      // This test comes first, so a probable duplicate that cannot be imported is greyed and not
      // highlighted.
      if (!l.importable) {
        item->setForeground(skipped);
        QFont italic = item->font();
        italic.setItalic(true);
        item->setFont(italic);
      } else if (l.line.probableDuplicate) {
        item->setBackground(duplicate);
      }
      // A box is drawn only once a check state is set, so lines that cannot be imported show none.
      if (c == kCheckColumn && l.importable) {
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(l.checked ? Qt::Checked : Qt::Unchecked);
        item->setData(Qt::AccessibleTextRole, Q(l.line.label));
      }
      // The reason can be longer than the column is wide; the tooltip gives it in full.
      if (c == 7 && !texts[c].isEmpty()) item->setToolTip(texts[c]);
      ListView1->setItem(row, c, item);
    }
  }
  filling_ = false;
  // The keyboard starts on a visible line, the one Space would check.
  if (ListView1->rowCount() > 0) ListView1->setCurrentCell(0, kCheckColumn);
  lblSummary->setText(Summary());
  lblSummary->setAccessibleName(lblSummary->text());
}

void TfrmBankFlowImport::CheckChanged(int row, int column) {
  // Rows and lines share their index, and the range test keeps a stale row number from reading
  // past the lines.
  if (filling_ || column != kCheckColumn || row < 0 || row >= static_cast<int>(import_.lines.size())) return;
  BankImportLine& l = import_.lines[static_cast<size_t>(row)];
  if (!l.importable) return;
  // From here on the line counts as the box shows it; the summary is then rebuilt from import_,
  // not from the table.
  l.checked = ListView1->item(row, column)->checkState() == Qt::Checked;
  lblSummary->setText(Summary());
  lblSummary->setAccessibleName(lblSummary->text());
}

bool TfrmBankFlowImport::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ListView1 && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // With a modifier the key goes on to the table, so Ctrl+Space keeps its usual selection role.
    if ((key->key() == Qt::Key_Space || key->key() == Qt::Key_Select) && key->modifiers() == Qt::NoModifier) {
      ToggleSelectedChecks();
      // Consumes the key; passed on, it would let the table toggle the current box a second time
      // and undo the change there.
      return true;
    }
  }
  return TfrmEditForm::eventFilter(watched, event);
}

void TfrmBankFlowImport::ToggleSelectedChecks() {
  std::vector<int> rows;
  for (const QModelIndex& index : ListView1->selectionModel()->selectedRows()) rows.push_back(index.row());
  // With nothing selected, the line under the keyboard cursor is meant.
  if (rows.empty() && ListView1->currentRow() >= 0) rows.push_back(ListView1->currentRow());
  std::vector<QTableWidgetItem*> boxes;
  bool allChecked = true;
  for (int row : rows) {
    QTableWidgetItem* box = ListView1->item(row, kCheckColumn);
    // Lines without a box are passed over, so they do not keep allChecked from being true.
    if (box == nullptr || !(box->flags() & Qt::ItemIsUserCheckable)) continue;
    boxes.push_back(box);
    allChecked = allChecked && box->checkState() == Qt::Checked;
  }
  // A mixed selection becomes checked first: with two of three lines checked, one press checks all
  // three and the next clears them. Each change emits cellChanged, and CheckChanged carries it
  // into import_.
  for (QTableWidgetItem* box : boxes) box->setCheckState(allChecked ? Qt::Unchecked : Qt::Checked);
}

QString TfrmBankFlowImport::Summary() const {
  int duplicates = 0, outside = 0;
  for (const BankImportLine& l : import_.lines) {
    // Counts a duplicate only when it can be imported, the same condition under which FillPreview
    // highlights it.
    duplicates += l.importable && l.line.probableDuplicate ? 1 : 0;
    outside += l.outsidePeriod ? 1 : 0;
  }
  const int lines = static_cast<int>(import_.lines.size());
  const int skipped = import_.SkippedCount();
  QString text =
      LanguageIndex() == kLanguageEnglish
          ? QStringLiteral("%1: %2 line(s), %3 checked for the import, %4 probable duplicate(s), %5 that cannot be "
                           "imported.")
                .arg(fileName_)
                .arg(lines)
                .arg(import_.CheckedCount())
                .arg(duplicates)
                .arg(skipped)
          : QString::fromUtf8("%1 : %2 ligne(s), %3 cochée(s) pour l'import, %4 doublon(s) probable(s), %5 ne "
                              "pouvant pas être importée(s).")
                .arg(fileName_)
                .arg(lines)
                .arg(import_.CheckedCount())
                .arg(duplicates)
                .arg(skipped);
  // Added once, however many lines fall outside the period.
  if (outside > 0) text += QLatin1Char(' ') + Q(Tr(msgCannotUploadBankDataWithDate)) + QLatin1Char('.');
  return text;
}

void TfrmBankFlowImport::Validate(FormCheck& check) {
  const int checked = import_.CheckedCount();
  if (checked == 0) {
    check.Add(msgNothingChecked, ListView1);
    // Leaves early so that the user sees this one message and no complaint about rows that are not
    // there.
    return;
  }
  if (checked > kMaxImportLines) check.Add(msgTooManyChecked, ListView1);
  // Builds the same XML that Request sends, so a row that cannot be sent is reported here, with
  // the builder's own account of the problem.
  const RequestData data = BuildRowsXml(import_);
  if (!data.Sendable()) check.Add(msgRowsUnsendable, ListView1, data.Problem());
}

// Builds the rows afresh from import_ rather than keeping the XML of Validate, so it reflects the
// checks at the time of the call.
TfrmEditForm::FormRequest TfrmBankFlowImport::Request() { return {81, BuildRowsXml(import_).str()}; }

namespace {

// The gallery's picture of the preview: a month's statement as a bank's
// workbook, with a line the subscriber has already, new ones, a row without
// label and one whose debit is a word.
QWidget* GallerySample(ShellServices& shell, QWidget* parent) {
  const Store& store = shell.store();
  // The sample dates are taken from the current fiscal period; without one there is no picture.
  if (store.currentFiscalPeriod == nullptr) return nullptr;
  int year = 0, month = 0, day = 0;
  DecodeDate(store.currentFiscalPeriod->date_start, year, month, day);
  Sheet sheet;
  int r = 2;
  // Writes one statement line and moves on to the next row through the captured r. An empty label,
  // a credit of 0 and an empty note leave their cells unset, as a blank cell in a real workbook
  // would be.
  const auto row = [&sheet, &r](DateTime date, std::string label, Cell debit, double credit, const char* note) {
    sheet.Set(r, 1, Cell::MakeDate(date));
    if (!label.empty()) sheet.Set(r, 2, Cell::MakeText(std::move(label)));
    sheet.Set(r, 3, std::move(debit));
    if (credit != 0) sheet.Set(r, 4, Cell::MakeNumber(credit));
    if (*note) sheet.Set(r, 5, Cell::MakeText(note));
    ++r;
  };
  // Repeats the date, label and amounts of a line already in the store, so that the preview has a
  // duplicate to show; with an empty list the picture goes without it.
  if (!store.bankflowList.empty()) {
    const TBankflow& known = *store.bankflowList.front();
    row(known.date1, known.label, known.debit != 0 ? Cell::MakeNumber(known.debit) : Cell(), known.credit, "");
  }
  row(EncodeDate(year, month, 3), "VIR SEPA BOULANGERIE DU MARCHE", {}, 1840.5, "");
  row(EncodeDate(year, month, 4), "PRLV SEPA URSSAF RHONE-ALPES", Cell::MakeNumber(612.3), 0, "cotisations");
  row(EncodeDate(year, month, 5), "", Cell::MakeNumber(25), 0, "");
  row(EncodeDate(year, month, 6), "CB STATION TOTAL ANNECY", Cell::MakeText("quarante"), 0, "");
  row(EncodeDate(year, month, 8), "REMISE CHQ 4471023", {}, 356, "");
  row(EncodeDate(year, month, 9), "FRAIS COMMISSION INTERVENTION", Cell::MakeNumber(8), 0, "");
  BankImport import;
  import.lines = ReadWorkbook(sheet);
  auto* dialog = new TfrmBankFlowImport(&shell, parent);
  // No CSV bytes are passed, so the box with the reading settings stays hidden.
  dialog->Show(std::move(import), QStringLiteral("releve.xlsx"));
  return dialog;
}

// The registration happens while this constant is initialised, so no other code has to call it;
// the value itself is not read here.
const bool galleryRegistered = RegisterGalleryState("bank-import-preview", GallerySample);

}  // namespace

bool RunBankFlowImport(ShellServices& s, QWidget* parent) {
  const QString path =
      QFileDialog::getOpenFileName(parent, Q(Tr(msgChooseStatement)), QString(), Q(Tr(msgStatementFilter)));
  // An empty path means that the user closed the file dialog, so there is nothing to report.
  if (path.isEmpty()) return false;
  TfrmBankFlowImport dialog(&s, parent);
  std::string error;
  // The file is read before exec, so one that cannot be read gives a message and the preview never
  // opens.
  if (!dialog.ReadWorkbook(path, error)) {
    const std::string text = std::string(Tr(msgWrongBankflowFileFormat)) + "\n" + error;
    // The cast gives null when the window is not a ScreenHost, or when there is none, and the
    // message then goes through ShowError.
    if (auto* host = dynamic_cast<ScreenHost*>(s.window()))
      host->ShowMessage(text);
    else
      s.ShowError(text);
    return false;
  }
  // Blocks until the dialog closes; true means it was accepted, while cancelling gives the same
  // false as a file that was not read.
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace velmora
