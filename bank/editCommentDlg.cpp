/*
 * Edits one bank line's comment in a single text field and turns the result into a request. Load
 * comes first: it records the id and the stored text, against which Request compares the field.
 * Validate and Request each read the field afresh, so an edit is kept nowhere else in the dialog.
 */
#include "bank/editCommentDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "bank/bankflowRules.h"
#include "protocol/requestData.h"
#include "shell/langDesc.h"
#include "shell/qtText.h"

namespace velmora {

namespace {

constexpr MessagePair kCaption{"Commentaire relatif à la ligne bancaire", "Commentaire relatif à la ligne bancaire"};
constexpr MessagePair kCancel{"Cancel", "Annuler"};
constexpr MessagePair kUnsendable{"The comment holds a character that cannot be sent.",
                                  "Le commentaire contient un caractère qui ne peut pas être envoyé."};

}  // namespace

TfrmEditCommentDlg::TfrmEditCommentDlg(ShellServices* shell, QWidget* parent, SendingComment sending)
    : TfrmEditForm(shell, parent), sending_(std::move(sending)) {
  setObjectName(QStringLiteral("frmEditCommentDlg"));
  setModal(true);
  Edit1 = new QLineEdit(this);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit1->setMinimumWidth(420);
  OKBtn = new QPushButton(QStringLiteral("OK"), this);
  OKBtn->setObjectName(QStringLiteral("OKBtn"));
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton(this);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  SetButtons(OKBtn, CancelBtn);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  auto* caption = new QLabel(this);
  caption->setObjectName(QStringLiteral("lblCaption"));
  caption->setBuddy(Edit1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(caption);
  layout->addWidget(Edit1);
  layout->addWidget(messageLabel());
  layout->addLayout(buttons);
  // Last, because ApplyLanguage uses the field and both buttons without a null test and finds the
  // caption through its object name.
  ApplyLanguage(LanguageIndex());
}

void TfrmEditCommentDlg::ApplyLanguage(int languageIndex) {
  setWindowTitle(Q(kCaption[languageIndex]));
  if (auto* caption = findChild<QLabel*>(QStringLiteral("lblCaption"))) caption->setText(Q(kCaption[languageIndex]));
  Edit1->setAccessibleName(Q(kCaption[languageIndex]));
  OKBtn->setAccessibleName(QStringLiteral("OK"));
  CancelBtn->setText(Q(kCancel[languageIndex]));
  CancelBtn->setAccessibleName(Q(kCancel[languageIndex]));
}

void TfrmEditCommentDlg::Load(const TBankflow& line) {
  // Id and text are copied, so the dialog does not depend on the line staying alive while it is
  // open.
  id_ = line.id;
  stored_ = line.comment;
  Edit1->setText(Q(line.comment));
  Edit1->selectAll();
  Edit1->setFocus();
  ShowFormMessage({});
}

void TfrmEditCommentDlg::Validate(FormCheck& check) {
  const std::string text = Edit1->text().toStdString();
  // A request field is built here only to test the text; Request builds the data that goes out.
  check.Require(RequestData().Text("comment", text).Sendable(), kUnsendable, Edit1);
}

TfrmEditForm::FormRequest TfrmEditCommentDlg::Request() {
  const std::string text = Edit1->text().toStdString();
  // The same text, case included, is no change: nothing goes out.
  if (text == stored_) return {};
  // Runs before the request is handed back, so the receiver gets a text not yet accepted. The
  // callback may be empty, and calling an empty std::function would throw.
  if (sending_) sending_(id_, text);
  return {83, BankflowCommentData(id_, text)};
}

}  // namespace velmora
