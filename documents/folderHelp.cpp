/*
 * Shows the help sheet of one type as a Qt panel: a coloured band, a boxed title, the list of
 * contents, a picture and a red list of what remains to do. The constructor builds the widgets
 * once, then ApplyLanguage fills the captions and ApplyLayout gives the first sizes. ShowFolder
 * later fills in the texts from the store, which is held by reference and must outlive the panel.
 * Resizing goes through resizeEvent, which calls ApplyLayout again only when the panel crosses
 * between its two size sets.
 */
#include "documents/folderHelp.h"
#include "shell/qtText.h"

#include <algorithm>

#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QStyle>
#include <QVBoxLayout>

#include "protocol/store.h"
#include "shell/langDesc.h"

namespace velmora {

namespace {

constexpr MessagePair msgToDo{"To do", "à faire"};
constexpr MessagePair msgFolderHelp{"Folder help", "Aide du dossier"};
constexpr MessagePair msgPicture{"Folder picture", "Image du dossier"};

constexpr int kCompactBelow = 400;

// The sizes of one layout.
struct HelpSizes {
  // The two tables below fill these fields by position, so a field added or moved here must be
  // added or moved in both.
  int band;
  int titleWidth, titleHeight, titlePoints;
  int textPoints;
  int pictureWidth, pictureHeight;
  int toDoWidth, toDoPoints, toDoTextPoints;
};
constexpr HelpSizes kCompact{49, 323, 32, 14, 8, 101, 175, 210, 14, 8};
constexpr HelpSizes kLarge{75, 387, 43, 20, 11, 135, 216, 238, 22, 10};

QPlainTextEdit* NewMemo(QWidget* parent, const char* name) {
  auto* memo = new QPlainTextEdit(parent);
  memo->setObjectName(QLatin1String(name));
  memo->setReadOnly(true);
  memo->setFrameShape(QFrame::NoFrame);
  return memo;
}

// Starts from the widget's current font, so the family stays and only size and weight change.
void SetPoints(QWidget* w, int points, bool bold) {
  QFont f = w->font();
  f.setPointSize(points);
  f.setBold(bold);
  w->setFont(f);
}

}  // namespace

TfrmHelp::TfrmHelp(const Store& store, QWidget* parent) : QWidget(parent), store_(store) {
  setObjectName(QStringLiteral("frmHelp"));
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  // The fixed sizes of the large layout must not keep the panel from
  // shrinking under 400 pixels, where it turns compact.
  outer->setSizeConstraint(QLayout::SetNoConstraint);
  // An explicit minimum overrides the one Qt derives from the children, so a parent layout may
  // squeeze the panel.
  setMinimumSize(1, 1);
  pnlLeft = new QFrame(this);
  pnlLeft->setObjectName(QStringLiteral("pnlLeft"));
  pnlLeft->setStyleSheet(QStringLiteral("background: #2e6f9e;"));
  outer->addWidget(pnlLeft);

  auto* column = new QVBoxLayout;
  Shape2 = new QFrame(this);
  Shape2->setObjectName(QStringLiteral("Shape2"));
  // The #Shape2 selector keeps the border on the frame; without it the rule would also apply to
  // the label inside.
  Shape2->setStyleSheet(QStringLiteral("#Shape2 { border: 2px solid #2e6f9e; border-radius: 8px; }"));
  auto* titleLayout = new QHBoxLayout(Shape2);
  titleLayout->setContentsMargins(4, 0, 4, 0);
  lblTitle = new QLabel(QStringLiteral("BANQUE"), Shape2);
  lblTitle->setObjectName(QStringLiteral("lblTitle"));
  lblTitle->setAlignment(Qt::AlignCenter);
  lblTitle->setTextFormat(Qt::PlainText);
  titleLayout->addWidget(lblTitle);
  column->addWidget(Shape2, 0, Qt::AlignHCenter);

  Memo1 = NewMemo(this, "Memo1");
  column->addWidget(Memo1, 1);

  auto* bottom = new QHBoxLayout;
  Image1 = new QLabel(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setAlignment(Qt::AlignCenter);
  Image1->setPixmap(style()->standardIcon(QStyle::SP_FileDialogInfoView).pixmap(96, 96));
  bottom->addWidget(Image1, 0, Qt::AlignTop);
  auto* toDo = new QVBoxLayout;
  Shape3 = new QFrame(this);
  Shape3->setObjectName(QStringLiteral("Shape3"));
  Shape3->setStyleSheet(QStringLiteral("#Shape3 { border: 2px solid #c00000; border-radius: 8px; }"));
  auto* toDoTitle = new QHBoxLayout(Shape3);
  toDoTitle->setContentsMargins(4, 0, 4, 0);
  Label1 = new QLabel(Shape3);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setAlignment(Qt::AlignCenter);
  toDoTitle->addWidget(Label1);
  toDo->addWidget(Shape3);
  Memo2 = NewMemo(this, "Memo2");
  Memo2->setStyleSheet(QStringLiteral("color: #c00000;"));
  toDo->addWidget(Memo2, 1);
  bottom->addLayout(toDo);
  bottom->addStretch(1);
  column->addLayout(bottom);
  outer->addLayout(column, 1);

  ApplyLanguage();
  // Needed here because compact_ already starts false: a first resize to a large panel sees no
  // change and would set no sizes.
  ApplyLayout(false);
}

void TfrmHelp::ApplyLanguage() {
  const int lang = LanguageIndex();
  Label1->setText(Q(msgToDo[lang]));
  Label1->setAccessibleName(Label1->text());
  Memo2->setAccessibleName(Label1->text());
  Memo1->setAccessibleName(Q(msgFolderHelp[lang]));
  Image1->setAccessibleName(Q(msgPicture[lang]));
  lblTitle->setAccessibleName(lblTitle->text());
}

// The id is remembered before the lookup, so asking again for the same id returns at once, even
// when the store had no sheet for it. The memo text is one string joined by line breaks: the
// indented title, a blank line, then one bullet per item.
void TfrmHelp::ShowFolder(int id) {
  if (id == shownId_) return;
  shownId_ = id;
  Memo1->clear();
  Memo2->clear();
  const TFolderHelp* help = store_.FindFolderHelp(id);
  if (help == nullptr) return;
  QStringList lines{QStringLiteral("     ") + Q(help->title), QString()};
  for (const std::string& item : help->items) lines << QString::fromUtf8("  •  ") + Q(item);
  Memo1->setPlainText(lines.join(QLatin1Char('\n')));
  lblTitle->setText(Q(help->name));
  lblTitle->setAccessibleName(lblTitle->text());
  QStringList paragraphs;
  for (const std::string& p : help->paragraphs) paragraphs << Q(p);
  Memo2->setPlainText(paragraphs.join(QLatin1Char('\n')));
}

void TfrmHelp::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const QSize s = event->size();
  // Compact under 400 pixels, and also where the large title box would be
  // cut by a panel just wider than that.
  const int largeWidth = kLarge.band + kLarge.titleWidth + 2 * 8;
  // With the present sizes largeWidth is 75 + 387 + 16 = 478, which exceeds 400 and so decides:
  // 477 wide is compact, while 478 by 400 is large.
  const bool compact = s.width() < std::max(kCompactBelow, largeWidth) || s.height() < kCompactBelow;
  if (compact != compact_) ApplyLayout(compact);
}

void TfrmHelp::ApplyLayout(bool compact) {
  compact_ = compact;
  const HelpSizes& z = compact ? kCompact : kLarge;
  pnlLeft->setFixedWidth(z.band);
  Shape2->setFixedSize(z.titleWidth, z.titleHeight);
  SetPoints(lblTitle, z.titlePoints, true);
  SetPoints(Memo1, z.textPoints, true);
  Image1->setFixedSize(z.pictureWidth, z.pictureHeight);
  Shape3->setFixedWidth(z.toDoWidth);
  SetPoints(Label1, z.toDoPoints, true);
  // Same width as the box above it, so the text never runs wider than its heading.
  Memo2->setMaximumWidth(z.toDoWidth);
  SetPoints(Memo2, z.toDoTextPoints, false);
}

}  // namespace velmora
