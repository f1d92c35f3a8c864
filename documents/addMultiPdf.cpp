/*
 * Lists chosen files beside a preview pane and passes the whole list to the upload dialog.
 * SetFiles fills the list and selects its first row; the change of current row then drives the
 * preview. Submitting and cancelling both end in the closed signal, and the widget does not hide
 * itself, so whoever shows it has to react. The shell and the upload dialog are held by reference
 * and must outlive the widget.
 */
#include "documents/addMultiPdf.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "documents/envelopWidgets.h"
#include "documents/uploadDlg.h"
#include "platform/pdfViewer.h"
#include "shell/baseForm.h"
#include "shell/langDesc.h"
#include "shell/screenHost.h"

namespace velmora {

namespace {

constexpr MessagePair kSubmit{"Submit document", "Envoyer les documents"};


// The button belongs to its parent, which deletes it. It has no text until ApplyLanguage sets one.
QToolButton* Button(QWidget* parent, const char* name, QStyle::StandardPixmap icon) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setIcon(parent->style()->standardIcon(icon));
  b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  b->setAutoRaise(true);
  return b;
}

}  // namespace

TfrmAddMultiPDF::TfrmAddMultiPDF(ShellServices& shell, TfrmUploadDlg& upload, QWidget* parent)
    : QWidget(parent), shell_(shell), upload_(upload) {
  setObjectName(QStringLiteral("frmAddMultiPDF"));
  ListView1 = new QTreeWidget(this);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  ListView1->setRootIsDecorated(false);
  ListView1->setHeaderLabels({QStringLiteral("Filename")});
  ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListView1->setAccessibleName(QStringLiteral("Filename"));
  tbRun = Button(this, "tbRun", QStyle::SP_ArrowUp);
  tbCancel = Button(this, "tbCancel", QStyle::SP_DialogCancelButton);
  connect(tbRun, &QToolButton::clicked, this, [this] { tbRunClick(); });
  connect(tbCancel, &QToolButton::clicked, this, [this] { tbCancelClick(); });
  connect(ListView1, &QTreeWidget::currentItemChanged, this, [this] { ListView1SelectItem(); });

  pnlRight = new QWidget(this);
  pnlRight->setObjectName(QStringLiteral("pnlRight"));
  pnlRight->setAutoFillBackground(true);
  QPalette white = pnlRight->palette();
  white.setColor(QPalette::Window, Qt::white);
  pnlRight->setPalette(white);
  bool missing = false;
  // The viewer can be null; later uses check for that, so listing and uploading work without a
  // preview.
  viewer_ = PdfViewer::CreateIn(pnlRight, missing);
  if (viewer_) viewer_->Hide();

  auto* bar = new QHBoxLayout;
  bar->addWidget(tbRun);
  bar->addWidget(tbCancel);
  bar->addStretch(1);
  auto* body = new QHBoxLayout;
  body->addWidget(ListView1, 2);
  body->addWidget(pnlRight, 3);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(bar);
  layout->addLayout(body, 1);
  // Has to come after both buttons exist, since it writes to them unchecked.
  ApplyLanguage(LanguageIndex());
}

void TfrmAddMultiPDF::ApplyLanguage(int languageIndex) {
  tbRun->setText(QUtf8(kSubmit[languageIndex]));
  tbRun->setToolTip(tbRun->text());
  tbRun->setAccessibleName(tbRun->text());
  tbCancel->setText(QUtf8(msgCancel[languageIndex]));
  tbCancel->setToolTip(tbCancel->text());
  tbCancel->setAccessibleName(tbCancel->text());
}

void TfrmAddMultiPDF::SetFiles(const QStringList& files) {
  files_ = files;
  ListView1->clear();
  for (const QString& f : files) ListView1->addTopLevelItem(new QTreeWidgetItem(QStringList{f}));
  // With an empty list no row gets selected below, so this is what removes the preview of the
  // previous list.
  if (viewer_) viewer_->Hide();
  if (ListView1->topLevelItemCount() > 0) ListView1->setCurrentItem(ListView1->topLevelItem(0));
}

// The row text doubles as the file path. Load is tried only for an existing regular file, so a
// missing row, a folder, a deleted file or a failed load all end with the viewer hidden.
void TfrmAddMultiPDF::ListView1SelectItem() {
  if (!viewer_) return;
  const QTreeWidgetItem* item = ListView1->currentItem();
  const QString file = item ? item->text(0) : QString();
  if (!file.isEmpty() && QFileInfo(file).isFile() && viewer_->Load(file))
    viewer_->Show();
  else
    viewer_->Hide();
}

// Submits every file in files_, whichever row is selected. exec blocks until the dialog ends, so
// the upload count is read only afterwards. If the shell's window is no ScreenHost, the cast gives
// null and the refresh is skipped; closed is emitted even when nothing went up.
void TfrmAddMultiPDF::tbRunClick() {
  upload_.Prepare(files_);
  upload_.exec();
  // Whatever ended the dialog, documents that went are shown: the lists
  // were refilled by each answer.
  if (upload_.uploadedCount() > 0)
    if (auto* host = dynamic_cast<ScreenHost*>(shell_.window())) host->RefreshDocumentScreens();
  emit closed();
}

void TfrmAddMultiPDF::tbCancelClick() { emit closed(); }

}  // namespace velmora
