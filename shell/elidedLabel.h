#pragma once
// A one-line label that gives way: it asks for little width, draws its text
// elided at the right when the room is short, and then offers the whole text
// as its tooltip. text() stays the whole text.
#include <QLabel>

namespace velmora {

class ElidedLabel : public QLabel {
  Q_OBJECT
 public:
  explicit ElidedLabel(QWidget* parent = nullptr);
  explicit ElidedLabel(const QString& text, QWidget* parent = nullptr);
  QSize minimumSizeHint() const override;
  // True when the text does not fit the label's present width.
  bool isElided() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  QRect textRoom() const;
};

}  // namespace velmora
