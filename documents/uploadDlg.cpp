/*
 * Asks where the chosen files go, then sends them one by one and reports progress and failures.
 * The caller runs Prepare to reset the dialog for a list of files, and PresetNode to select a
 * place in a tree that is filled elsewhere. OKBtnClick turns the selection into a folder id and
 * runs UploadFiles, which handles pending events after each file so that Cancel can be noticed.
 * The flags running_, cancelRequested_ and finished_ decide what each button does at any moment.
 */
#include "documents/uploadDlg.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "documents/envelopTree.h"
#include "documents/envelopWidgets.h"
#include "shell/baseForm.h"
#include "shell/langDesc.h"
#include "shell/warnings.h"

namespace velmora {

namespace {

constexpr MessagePair kErrorDuringUpload{"Error during upload", "Error during upload"};
constexpr MessagePair kFileMissing{"The file no longer exists", "Le fichier n'existe plus"};
constexpr MessagePair kNotSent{"not sent", "non envoyé(s)"};
constexpr MessagePair kCloseButton{"Close", "Fermer"};


}  // namespace

TfrmUploadDlg::TfrmUploadDlg(ShellServices& shell, QWidget* parent) : QDialog(parent), shell_(shell) {
  setObjectName(QStringLiteral("frmUploadDlg"));
  lblSelectyPlace = new QLabel(QStringLiteral("Sélectionnez où placer le document"), this);
  QFont bold = lblSelectyPlace->font();
  bold.setBold(true);
  lblSelectyPlace->setFont(bold);
  TreeView1 = new QTreeWidget(this);
  TreeView1->setObjectName(QStringLiteral("TreeView1"));
  TreeView1->setHeaderHidden(true);
  TreeView1->setAccessibleName(lblSelectyPlace->text());
  lblSelectyPlace->setBuddy(TreeView1);
  Label2 = new QLabel(
      QStringLiteral("Attention si vous ne choisissez pas la catégorie, les documents ne seront pas classés. "
                     "Vous pourrez changer leur type et les classer plus tard avec le stylo"),
      this);
  Label2->setWordWrap(true);
  Label2->setFont(bold);
  Label2->setStyleSheet(QStringLiteral("color: #c00000;"));
  Label1 = new QLabel(QStringLiteral("Appuyez sur OK pour commencer le téléchargement"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setAccessibleName(QStringLiteral("Progression"));
  lstFailures = new QListWidget(this);
  lstFailures->setObjectName(QStringLiteral("lstFailures"));
  lstFailures->setAccessibleName(QUtf8(Tr(kNotSent)));
  lstFailures->setMaximumHeight(110);
  lstFailures->hide();
  OKBtn = new QPushButton(QStringLiteral("OK"), this);
  CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
  connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });

  QHBoxLayout* buttons = DialogButtonRow({OKBtn, CancelBtn});
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblSelectyPlace);
  layout->addWidget(TreeView1, 1);
  layout->addWidget(Label2);
  layout->addWidget(Label1);
  layout->addWidget(ProgressBar1);
  layout->addWidget(lstFailures);
  layout->addLayout(buttons);
  resize(520, 560);
  ApplyLanguage(LanguageIndex());
}

QString TfrmUploadDlg::StartTexts(int languageIndex) const { return QUtf8(msgPressOKToStartUploading[languageIndex]); }

void TfrmUploadDlg::ApplyLanguage(int languageIndex) {
  setWindowTitle(QUtf8(msgUploadDocuments[languageIndex]));
  Label1->setText(StartTexts(languageIndex));
}

// Must run before each new batch: UploadFiles adds to uploaded_ and failures_ without clearing
// them, and a finished_ left true would make OK close the dialog instead of sending.
void TfrmUploadDlg::Prepare(const QStringList& files) {
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  ApplyLanguage(LanguageIndex());
  files_ = files;
  uploaded_ = 0;
  failures_.clear();
  lstFailures->clear();
  lstFailures->hide();
  finished_ = false;
  cancelRequested_ = false;
  OKBtn->setText(QStringLiteral("OK"));
  OKBtn->setAccessibleName(OKBtn->text());
  OKBtn->setEnabled(true);
  TreeView1->setEnabled(true);
}

void TfrmUploadDlg::PresetNode(const EnvelopeNodeData& node) {
  if (QTreeWidgetItem* item = FindEnvelopeNode(TreeView1, node)) {
    TreeView1->setCurrentItem(item);
    TreeView1->scrollToItem(item);
  } else {
    // Clears any selection left from an earlier opening, so OK then falls back to folder 0.
    TreeView1->setCurrentItem(nullptr);
  }
}

