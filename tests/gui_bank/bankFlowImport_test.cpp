#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QProgressBar>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <fstream>
#include <memory>

#include "bank/bankFlowImport.h"
#include "protocol/store.h"
#include "shell/main.h"
#include "shell/warnings.h"
#include "tests/support/shellFixture.h"
#include "tests/support/storeBuilder.h"

namespace velmora {
namespace {

class BankImportDialog : public testing::ShellTest {
 protected:
  // Signs the subscriber in with the statement's first line already in the
  // store and shows the statement's preview.
  std::unique_ptr<TfrmBankFlowImport> SubscriberOpensStatement(TfrmMain& w);
};

// A manager's statement over the subscriber's period (October 2012 to
// September 2013): a line the store holds, a new one, one dated after the
// period.
constexpr const char* kStatement =
    "Date;Libell\xC3\xA9;D\xC3\xA9" "bit;Cr\xC3\xA9" "dit\r\n"
    "05/11/2012;PRLV SEPA EDF;85,20;\r\n"
    "06/11/2012;VIR CLIENT DUPONT & FILS;;1 250,50\r\n"
    "02/10/2013;CB STATION;40,00;\r\n";

std::unique_ptr<TfrmBankFlowImport> BankImportDialog::SubscriberOpensStatement(TfrmMain& w) {
  SignInSubscriber(0);
  testing::StoreBuilder(w.store()).Add(&Store::bankflowList, [](TBankflow& b) {
    b.date1 = EncodeDate(2012, 11, 5);
    b.label = "PRLV SEPA EDF";
    b.debit = 85.2;
  });
  const std::string file = (root_ / "releve.csv").string();
  std::ofstream(file, std::ios::binary) << kStatement;
  auto dialog = std::make_unique<TfrmBankFlowImport>(&w, &w);
  std::string error;
  EXPECT_TRUE(dialog->ReadWorkbook(QString::fromStdString(file), error)) << error;
  dialog->show();
  return dialog;
}

TEST_F(BankImportDialog, SendsOnlyTheCheckedLinesAndClosesOnceTheServiceTookThem) {
  TfrmMain& w = Start();
  auto opened = SubscriberOpensStatement(w);
  TfrmBankFlowImport& dialog = *opened;
  QTableWidget* list = dialog.ListView1;
  ASSERT_EQ(list->rowCount(), 3);
  EXPECT_TRUE(dialog.gbCsv->isVisible());
  // The duplicate is unchecked but may be checked; the line after the
  // period cannot be.
  EXPECT_EQ(list->item(0, 0)->checkState(), Qt::Unchecked);
  EXPECT_TRUE(list->item(0, 0)->flags() & Qt::ItemIsUserCheckable);
  EXPECT_EQ(list->item(0, 7)->text(), QString::fromUtf8("Probablement déjà importée"));
  EXPECT_EQ(list->item(1, 0)->checkState(), Qt::Checked);
  EXPECT_FALSE(list->item(2, 0)->flags() & Qt::ItemIsUserCheckable);
  EXPECT_EQ(list->item(2, 7)->text(), QString::fromUtf8("Hors de l'exercice fiscal"));
  EXPECT_TRUE(dialog.lblSummary->text().contains(QString::fromUtf8("1 cochée(s)")));

  // Read month first, the dates fall elsewhere: only the third line is in
  // the period then; read as the bank wrote them, they come back.
  const auto choose = [](QComboBox* combo, int value) {
    combo->setCurrentIndex(combo->findData(value));
    emit combo->activated(combo->currentIndex());
  };
  choose(dialog.cbDateOrder, int(DateOrder::MonthDayYear));
  ASSERT_EQ(list->rowCount(), 3);
  EXPECT_EQ(list->item(0, 7)->text(), QString::fromUtf8("Hors de l'exercice fiscal"));
  EXPECT_EQ(list->item(2, 0)->checkState(), Qt::Checked);
  // A separator the file does not use reads nothing and says why.
  choose(dialog.cbSeparator, int(','));
  EXPECT_EQ(list->rowCount(), 0);
  EXPECT_FALSE(dialog.messageLabel()->text().isEmpty());
  choose(dialog.cbSeparator, int(';'));
  choose(dialog.cbDateOrder, int(DateOrder::DayMonthYear));
  ASSERT_EQ(list->rowCount(), 3);
  EXPECT_EQ(list->item(1, 0)->checkState(), Qt::Checked);
  EXPECT_EQ(list->item(2, 0)->checkState(), Qt::Unchecked);

  dialog.tbRun->click();
  ASSERT_FALSE(link_.sent.empty());
  EXPECT_EQ(link_.sent.back().command, 81);
  EXPECT_NE(link_.sent.back().data.find("<rows><row><date>2012-11-06</date><label>VIR CLIENT DUPONT &amp; FILS"
                                        "</label><debit>0</debit><credit>1250.5</credit><comment></comment></row>"
                                        "</rows>"),
            std::string::npos)
      << link_.sent.back().data;
  // A refusal keeps the dialog and its lines.
  Answer(testing::Failure(4, "Import refus\xE9"));
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(list->rowCount(), 3);

  dialog.tbRun->click();
  Answer(testing::Success("<Bankflow><row><id>9</id><date1>2012-11-06</date1><debit>0</debit><credit>1250.5"
                          "</credit><label>VIR CLIENT DUPONT &amp; FILS</label></row></Bankflow>"));
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  ASSERT_EQ(w.store().bankflowList.size(), 1u);
  EXPECT_EQ(w.store().bankflowList[0]->label, "VIR CLIENT DUPONT & FILS");
}

// Keyboard only: Tab reaches the list and leaves it for the buttons, Space
// checks the line whatever cell has the focus, Enter imports.
TEST_F(BankImportDialog, KeyboardChecksAndImports) {
  TfrmMain& w = Start();
  auto opened = SubscriberOpensStatement(w);
  TfrmBankFlowImport& dialog = *opened;
  QApplication::setActiveWindow(&dialog);
  QTableWidget* list = dialog.ListView1;
  // The first line is the current one, shown selected.
  EXPECT_EQ(list->currentRow(), 0);
  EXPECT_TRUE(list->item(0, 2)->isSelected());
  list->setFocus();
  list->setCurrentCell(0, 3);
  QTest::keyClick(list, Qt::Key_Space);
  EXPECT_EQ(list->item(0, 0)->checkState(), Qt::Checked);
  EXPECT_TRUE(dialog.lblSummary->text().contains(QString::fromUtf8("2 cochée(s)")));
  QTest::keyClick(list, Qt::Key_Space);
  EXPECT_EQ(list->item(0, 0)->checkState(), Qt::Unchecked);
  // The line after the period stays out.
  list->setCurrentCell(2, 3);
  QTest::keyClick(list, Qt::Key_Space);
  EXPECT_EQ(list->item(2, 0)->checkState(), Qt::Unchecked);

  list->setCurrentCell(1, 0);
  QTest::keyClick(list, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), dialog.tbRun);
  list->setFocus();
  const size_t sent = link_.sent.size();
  QTest::keyClick(list, Qt::Key_Return);
  ASSERT_EQ(link_.sent.size(), sent + 1);
  EXPECT_EQ(link_.sent.back().command, 81);
}

TEST_F(BankImportDialog, NothingCheckedSendsNothing) {
  TfrmMain& w = Start();
  SignInSubscriber(0);
  const std::string file = (root_ / "hors.csv").string();
  std::ofstream(file, std::ios::binary) << "Date;Libell\xC3\xA9;Montant\r\n02/10/2014;CB;-4,00\r\n";
  TfrmBankFlowImport dialog(&w, &w);
  std::string error;
  ASSERT_TRUE(dialog.ReadWorkbook(QString::fromStdString(file), error)) << error;
  dialog.show();
  const size_t sent = link_.sent.size();
  dialog.tbRun->click();
  EXPECT_EQ(link_.sent.size(), sent);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_TRUE(dialog.lblSummary->text().contains(
      QString::fromUtf8("Vous ne pouvez pas importer des lignes bancaires dont la date n'appartient pas")));
  // An unreadable file is refused with the line at fault, the preview kept.
  const std::string broken = (root_ / "casse.csv").string();
  std::ofstream(broken, std::ios::binary) << "Date;Libell\xC3\xA9;Montant\r\n02/10/2012;CB;abc\r\n";
  EXPECT_FALSE(dialog.ReadWorkbook(QString::fromStdString(broken), error));
  EXPECT_NE(error.find("2"), std::string::npos) << error;
  EXPECT_EQ(dialog.ListView1->rowCount(), 1);
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

using BankImportLive = testing::LiveShellTest;

// A manager opens a subscriber in the real window and imports a bank's CSV
// export through the preview; the bank lines come back from the service.
TEST_F(BankImportLive, AManagerImportsACsvStatement) {
  TfrmMain& w = Start();
  SignIn(QStringLiteral("gestionnaire"), QStringLiteral("demo-gestion"));
  int subscriber = 0;
  for (const auto& s : w.store().subscriberList)
    if (s->legalname.starts_with("Menuiserie")) subscriber = s->id;
  ASSERT_GT(subscriber, 0);
  // What the subscribers screen's activate button does.
  w.session().activeSubscriberId = subscriber;
  ASSERT_TRUE(w.SendCommand(105, "<subscriber_id>" + std::to_string(subscriber) + "</subscriber_id>"));
  const bool opened = WaitFor([&] { return w.store().currentFiscalPeriod != nullptr && w.busyPanel()->value() == 0; });
  ASSERT_TRUE(opened) << (w.store().currentFiscalPeriod != nullptr) << " busy " << w.busyPanel()->value() << " "
                      << (warningList.empty() ? "" : warningList.back().text);
  const size_t before = w.store().bankflowList.size();

  int year = 0, month = 0, day = 0;
  DecodeDate(w.store().currentFiscalPeriod->date_start, year, month, day);
  const std::string y = std::to_string(year);
  const std::string file = (root_ / "releve.csv").string();
  std::ofstream(file, std::ios::binary) << "Date;Libell\xC3\xA9;Montant\r\n"
                                        << "10/02/" << y << ";VIR SEPA CLIENT LAVAL;2 400,00\r\n"
                                        << "11/02/" << y << ";PRLV SEPA ASSURANCE MMA;-318,45\r\n";
  TfrmBankFlowImport dialog(&w, &w);
  std::string error;
  ASSERT_TRUE(dialog.ReadWorkbook(QString::fromStdString(file), error)) << error;
  dialog.show();
  ASSERT_EQ(dialog.import().CheckedCount(), 2);
  dialog.tbRun->click();
  ASSERT_TRUE(WaitFor([&] { return !dialog.isVisible(); }))
      << dialog.messageLabel()->text().toStdString() << (warningList.empty() ? "" : warningList.back().text);
  ASSERT_EQ(w.store().bankflowList.size(), before + 2);
  bool found = false;
  for (const auto& b : w.store().bankflowList)
    found = found || (b->label == "PRLV SEPA ASSURANCE MMA" && b->debit == 318.45 && b->source == 0);
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace velmora
