/*
 * Shows an entry split over several lines of widgets and keeps a small model beside them. Post
 * ids, the active line and the last used line live in model_, the amounts only in the edits, so
 * Lines() joins both into a copy before a rule is applied. Toggling a group, choosing a post or
 * pressing a line's button changes the model first and then the widgets. Completeness, stepping
 * and sums are left to SaisieMultiPost; only the resulting line indexes are written back.
 */
#include "matching/saisieMultiMatching.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "matching/matchingRules.h"
#include "protocol/store.h"
#include "shell/baseForm.h"
#include "shell/langDesc.h"
#include "shell/qtText.h"

namespace velmora {

namespace {

constexpr MessagePair msgLineCaption{"Line ", "Ligne "};
constexpr MessagePair msgBeforeTaxCaption{"Montant HT", "Montant HT"};
constexpr MessagePair msgVatCaption{"TVA", "TVA"};
constexpr int kLineWidth = 360;
constexpr int kLineHeight = 78;
constexpr int kLineGap = 4;

}  // namespace

TfrmSaisieMultiMatching::TfrmSaisieMultiMatching(ShellServices& shell, QWidget* parent)
    : QWidget(parent), shell_(shell) {
  setObjectName(QStringLiteral("frmSaisieMultiMatching"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  pnlMultiPost = new QWidget(this);
  pnlMultiPost->setObjectName(QStringLiteral("pnlMultiPost"));
  auto* stack = new QVBoxLayout(pnlMultiPost);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(kLineGap);
  for (int i = 0; i < kMultiPostLines; ++i) {
    LineWidgets& w = lines_[static_cast<size_t>(i)];
    w.group = new QGroupBox(pnlMultiPost);
    // Object names count from 1 while lines_ counts from 0. SetActiveLine builds its style sheet
    // selector from this name, so it must stay unique in the panel.
    w.group->setObjectName(QStringLiteral("gbLine%1").arg(i + 1));
    w.group->setCheckable(true);
    w.group->setFixedSize(kLineWidth, kLineHeight);
    auto* grid = new QGridLayout(w.group);
    grid->setContentsMargins(6, 2, 6, 4);
    w.post = new QLabel(w.group);
    w.post->setObjectName(QStringLiteral("lblPost%1").arg(i + 1));
    QFont bold = w.post->font();
    bold.setBold(true);
    w.post->setFont(bold);
    // Without this QLabel guesses the format, and a post name that looks like markup would be
    // rendered instead of shown as it is.
    w.post->setTextFormat(Qt::PlainText);
    grid->addWidget(w.post, 0, 0, 1, 5);
    w.beforeTaxCaption = new QLabel(w.group);
    w.beforeTax = new QLineEdit(w.group);
    w.beforeTax->setObjectName(QStringLiteral("edtHT%1").arg(i + 1));
    w.beforeTaxCaption->setBuddy(w.beforeTax);
    w.vatCaption = new QLabel(w.group);
    w.vat = new QLineEdit(w.group);
    w.vat->setObjectName(QStringLiteral("edtTVA%1").arg(i + 1));
    w.vatCaption->setBuddy(w.vat);
    w.next = new QPushButton(w.group);
    w.next->setObjectName(QStringLiteral("btnNext%1").arg(i + 1));
    // Inside a dialog, Enter typed in an edit could otherwise press this button and pass the line.
    w.next->setAutoDefault(false);
    grid->addWidget(w.beforeTaxCaption, 1, 0);
    grid->addWidget(w.beforeTax, 1, 1);
    grid->addWidget(w.vatCaption, 1, 2);
    grid->addWidget(w.vat, 1, 3);
    grid->addWidget(w.next, 1, 4);
    stack->addWidget(w.group);

    // Unchecking the active group is undone with its signals blocked, since setChecked(true) would
    // otherwise run this handler again. Unchecking any other group needs no action.
    connect(w.group, &QGroupBox::toggled, this, [this, i](bool on) {
      if (on) {
        SetActiveLine(i);
      } else if (i == model_.activeLine) {
        // The active line stays active until another one is chosen.
        const QSignalBlocker block(lines_[static_cast<size_t>(i)].group);
        lines_[static_cast<size_t>(i)].group->setChecked(true);
      }
    });
    connect(w.beforeTax, &QLineEdit::editingFinished, this, [this, i] { BeforeTaxLeft(i); });
    connect(w.next, &QPushButton::clicked, this, [this, i] { NextClick(i); });
  }
  outer->addWidget(pnlMultiPost);
  lblTotalHT = new QLabel(this);
  lblTotalHT->setObjectName(QStringLiteral("lblTotalHT"));
  lblTotalTVA = new QLabel(this);
  lblTotalTVA->setObjectName(QStringLiteral("lblTotalTVA"));
  outer->addWidget(lblTotalHT);
  outer->addWidget(lblTotalTVA);
  outer->addStretch(1);
  // Both calls walk all the lines, so they come after the loop and after the total labels exist.
  // Reset also leaves a single group checked, where setCheckable had left them all checked.
  ApplyLanguage();
  Reset();
}

void TfrmSaisieMultiMatching::ApplyLanguage() {
  for (int i = 0; i < kMultiPostLines; ++i) {
    LineWidgets& w = lines_[static_cast<size_t>(i)];
    // The title is set first because the accessible names below are composed from it. Typed
    // amounts and the active line are left alone.
    w.group->setTitle(Q(Tr(msgLineCaption)) + QString::number(i + 1));
    w.group->setAccessibleName(w.group->title());
    w.beforeTaxCaption->setText(Q(Tr(msgBeforeTaxCaption)));
    w.vatCaption->setText(Q(Tr(msgVatCaption)));
    w.beforeTax->setAccessibleName(w.group->title() + QStringLiteral(" ") + w.beforeTaxCaption->text());
    w.vat->setAccessibleName(w.group->title() + QStringLiteral(" ") + w.vatCaption->text());
    w.next->setText(Q(Tr(msgNext)));
    w.next->setAccessibleName(w.group->title() + QStringLiteral(" ") + w.next->text());
    ShowPost(i);
  }
}

void TfrmSaisieMultiMatching::Reset() {
  // The model goes first: ShowPost reads the post ids from it and must find them cleared.
  model_.Reset();
  for (int i = 0; i < kMultiPostLines; ++i) {
    LineWidgets& w = lines_[static_cast<size_t>(i)];
    w.beforeTax->clear();
    w.vat->clear();
    ShowPost(i);
  }
  lblTotalHT->clear();
  lblTotalTVA->clear();
  SetActiveLine(0);
}

void TfrmSaisieMultiMatching::SetActiveLine(int line) {
  if (line < 0 || line >= kMultiPostLines) return;
  model_.activeLine = line;
  for (int i = 0; i < kMultiPostLines; ++i) {
    LineWidgets& w = lines_[static_cast<size_t>(i)];
    const bool active = i == line;
    {
      // Checking the new line would otherwise emit toggled and enter SetActiveLine again from
      // within this loop.
      const QSignalBlocker block(w.group);
      w.group->setChecked(active);
    }
    // A checkable frame greys its contents while unchecked; its own check
    // box stays usable, so any line can be made the active one.
    w.group->setStyleSheet(active ? QStringLiteral("QGroupBox#%1 { border: 2px solid red; margin-top: 8px; }"
                                                   "QGroupBox#%1::title { subcontrol-origin: margin; left: 8px; }")
                                        .arg(w.group->objectName())
                                  : QString());
  }
}

void TfrmSaisieMultiMatching::AssignPost(int postId) {
  const TProductAndServices* post = postId > 0 ? shell_.store().FindPost(postId) : nullptr;
  // An id the store does not find is stored as 0, the same as clearing the line, so LineComplete
  // then refuses it.
  model_.lines[static_cast<size_t>(model_.activeLine)].postId = post != nullptr ? post->id : 0;
  ShowPost(model_.activeLine);
}

void TfrmSaisieMultiMatching::ShowPost(int line) {
  LineWidgets& w = lines_[static_cast<size_t>(line)];
  const TProductAndServices* post = shell_.store().FindPost(model_.lines[static_cast<size_t>(line)].postId);
  w.post->setText(post != nullptr ? Q(post->name) : Q(Tr(msgPostIsNotSelected)));
  w.post->setAccessibleName(w.post->text());
}

// Proposes the VAT from the post's rate once the amount is left. Without a post or a readable
// amount the VAT edit keeps its text; otherwise it is overwritten, including a value typed by
// hand.
void TfrmSaisieMultiMatching::BeforeTaxLeft(int line) {
  if (line != model_.activeLine) return;
  const LineWidgets& w = lines_[static_cast<size_t>(line)];
  const TProductAndServices* post = shell_.store().FindPost(model_.lines[static_cast<size_t>(line)].postId);
  double beforeTax = 0;
  if (post == nullptr || !ReadSaisieAmount(w.beforeTax->text().toStdString(), beforeTax)) return;
  w.vat->setText(Q(TwoDecimals(VatOfBeforeTax(beforeTax, post->vat))));
}

SaisieMultiPost TfrmSaisieMultiMatching::Lines() const {
  // The texts inside model_ stay empty, so LineComplete and Totals give a meaningful answer only
  // on this copy.
  SaisieMultiPost lines = model_;
  for (int i = 0; i < kMultiPostLines; ++i) {
    SaisieMultiLine& l = lines.lines[static_cast<size_t>(i)];
    l.beforeTaxText = lines_[static_cast<size_t>(i)].beforeTax->text().toStdString();
    l.vatText = lines_[static_cast<size_t>(i)].vat->text().toStdString();
  }
  return lines;
}

void TfrmSaisieMultiMatching::NextClick(int line) {
  SaisieMultiPost lines = Lines();
  if (!lines.Next(line)) return;
  // Stored before ShowTotals, which sums only up to this index.
  model_.lastUsedLine = lines.lastUsedLine;
  ShowTotals();
  SetActiveLine(lines.activeLine);
  // Focus moves after SetActiveLine because an edit in an unchecked group is disabled and would
  // not take it. On the last line the index stays the same and so does the focus.
  if (lines.activeLine != line) lines_[static_cast<size_t>(lines.activeLine)].beforeTax->setFocus();
}

void TfrmSaisieMultiMatching::TakeActiveLine() {
  const int line = model_.activeLine;
  if (line > model_.lastUsedLine && Lines().LineComplete(line)) {
    model_.lastUsedLine = line;
    ShowTotals();
  }
}

void TfrmSaisieMultiMatching::ShowTotals() {
  const MultiPostTotals totals = Totals();
  lblTotalHT->setText(Q(MultiPostBeforeTaxTotalText(totals)));
  lblTotalTVA->setText(Q(MultiPostVatTotalText(totals)));
  lblTotalHT->setAccessibleName(lblTotalHT->text());
  lblTotalTVA->setAccessibleName(lblTotalTVA->text());
}

}  // namespace velmora
