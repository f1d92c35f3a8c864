/*
 * Opens a window that shows a post's text, as HTML when it converts from RTF and as plain text
 * otherwise.
 */
#include "matching/postDescription.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "platform/rtf.h"
#include "shell/qtText.h"

namespace velmora {

void ShowPostDescription(QWidget* owner, const std::string& dossier) {
  auto* dialog = new QDialog(owner);
  // show() returns at once and no pointer is kept, so the window deletes itself when closed.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(Q(Tr(msgPostDescription)));
  auto* layout = new QVBoxLayout(dialog);
  auto* text = new QTextBrowser(dialog);
  text->setAccessibleName(dialog->windowTitle());
  std::string html, error;
  // rfind from position 0 tests the start of the string only. A failed conversion falls back to
  // the raw text, and its error is not shown.
  if (dossier.rfind("{\\rtf", 0) == 0 && RtfToHtml(dossier, html, error))
    text->setHtml(Q(html));
  else
    text->setPlainText(Q(dossier));
  layout->addWidget(text);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, dialog);
  buttons->button(QDialogButtonBox::Ok)->setAccessibleName(QStringLiteral("OK"));
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  layout->addWidget(buttons);
  dialog->resize(480, 360);
  dialog->show();
}

}  // namespace velmora
