/*
 * Builds the tabbed button bar of the main window and keeps its state. buildPages turns the button
 * table into pages, groups and buttons and adds the envelope and budget controls; it has to run
 * before the calls that set or read those controls. Clicks leave as signals, and the apply methods
 * bring back what the rules decided: enabled pages, visible buttons, captions. explainGreyed then
 * turns the resulting enabled states into tooltips, so it belongs after them. The tab buttons, the
 * stacked pages and tabs_ share one index.
 */
#include "shell/ribbon.h"
#include "shell/qtText.h"

#include <QAction>
#include <QButtonGroup>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

#include "shell/elidedLabel.h"
#include "shell/icons/iconSet.h"
#include "shell/langDesc.h"
#include "shell/styles.h"

namespace velmora {

namespace {

constexpr int kLargeIcon = 32;
constexpr int kSmallIcon = 16;

// Two display lines for every large button, so that icons line up across a
// group whatever the caption's length: long captions break at the blank (or
// slash) nearest their middle, short ones get an empty second line.
QString WrapCaption(const QString& caption) {
  // Up to 11 characters stay on one line; the added line break supplies the empty second one.
  if (caption.size() <= 11) return caption + QLatin1Char('\n');
  int best = -1;
  const int mid = static_cast<int>(caption.size()) / 2;
  // The first and last characters are left out, so neither line can end up empty. On a tie the
  // earlier break wins. "Plan de comptes" has 15 characters and middle 7; of the blanks at 4 and 7
  // the second is nearer, giving "Plan de" over "comptes".
  for (int i = 1; i + 1 < caption.size(); ++i) {
    const QChar c = caption.at(i);
    if (c != QLatin1Char(' ') && c != QLatin1Char('/')) continue;
    if (best < 0 || qAbs(i - mid) < qAbs(best - mid)) best = i;
  }
  if (best < 0) return caption + QLatin1Char('\n');
  // A slash stays at the end of the first line, while a blank is replaced by the line break.
  if (caption.at(best) == QLatin1Char('/')) return caption.left(best + 1) + QLatin1Char('\n') + caption.mid(best + 1);
  return caption.left(best) + QLatin1Char('\n') + caption.mid(best + 1);
}

void AddSeparator(QWidget* page, QHBoxLayout* row) {
  auto* sep = new QFrame(page);
  sep->setObjectName(QStringLiteral("RibbonGroupSeparator"));
  sep->setFixedWidth(1);
  sep->setAttribute(Qt::WA_StyledBackground);
  row->addSpacing(3);
  row->addWidget(sep);
}

}  // namespace

RibbonButton::RibbonButton(const QString& name, const QString& iconName, int tag, bool large, QWidget* parent)
    : QToolButton(parent), iconName_(iconName), tag_(tag), large_(large) {
  setObjectName(large ? QStringLiteral("RibbonButton") : QStringLiteral("RibbonSmallButton"));
  // The object name is shared by all buttons of one size, so the button's own name goes into this
  // property, where Ribbon::button looks for it.
  setProperty("controlName", name);
  setCheckable(true);
  setAutoRaise(true);
  // The Tab key reaches the button, but a mouse click does not take the focus from the screen
  // being worked in.
  setFocusPolicy(Qt::TabFocus);
  setCursor(Qt::PointingHandCursor);
  if (large) {
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setIconSize(QSize(kLargeIcon, kLargeIcon));
  } else {
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setIconSize(QSize(kSmallIcon, kSmallIcon));
  }
}

void RibbonButton::setCaption(const QString& caption) {
  caption_ = caption;
  setText(large_ ? WrapCaption(caption) : caption);
  // What a screen reader says: the caption as shown ("&&" is one "&").
  setAccessibleName(QString(caption).replace(QStringLiteral("&&"), QStringLiteral("&")));
  updateGeometry();
}

void RibbonButton::setHint(const QString& hint) {
  hint_ = hint;
  setToolTip(hint);
}

// The tooltip is rebuilt from hint_ each time, so repeated calls don't pile up reasons, and an
// empty reason brings the plain hint back.
void RibbonButton::setGreyedReason(const QString& reason) {
  if (reason.isEmpty()) {
    setToolTip(hint_);
    return;
  }
  setToolTip(hint_.isEmpty() ? reason : hint_ + QLatin1Char('\n') + reason);
}

void RibbonButton::applyStyle(const ShellStyle& style) {
  if (!iconName_.isEmpty()) setIcon(ShellIcon(iconName_, style));
}

// Adds room around Qt's own size and sets minimums. A large button measured at 45 x 60 becomes 62
// x 70, since 45 + 10 is below 62; a small one at 60 x 20 becomes 66 x 24.
QSize RibbonButton::sizeHint() const {
  QSize s = QToolButton::sizeHint();
  if (large_) {
    s.setWidth(qMax(s.width() + 10, 62));
    s.setHeight(qMax(s.height(), 70));
  } else {
    s.setHeight(qMax(s.height(), 24));
    s.setWidth(s.width() + 6);
  }
  return s;
}

RibbonGroup::RibbonGroup(const QString& caption, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("RibbonGroup"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(4, 4, 4, 2);
  outer->setSpacing(2);
  content_ = new QHBoxLayout;
  content_->setSpacing(2);
  content_->setContentsMargins(0, 0, 0, 0);
  // The stretch gives spare height to the button row, which keeps the caption at the bottom of the
  // group.
  outer->addLayout(content_, 1);
  caption_ = new QLabel(caption, this);
  caption_->setObjectName(QStringLiteral("RibbonGroupCaption"));
  caption_->setAlignment(Qt::AlignCenter);
  caption_->setTextFormat(Qt::PlainText);
  QFont f = caption_->font();
  f.setPointSizeF(f.pointSizeF() * 0.9);
  caption_->setFont(f);
  outer->addWidget(caption_);
}

void RibbonGroup::addWidget(QWidget* w) { content_->addWidget(w, 0, Qt::AlignTop); }

void RibbonGroup::addColumn(const QList<QWidget*>& widgets) {
  auto* col = new QVBoxLayout;
  col->setSpacing(2);
  col->setContentsMargins(4, 2, 4, 0);
  for (QWidget* w : widgets) col->addWidget(w, 0, Qt::AlignLeft);
  // The stretch at the end takes the spare height, so the widgets stay together at the top of the
  // column.
  col->addStretch(1);
  content_->addLayout(col);
}

void RibbonGroup::setCaption(const QString& caption) { caption_->setText(caption); }
QString RibbonGroup::caption() const { return caption_->text(); }

Ribbon::Ribbon(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Ribbon"));
  setAttribute(Qt::WA_StyledBackground);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  tabStrip_ = new QWidget(this);
  tabStrip_->setObjectName(QStringLiteral("RibbonTabStrip"));
  tabStrip_->setAttribute(Qt::WA_StyledBackground);
  auto* strip = new QHBoxLayout(tabStrip_);
  strip->setContentsMargins(6, 4, 6, 0);
  strip->setSpacing(2);

  app_ = new QToolButton(tabStrip_);
  app_->setObjectName(QStringLiteral("AdvShapeButton1"));
  // A double click shows the notes of this version again.
  app_->setAccessibleName(QString::fromUtf8("Nouveautés de la version"));
  app_->setAutoRaise(true);
  app_->setIconSize(QSize(26, 26));
  app_->setFixedSize(32, 32);
  app_->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
  // QToolButton has no signal for a double click, so eventFilter picks the event up.
  app_->installEventFilter(this);
  strip->addWidget(app_, 0, Qt::AlignVCenter);
  strip->addSpacing(6);

  tabsLayout_ = new QHBoxLayout;
  tabsLayout_->setSpacing(1);
  tabsLayout_->setContentsMargins(0, 0, 0, 0);
  strip->addLayout(tabsLayout_);
  // This stretch and the one after the caption share the spare width, which places the caption
  // between the tabs and the help button.
  strip->addStretch(1);

  // The caption carries the company's name: it gives way to the tabs.
  caption_ = new ElidedLabel(tabStrip_);
  caption_->setObjectName(QStringLiteral("RibbonCaption"));
  caption_->setTextFormat(Qt::PlainText);
  strip->addWidget(caption_, 0, Qt::AlignVCenter);
  strip->addStretch(1);

  help_ = new QToolButton(tabStrip_);
  help_->setObjectName(QStringLiteral("RibbonHelp"));
  help_->setAutoRaise(true);
  help_->setIconSize(QSize(20, 20));
  help_->setCursor(Qt::PointingHandCursor);
  help_->setToolTip(QStringLiteral("Aide"));
  help_->setAccessibleName(QStringLiteral("Aide"));
  connect(help_, &QToolButton::clicked, this, &Ribbon::helpClicked);
  strip->addWidget(help_, 0, Qt::AlignVCenter);
  outer->addWidget(tabStrip_);

  tabGroup_ = new QButtonGroup(this);
  tabGroup_->setExclusive(true);
  // idClicked comes from user clicks and not from setChecked, so setCurrentPage can check a tab
  // without calling itself again.
  connect(tabGroup_, &QButtonGroup::idClicked, this, [this](int id) { setCurrentPage(id); });

  pages_ = new QStackedWidget(this);
  pages_->setObjectName(QStringLiteral("RibbonPages"));
  pages_->setAttribute(Qt::WA_StyledBackground);
  outer->addWidget(pages_);
  // The fixed vertical policy keeps the ribbon at its hinted height when the window grows.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

int Ribbon::addPage(const QString& caption) {
  // The page count before adding serves as the button id, the stack index and the position in
  // tabs_. Pages must be added through here for the three to agree.
  const int index = pages_->count();
  auto* tab = new QToolButton(tabStrip_);
  tab->setObjectName(QStringLiteral("RibbonTab"));
  tab->setText(caption);
  tab->setCheckable(true);
  tab->setAutoRaise(true);
  tab->setCursor(Qt::PointingHandCursor);
  tabGroup_->addButton(tab, index);
  tabsLayout_->addWidget(tab, 0, Qt::AlignBottom);
  tabs_.append(tab);

  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("RibbonPage"));
  auto* row = new QHBoxLayout(page);
  row->setContentsMargins(4, 2, 4, 2);
  row->setSpacing(0);
  pages_->addWidget(page);
  // The stack shows its first page by itself, so the first tab is checked to match.
  if (index == 0) tab->setChecked(true);
  return index;
}

// Expects a page made by addPage, whose layout is a QHBoxLayout. A separator goes in front of
// every group but the first, with 3 pixels on either side.
RibbonGroup* Ribbon::addGroup(int pageIndex, const QString& caption) {
  QWidget* page = pages_->widget(pageIndex);
  auto* row = static_cast<QHBoxLayout*>(page->layout());
  if (row->count() > 0) {
    AddSeparator(page, row);
    row->addSpacing(3);
  }
  auto* group = new RibbonGroup(caption, page);
  row->addWidget(group);
  return group;
}

// Closes the page with a separator and pushes the groups to the left. A group added afterwards
// would land to the right of the stretch.
void Ribbon::finishPage(int pageIndex) {
  QWidget* page = pages_->widget(pageIndex);
  auto* row = static_cast<QHBoxLayout*>(page->layout());
  AddSeparator(page, row);
  row->addStretch(1);
}

RibbonButton* Ribbon::addButton(RibbonGroup* group, const QString& name, const QString& caption,
                                const QString& icon, int tag, const QString& hint, bool large) {
  auto* b = new RibbonButton(name, icon, tag, large, group);
  b->setCaption(caption);
  b->setHint(hint);
  group->addWidget(b);
  // The loops over buttons_ and the lookup by name see the buttons made here; the small budget
  // buttons are created apart and need their own handling.
  buttons_.append(b);
  return b;
}

int Ribbon::pageCount() const { return pages_->count(); }
int Ribbon::currentPage() const { return pages_->currentIndex(); }

void Ribbon::setCurrentPage(int index) {
  if (index < 0 || index >= pages_->count()) return;
  // The tab is checked even if its page already shows, so the two agree after any call.
  // currentChanged is sent for a real change alone. Whether the page is enabled is not asked here;
  // focusPage does that first.
  if (QAbstractButton* t = tabGroup_->button(index)) t->setChecked(true);
  if (index == pages_->currentIndex()) return;
  pages_->setCurrentIndex(index);
  emit currentChanged(index);
}

void Ribbon::setPageEnabled(int index, bool enabled) {
  if (index < 0 || index >= tabs_.size()) return;
  tabs_[index]->setEnabled(enabled);
  // Disabling the page disables its buttons through Qt without touching their own enabled state,
  // which returns with the page.
  pages_->widget(index)->setEnabled(enabled);
}

bool Ribbon::isPageEnabled(int index) const {
  return index >= 0 && index < tabs_.size() && tabs_[index]->isEnabled();
}

void Ribbon::setPageCaption(int index, const QString& caption) {
  if (index >= 0 && index < tabs_.size()) tabs_[index]->setText(caption);
}

QString Ribbon::pageCaption(int index) const {
  return index >= 0 && index < tabs_.size() ? tabs_[index]->text() : QString();
}

QToolButton* Ribbon::pageTab(int index) const {
  return index >= 0 && index < tabs_.size() ? tabs_[index] : nullptr;
}

void Ribbon::setCaption(const QString& caption) { caption_->setText(caption); }
QString Ribbon::caption() const { return caption_->text(); }

// Gives nullptr for an unknown name, so callers test the result before use.
RibbonButton* Ribbon::button(const QString& name) const {
  for (RibbonButton* b : buttons_)
    if (b->property("controlName").toString() == name) return b;
  return nullptr;
}

void Ribbon::applyStyle(const ShellStyle& style) {
  for (RibbonButton* b : buttons_) b->applyStyle(style);
  // These two are not in buttons_ and are null until buildPages has made them.
  for (RibbonButton* small : {btnMois_, btnSum_})
    if (small) small->applyStyle(style);
  if (ecart_) ecart_->setIcon(ShellIcon(QStringLiteral("variance"), style));
  help_->setIcon(ShellIcon(QStringLiteral("help"), style));
  app_->setIcon(ShellIcon(QStringLiteral("app"), style));
}

bool Ribbon::eventFilter(QObject* watched, QEvent* event) {
  if (watched == app_ && event->type() == QEvent::MouseButtonDblClick) {
    emit appButtonDoubleClicked();
    // Returning true ends the event here, so the button does not also handle it as a press.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

// --- the pages, from the button table ---

void Ribbon::buildPages() {
  const auto& pageCaptions = RibbonPageCaptions();
  // All pages exist before the first button, because addGroup finds its page by index.
  for (int i = 0; i < kRibbonPageCount; ++i) addPage(Q(pageCaptions[static_cast<size_t>(i)]));

  int lastPage = -1;
  std::string lastGroup;
  RibbonGroup* group = nullptr;
  for (const RibbonButtonDef& def : RibbonButtons()) {
    // Neighbouring table rows with the same page and group share one group. The order of the table
    // matters: rows of group A, then B, then A again would give three groups.
    if (def.page != lastPage || lastGroup != def.group) {
      group = addGroup(def.page, Q(def.group));
      lastPage = def.page;
      lastGroup = def.group;
    }
    RibbonButton* b = addButton(group, Q(def.name), Q(def.caption), Q(def.icon), def.tag, Q(def.hint));
    // Exit, logout and settings act at once; a module button stays pressed
    // while its screen shows.
    if (def.tag == 0) b->setCheckable(false);
    connect(b, &QToolButton::clicked, this, [this, b] { emit buttonClicked(b); });

    const std::string_view name = def.name;
    // The extra controls are added right after their button, while group is still its group; after
    // the loop they would follow any later buttons.
    if (name == "btnPermanent") addEnvelopeGrouping(group);
    if (name == "btnDocTypeView") addBudgetViewControls(group);
  }
  // Pages are closed once all groups are in, since the stretch has to come last.
  for (int i = 0; i < kRibbonPageCount; ++i) finishPage(i);
  AddPageKeys();
}

void Ribbon::AddPageKeys() {
  // Alt+1 ... Alt+8 open a page and put the keyboard on its first button,
  // so that every screen is reached without the mouse.
  for (int i = 0; i < tabs_.size() && i < 9; ++i) {
    // The digit keys have consecutive codes, so i = 2 gives Alt+3; the limit of nine stops at
    // Key_9.
    const QKeySequence keys(QKeyCombination(Qt::AltModifier, static_cast<Qt::Key>(Qt::Key_1 + i)));
    auto* shortcut = new QShortcut(keys, this);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, [this, i] { focusPage(i); });
    // Assistive tools can read out the shortcut from the tab's description.
    tabs_[i]->setAccessibleDescription(keys.toString(QKeySequence::NativeText));
  }
}

// Returns false for a disabled or unknown page. The page is switched first so that its buttons are
// on show when one takes the focus.
bool Ribbon::focusPage(int index) {
  if (!isPageEnabled(index)) return false;
  setCurrentPage(index);
  for (RibbonButton* b : buttons_) {
    // isHidden reports a button hidden by itself, as applyAccountingType does, and not one that is
    // out of sight because its window is not shown.
    if (pages_->widget(index)->isAncestorOf(b) && b->isEnabled() && !b->isHidden()) {
      b->setFocus(Qt::ShortcutFocusReason);
      return true;
    }
  }
  // With no usable button on the page the focus goes to its tab, so the keyboard still arrives
  // there.
  tabs_[index]->setFocus(Qt::ShortcutFocusReason);
  return true;
}

void Ribbon::addEnvelopeGrouping(RibbonGroup* group) {
  // The envelopes' grouping, beside the document buttons; usable only while
  // the envelopes show.
  rbMois_ = new QRadioButton(QStringLiteral("Mois"), group);
  rbMois_->setObjectName(QStringLiteral("rbEnvelopMois"));
  rbType_ = new QRadioButton(QStringLiteral("Type"), group);
  rbType_->setObjectName(QStringLiteral("rbEnvelopType"));
  // Radio buttons with the same parent exclude each other, so checking one is enough. It is done
  // before the connections, and clicked would not report it anyway.
  rbMois_->setChecked(true);
  // Needs both radio buttons to exist, as it sets the two of them.
  setEnvelopeGroupingEnabled(false);
  group->addColumn({rbMois_, rbType_});
  for (QRadioButton* rb : {rbMois_, rbType_})
    connect(rb, &QRadioButton::clicked, this, &Ribbon::envelopeGroupingClicked);
}

void Ribbon::addBudgetViewControls(RibbonGroup* group) {
  btnMois_ = new RibbonButton(QStringLiteral("btnMois"), QStringLiteral("month"), 0, false, group);
  btnMois_->setCaption(QStringLiteral("Mois"));
  btnMois_->setHint(QStringLiteral("Visualisation mois par mois"));
  // Auto-exclusive buttons under one parent release each other, so Mois and Cumulé alternate while
  // the module buttons of the group are unaffected.
  btnMois_->setAutoExclusive(true);
  btnMois_->setChecked(true);
  btnSum_ = new RibbonButton(QStringLiteral("btnSum"), QStringLiteral("sum"), 0, false, group);
  // This button shows an icon and has no caption, so its accessible name is set by hand.
  btnSum_->setAccessibleName(QString::fromUtf8("Cumulé"));
  btnSum_->setHint(QString::fromUtf8("Visualisation du cumulé mensuel"));
  btnSum_->setAutoExclusive(true);
  btnSum_->setToolButtonStyle(Qt::ToolButtonIconOnly);
  for (RibbonButton* small : {btnMois_, btnSum_})
    connect(small, &QToolButton::clicked, this, &Ribbon::budgetModeClicked);

  ecart_ = new QToolButton(group);
  ecart_->setObjectName(QStringLiteral("RibbonMenuButton"));
  ecart_->setAccessibleName(QStringLiteral("Ecart"));
  ecart_->setProperty("controlName", QStringLiteral("AdvGlowMenuButton1"));
  ecart_->setText(QStringLiteral("Ecart"));
  ecart_->setToolTip(QString::fromUtf8("Ecart entre le prévisionnel et le réél par poste"));
  ecart_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  ecart_->setIconSize(QSize(16, 16));
  ecart_->setPopupMode(QToolButton::InstantPopup);
  monthMenu_ = new QMenu(ecart_);
  monthMenu_->setObjectName(QStringLiteral("AdvPopupMenu1"));
  for (int m = 1; m <= 12; ++m) {
    // The entries start without text; fillMonthMenu supplies it.
    QAction* item = monthMenu_->addAction(QString());
    // Two digits with a leading zero: March becomes menuMonth03.
    item->setObjectName(QStringLiteral("menuMonth%1").arg(m, 2, 10, QLatin1Char('0')));
    item->setData(m);
    connect(item, &QAction::triggered, this, [this, m] { emit monthChosen(m); });
    monthItems_[static_cast<size_t>(m - 1)] = item;
  }
  ecart_->setMenu(monthMenu_);
  group->addColumn({btnMois_, btnSum_, ecart_});
}

// --- what the rules decide ---

void Ribbon::applySessionPages(const SessionPages& p) {
  for (int i = 0; i < kRibbonPageCount; ++i) setPageEnabled(i, p.pageEnabled[static_cast<size_t>(i)]);
  if (RibbonButton* b = button(QStringLiteral("btnLogout"))) b->setEnabled(p.logoutEnabled);
  // Comes after the pages have been enabled or disabled, so the switch happens on their new state.
  if (p.goToFirstPage) setCurrentPage(kPageAccueil);
  for (const char* name : {"btnFuncSupport", "btnAccountingCodes"})
    if (RibbonButton* b = button(Q(name))) b->setEnabled(p.funcSupportEnabled);
  for (const char* name : {"btnPosteAdmin", "btnPosteAdminNew", "btnInitialPosts"})
    if (RibbonButton* b = button(Q(name))) b->setEnabled(p.managerToolsEnabled);
}

void Ribbon::applyAccountingType(int accountingType, const AccountingTypeView& v) {
  // Buttons with tag 0 are left to the session rules. Where a tagged button is also set by
  // applySessionPages, the later of the two calls decides.
  for (RibbonButton* b : buttons_)
    if (b->tag() != 0) b->setEnabled(TagEnabledFor(accountingType, b->tag()));
  btnMois_->setEnabled(v.budgetMonthControls);
  btnSum_->setEnabled(v.budgetMonthControls);
  ecart_->setEnabled(v.budgetMonthControls);
  auto show = [this](const char* name, bool visible) {
    if (RibbonButton* b = button(Q(name))) b->setVisible(visible);
  };
  show("btnSaisie", v.saisieVisible);
  show("btnLettrage", v.saisieVisible);
  show("btnMatching", v.matchingVisible);
  // The old and new chart buttons form pairs, and one of each pair shows at a time.
  show("btnPosteNew", v.newChart);
  show("btnPosteAdminNew", v.newChart);
  show("btnPosteOld", !v.newChart);
  show("btnPosteAdmin", !v.newChart);
  if (RibbonButton* b = button(QStringLiteral("btnDocument"))) b->setCaption(Q(v.documentCaption));
}

void Ribbon::explainGreyed(const RibbonSession& session) {
  const int language = LanguageIndex();
  for (int i = 0; i < tabs_.size(); ++i) {
    const bool greyed = !tabs_[i]->isEnabled();
    tabs_[i]->setToolTip(greyed ? Q(GreyedReasonText(PageGreyedReason(i, session), language)) : QString());
  }
  // A button greyed with its whole page says nothing more than the tab.
  auto reasonOf = [&](QWidget* w, int tag) -> QString {
    // Qt sets this attribute when the widget itself was disabled, not when it is greyed through
    // its parent.
    if (!w->testAttribute(Qt::WA_ForceDisabled)) return {};
    const std::string name = w->property("controlName").toString().toStdString();
    return Q(GreyedReasonText(ButtonGreyedReason(name, tag, session), language));
  };
  for (RibbonButton* b : buttons_) b->setGreyedReason(reasonOf(b, b->tag()));
  for (RibbonButton* small : {btnMois_, btnSum_})
    if (small) small->setGreyedReason(reasonOf(small, 0));
  if (rbMois_) explainEnvelopeGrouping();
  if (ecart_) {
    // ecart_ is a plain QToolButton without a stored hint, so the text is given again and the
    // reason is added on a second line.
    const QString hint = QString::fromUtf8("Ecart entre le prévisionnel et le réél par poste");
    const QString reason = reasonOf(ecart_, 0);
    ecart_->setToolTip(reason.isEmpty() ? hint : hint + QLatin1Char('\n') + reason);
  }
}

// Buttons with tag 0 are not checkable and are passed over. The Mois and Cumulé choice is kept, as
// those buttons are not in buttons_.
void Ribbon::releaseButtons() {
  for (RibbonButton* b : buttons_)
    if (b->isCheckable()) b->setChecked(false);
  setEcartOpaque(false);
}

// languageIndex goes straight into the caption arrays, so it must be a valid index there.
void Ribbon::applyLanguage(int languageIndex) {
  if (RibbonButton* b = button(QStringLiteral("btnSettings"))) b->setCaption(Q(msgSettings[languageIndex]));
  if (RibbonButton* b = button(QStringLiteral("btnLogout"))) b->setCaption(Q(msgLogout[languageIndex]));
  if (RibbonButton* b = button(QStringLiteral("btnExit"))) b->setCaption(Q(msgExit[languageIndex]));
}

// --- the small controls ---

void Ribbon::setEnvelopeGroupingEnabled(bool enabled) {
  rbMois_->setEnabled(enabled);
  rbType_->setEnabled(enabled);
  explainEnvelopeGrouping();
}

// Called when the enabled state changes and again from explainGreyed, so the text follows both the
// state and the language.
void Ribbon::explainEnvelopeGrouping() {
  const QString reason =
      rbMois_->isEnabled() ? QString() : Q(GreyedReasonText(GreyedReason::EnvelopesNotShown, LanguageIndex()));
  rbMois_->setToolTip(reason);
  rbType_->setToolTip(reason);
}

bool Ribbon::groupByMonth() const { return rbMois_->isChecked(); }

bool Ribbon::monthByMonth() const { return btnMois_->isChecked(); }

void Ribbon::fillMonthMenu(DateTime start) {
  const auto captions = MonthMenuCaptions(start);
  // Entry i sends i + 1 through monthChosen whatever caption it gets, so the first entry reports
  // 1.
  for (size_t i = 0; i < 12; ++i) monthItems_[i]->setText(Q(captions[i]));
}

void Ribbon::markVariance(int month) {
  if (month < 1 || month > 12) return;
  setEcartOpaque(true);
  // Takes the caption from the menu, so fillMonthMenu must have run; month 3 reads entry 2.
  ecart_->setText(QStringLiteral("Ecart: ") + monthItems_[static_cast<size_t>(month - 1)]->text());
}

void Ribbon::setEcartOpaque(bool opaque) {
  if (!ecart_) return;
  ecart_->setProperty("opaque", opaque);
  // A style sheet rule that depends on a property is not applied again when the property changes;
  // unpolishing and polishing makes Qt evaluate it anew.
  ecart_->style()->unpolish(ecart_);
  ecart_->style()->polish(ecart_);
}

}  // namespace velmora
