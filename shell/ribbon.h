#pragma once
// The ribbon of the main window: a strip of page tabs with the round
// application button, the caption and the help button, and below it the
// pages, each a row of captioned groups of large icon buttons and small
// controls. It builds its pages from the button table of ribbonRules.h,
// with its own small controls (the envelopes' grouping, the budget view's
// month buttons and the "Ecart" month menu), and shows what those rules
// decide; what a click does is the main window's business.
#include <QList>
#include <QString>
#include <QToolButton>
#include <QWidget>

#include <array>

#include "protocol/vdate.h"
#include "shell/ribbonRules.h"

class QAction;
class QButtonGroup;
class QHBoxLayout;
class QLabel;
class QMenu;
class QRadioButton;
class QStackedWidget;

namespace velmora {

struct ShellStyle;

// A module button: large icon over its caption, check-style pressed state.
// The caption may be wrapped onto two lines for display; caption() keeps it
// exactly as given.
class RibbonButton : public QToolButton {
  Q_OBJECT
 public:
  RibbonButton(const QString& name, const QString& iconName, int tag, bool large, QWidget* parent = nullptr);
  void setCaption(const QString& caption);
  QString caption() const { return caption_; }
  // The control's name in the button table ("btnClients").
  QString name() const { return property("controlName").toString(); }
  QString iconName() const { return iconName_; }
  int tag() const { return tag_; }
  bool isLarge() const { return large_; }
  void applyStyle(const ShellStyle& style);
  QSize sizeHint() const override;
  // The hint shown as tooltip; a greyed button adds why it is greyed.
  void setHint(const QString& hint);
  QString hint() const { return hint_; }
  void setGreyedReason(const QString& reason);

 private:
  QString caption_;
  QString hint_;
  QString iconName_;
  int tag_ = 0;
  bool large_ = true;
};

class RibbonGroup : public QWidget {
  Q_OBJECT
 public:
  explicit RibbonGroup(const QString& caption, QWidget* parent = nullptr);
  void addWidget(QWidget* w);
  // Small controls stacked in one column (radio buttons, small buttons).
  void addColumn(const QList<QWidget*>& widgets);
  void setCaption(const QString& caption);
  QString caption() const;

 private:
  QHBoxLayout* content_;
  QLabel* caption_;
};

class Ribbon : public QWidget {
  Q_OBJECT
 public:
  explicit Ribbon(QWidget* parent = nullptr);

  // The eight pages with every button of RibbonButtons() and the small
  // controls beside them. Buttons of tag 0 (exit, logout, settings) are
  // plain push buttons; the others stay pressed while their screen shows.
  void buildPages();

  int addPage(const QString& caption);
  RibbonGroup* addGroup(int page, const QString& caption);
  RibbonButton* addButton(RibbonGroup* group, const QString& name, const QString& caption, const QString& icon,
                          int tag, const QString& hint, bool large = true);
  // Ends a page's row of groups (call once its groups are added).
  void finishPage(int page);

  int pageCount() const;
  int currentPage() const;
  // Shows a page; emits currentChanged when the page really changes.
  void setCurrentPage(int index);
  // The page shown and the keyboard on its first enabled button (Alt+1...);
  // false when the page is greyed for this session.
  bool focusPage(int index);
  void setPageEnabled(int index, bool enabled);
  bool isPageEnabled(int index) const;
  void setPageCaption(int index, const QString& caption);
  QString pageCaption(int index) const;
  QToolButton* pageTab(int index) const;

  void setCaption(const QString& caption);
  QString caption() const;

  RibbonButton* button(const QString& name) const;
  const QList<RibbonButton*>& buttons() const { return buttons_; }
  QToolButton* helpButton() const { return help_; }
  QToolButton* appButton() const { return app_; }

  // Redraws the icons in the style's colours (the colours of the widgets
  // themselves come from the window's style sheet).
  void applyStyle(const ShellStyle& style);

  // --- what the rules decide ---
  // Pages and buttons opened by the session (before the accounting type).
  void applySessionPages(const SessionPages& pages);
  // Enables the module buttons by the accounting type, shows or hides the
  // chart's and the entry's buttons and relabels btnDocument.
  void applyAccountingType(int accountingType, const AccountingTypeView& view);
  // Every greyed page tab and button says why in its tooltip, in the
  // current language.
  void explainGreyed(const RibbonSession& session);
  // Releases every pressed button and clears the "Ecart" mark.
  void releaseButtons();
  // The captions of btnSettings, btnLogout and btnExit.
  void applyLanguage(int languageIndex);

  // --- the small controls ---
  QRadioButton* rbEnvelopMois() const { return rbMois_; }
  QRadioButton* rbEnvelopType() const { return rbType_; }
  void setEnvelopeGroupingEnabled(bool enabled);
  bool groupByMonth() const;
  RibbonButton* monthButton() const { return btnMois_; }
  RibbonButton* sumButton() const { return btnSum_; }
  // btnMois pressed: the budget view shows month by month.
  bool monthByMonth() const;
  QToolButton* ecartButton() const { return ecart_; }
  QMenu* monthMenu() const { return monthMenu_; }
  // The twelve items of the month menu for a period starting on start.
  void fillMonthMenu(DateTime start);
  // Marks "Ecart" with the chosen month's caption (month 1..12).
  void markVariance(int month);

 signals:
  void currentChanged(int index);
  void helpClicked();
  void appButtonDoubleClicked();
  // A button of the button table was clicked.
  void buttonClicked(RibbonButton* button);
  // btnMois or btnSum.
  void budgetModeClicked();
  // An item of the "Ecart" menu (1..12).
  void monthChosen(int month);
  // Either envelope radio button.
  void envelopeGroupingClicked();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void AddPageKeys();
  void addEnvelopeGrouping(RibbonGroup* group);
  void addBudgetViewControls(RibbonGroup* group);
  void setEcartOpaque(bool opaque);
  void explainEnvelopeGrouping();

  QWidget* tabStrip_;
  QHBoxLayout* tabsLayout_;
  QButtonGroup* tabGroup_;
  QList<QToolButton*> tabs_;
  QStackedWidget* pages_;
  QLabel* caption_;
  QToolButton* help_;
  QToolButton* app_;
  QList<RibbonButton*> buttons_;
  QRadioButton* rbMois_ = nullptr;
  QRadioButton* rbType_ = nullptr;
  RibbonButton* btnMois_ = nullptr;
  RibbonButton* btnSum_ = nullptr;
  QToolButton* ecart_ = nullptr;
  QMenu* monthMenu_ = nullptr;
  std::array<QAction*, 12> monthItems_{};
};

}  // namespace velmora
