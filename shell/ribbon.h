#pragma once
// The ribbon of the main window: a strip of page tabs with the round
// application button, the caption and the help button, and below it the
// pages, each a row of captioned groups of large icon buttons and small
// controls. It decides nothing: the main window enables, presses and
// relabels its buttons by the rules of ribbonRules.h.
#include <QList>
#include <QString>
#include <QToolButton>
#include <QWidget>

class QButtonGroup;
class QHBoxLayout;
class QLabel;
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
  QString iconName() const { return iconName_; }
  int tag() const { return tag_; }
  bool isLarge() const { return large_; }
  void applyStyle(const ShellStyle& style);
  QSize sizeHint() const override;

 private:
  QString caption_;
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

 signals:
  void currentChanged(int index);
  void helpClicked();
  void appButtonDoubleClicked();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* tabStrip_;
  QHBoxLayout* tabsLayout_;
  QButtonGroup* tabGroup_;
  QList<QToolButton*> tabs_;
  QStackedWidget* pages_;
  QLabel* caption_;
  QToolButton* help_;
  QToolButton* app_;
  QList<RibbonButton*> buttons_;
};

}  // namespace velmora
