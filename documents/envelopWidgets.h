#pragma once
// Small pieces the envelope's windows share.
#include <QHBoxLayout>
#include <QPushButton>
#include <QString>

#include <initializer_list>
#include <string_view>

namespace velmora {

inline QString QUtf8(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Push buttons on the right of a row, each named for a screen reader by
// its caption, the first one the default.
inline QHBoxLayout* DialogButtonRow(std::initializer_list<QPushButton*> buttons) {
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  bool first = true;
  for (QPushButton* b : buttons) {
    b->setAccessibleName(b->text());
    if (first) b->setDefault(true);
    first = false;
    row->addWidget(b);
  }
  return row;
}

}  // namespace velmora