void TfrmUploadDlg::OKBtnClick() {
  // The upload loop handles events while it runs, so a call arriving then must not start a second
  // loop over the same files.
  if (running_) return;
  if (finished_) {
    accept();
    return;
  }
  // Only a type under a period chooses a folder; anything else (nothing,
  // the root, a period) uploads unclassified.
  const QTreeWidgetItem* item = TreeView1->currentItem();
  const EnvelopeNodeData node = NodeDataOf(item);
  // True only at the third level of the tree, root then period then type: the item has a parent
  // and a grandparent, and nothing above that.
  const bool typeLevel = item != nullptr && item->parent() != nullptr && item->parent()->parent() != nullptr &&
                         item->parent()->parent()->parent() == nullptr;
  folderId_ = typeLevel ? UploadFolderId(&node) : 0;
  // Reset before the loop, which tests the flag ahead of its first file and would otherwise send
  // nothing.
  cancelRequested_ = false;
  OKBtn->setEnabled(false);
  TreeView1->setEnabled(false);
  UploadFiles(folderId_);
  OKBtn->setEnabled(true);
  TreeView1->setEnabled(true);
  // Cancel is tested first, so it closes the dialog as rejected even when some files failed or
  // were already sent.
  if (cancelRequested_) {
    QDialog::reject();
  } else if (!failures_.empty()) {
    // The failures stay on screen until the user has read them.
    finished_ = true;
    OKBtn->setText(QUtf8(Tr(kCloseButton)));
    OKBtn->setAccessibleName(OKBtn->text());
    OKBtn->setFocus();
  } else {
    accept();
  }
}

void TfrmUploadDlg::CancelBtnClick() {
  // During a run only the flag is set: the file in progress is completed and the loop stops before
  // the next one. The explicit QDialog::reject matters, since a plain reject() would come back
  // here through the override and recurse without end.
  if (running_)
    cancelRequested_ = true;
  else
    QDialog::reject();
}

// Escape and the window's close button reach this too, so they cannot close the dialog in the
// middle of a run.
void TfrmUploadDlg::reject() { CancelBtnClick(); }

void TfrmUploadDlg::UploadFiles(int folderId) {
  running_ = true;
  const int total = static_cast<int>(files_.size());
  // A range of 0 to 0 would turn the bar into Qt's busy indicator, hence at least 1 for an empty
  // list.
  ProgressBar1->setRange(0, qMax(1, total));
  ProgressBar1->setValue(0);
  int count = 0;
  for (const QString& file : files_) {
    if (cancelRequested_) break;
    QString reason;
    if (!QFileInfo(file).isFile()) {
      reason = QUtf8(Tr(kFileMissing));
    } else {
      const std::string path = file.toStdString();
      // The count taken before the upload shows whether this file added a warning. If it goes from
      // 2 to 3, the last text belongs to this file; if it stays at 2, the last text is an older
      // one and the general message is used.
      const size_t warningsBefore = warningList.size();
      if (!shell_.UploadDocument(path, folderId)) {
        reason = QUtf8(Tr(kErrorDuringUpload));
        Label1->setText(reason);
      } else if (shell_.HandleUploadAnswer(path)) {
        ++uploaded_;
      } else {
        // The answer's own message (the service's refusal, "Parser Error")
        // went to the warnings.
        reason = warningList.size() > warningsBefore ? QUtf8(warningList.back().text) : QUtf8(Tr(kErrorDuringUpload));
      }
    }
    if (!reason.isEmpty()) {
      failures_.push_back({file, reason});
      lstFailures->addItem(QFileInfo(file).fileName() + QStringLiteral(" : ") + reason);
      lstFailures->show();
    }
    // Counts files handled, failed ones included, so the bar reaches its end even with failures.
    // With three files and the second one failing, the label after it starts with 2/3 and adds 1
    // as not sent.
    ++count;
    QString progress = QStringLiteral("%1/%2 ").arg(count).arg(total) + QUtf8(Tr(msgCompleted));
    if (!failures_.empty())
      progress += QStringLiteral(", %1 ").arg(failures_.size()) + QUtf8(Tr(kNotSent));
    Label1->setText(progress);
    ProgressBar1->setValue(count);
    // Repaints the label and the bar and delivers a click on Cancel, which the test at the top of
    // the loop then sees.
    QCoreApplication::processEvents();
  }
  running_ = false;
}

}  // namespace velmora
