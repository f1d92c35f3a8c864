/*
 * A modal dialog that walks the store's document list and has the shell fetch the PDFs, showing
 * progress as it goes. Start either records a wish for a single document, which whoever opened the
 * dialog reads after exec() and carries out, or runs the whole loop inside the click handler. That
 * loop pumps the event queue, so clicks reach the dialog while it runs; running_ and
 * cancelRequested are what those nested handlers share with it.
 */
#include "documents/downloadAlldocDlg.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>
#include <vector>

#include "documents/envelopWidgets.h"
#include "protocol/store.h"
#include "shell/baseForm.h"
#include "shell/folders.h"

namespace velmora {

TfrmDownloadAlldoc::TfrmDownloadAlldoc(ShellServices& shell, QWidget* parent) : QDialog(parent), shell_(shell) {
  setObjectName(QStringLiteral("frmDownloadAlldoc"));
  setWindowTitle(QStringLiteral("Télécharger tous les documents sur l'ordinateur local"));
  Label1 = new QLabel(this);
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setAccessibleName(QStringLiteral("Progression"));
  CheckBox1 = new QCheckBox(QStringLiteral("Ne télécharger que les fichiers manquants"), this);
  CheckBox1->setChecked(true);
  cb_downloadSingleDoc = new QCheckBox(QStringLiteral("Télécharger un seul document sur l'ordinateur local"), this);
  OKBtn = new QPushButton(QStringLiteral("Démarrer"), this);
  CancelBtn = new QPushButton(QStringLiteral("Annuler"), this);
  for (QWidget* w : std::initializer_list<QWidget*>{CheckBox1, cb_downloadSingleDoc})
    w->setAccessibleName(static_cast<QAbstractButton*>(w)->text());
  connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });

  QHBoxLayout* buttons = DialogButtonRow({OKBtn, CancelBtn});
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label1);
  layout->addWidget(ProgressBar1);
  layout->addWidget(CheckBox1);
  layout->addWidget(cb_downloadSingleDoc);
  layout->addLayout(buttons);
  Prepare();
}

void TfrmDownloadAlldoc::Prepare() {
  // Runs before each showing, as the dialog object is reused. CheckBox1 is left alone, so the
  // user's last choice there carries over.
  singleDocRequested = false;
  cb_downloadSingleDoc->setEnabled(true);
  cb_downloadSingleDoc->setChecked(false);
  Label1->setText(QStringLiteral("Appuyer sur DEMARRER pour commencer le téléchargement"));
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
}

void TfrmDownloadAlldoc::OKBtnClick() {
  if (running_) return;
  cancelRequested = false;
  if (cb_downloadSingleDoc->isChecked()) {
    singleDocRequested = true;
    accept();
    return;
  }
  DownloadAll();
  // QDialog::reject() is named in full because the override would go back through
  // CancelBtnClick().
  if (cancelRequested)
    QDialog::reject();
  else
    accept();
}

void TfrmDownloadAlldoc::CancelBtnClick() {
  // During a transfer the dialog must stay open: the flag ends the loop, and OKBtnClick() then
  // closes it.
  if (running_)
    cancelRequested = true;
  else
    QDialog::reject();
}

// Escape and the window's close button arrive here, so they follow the same path as Cancel.
void TfrmDownloadAlldoc::reject() { CancelBtnClick(); }

void TfrmDownloadAlldoc::DownloadAll() {
  cb_downloadSingleDoc->setEnabled(false);
  OKBtn->setEnabled(false);
  running_ = true;
  downloaded = 0;
  // Ids first: an answer handled while a transfer runs may refill the list.
  std::vector<std::pair<int, bool>> docs;
  for (const auto& d : shell_.store().scandocList) docs.emplace_back(d->id, d->deleted);
  const int total = static_cast<int>(docs.size());
  // With no documents the range would be 0 to 0, which Qt draws as an endless busy bar.
  ProgressBar1->setRange(0, qMax(1, total));
  ProgressBar1->setValue(0);
  const std::filesystem::path folder = LocalDataFolder();
  int count = 0;
  for (const auto& [id, deleted] : docs) {
    if (cancelRequested) break;
    // Deleted documents are not fetched but still count, so the bar reaches its end.
    if (!deleted) {
      std::error_code ec;
      // If the test itself fails, ec takes the error, present is false and the file is fetched
      // again.
      const bool present = std::filesystem::exists(folder / (std::to_string(id) + ".pdf"), ec);
      if (!(CheckBox1->isChecked() && present) && shell_.DownloadDocument(id)) ++downloaded;
    }
    ++count;
    Label1->setText(QStringLiteral("%1/%2 completed").arg(count).arg(total));
    ProgressBar1->setValue(count);
    // Lets the label repaint and a Cancel click set cancelRequested before the next pass tests it.
    QCoreApplication::processEvents();
  }
  running_ = false;
  OKBtn->setEnabled(true);
}

}  // namespace velmora
