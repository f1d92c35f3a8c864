#pragma once
// The multi-post panel of the entry dialog: an entry split over up to five
// posts, one line each (the post, its amount before tax and its VAT), filled
// one after the other with "Suivant", with the running totals below.
#include <QWidget>

#include <array>

#include "matching/saisieRules.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora {

class ShellServices;

class TfrmSaisieMultiMatching : public QWidget {
  Q_OBJECT
 public:
  explicit TfrmSaisieMultiMatching(ShellServices& shell, QWidget* parent = nullptr);

  // Five empty lines, none used, the first active.
  void Reset();
  // Captions in the run's language.
  void ApplyLanguage();

  // Exactly one line is active: its group enabled and framed in red.
  void SetActiveLine(int line);
  int activeLine() const { return model_.activeLine; }
  // The post chosen in the dialog's tree goes to the active line; 0 clears it.
  void AssignPost(int postId);
  // "Suivant" on that line.
  void NextClick(int line);
  // Applying the panel: the active line, filled but not yet passed with
  // "Suivant", counts as if it had been.
  void TakeActiveLine();

  // The lines as typed now.
  SaisieMultiPost Lines() const;
  MultiPostTotals Totals() const { return Lines().Totals(); }

  struct LineWidgets {
    QGroupBox* group = nullptr;  // its check box makes the line active
    QLabel* post = nullptr;
    QLineEdit* beforeTax = nullptr;
    QLineEdit* vat = nullptr;
    QPushButton* next = nullptr;
    QLabel* beforeTaxCaption = nullptr;
    QLabel* vatCaption = nullptr;
  };
  const LineWidgets& line(int i) const { return lines_[static_cast<size_t>(i)]; }
  QWidget* pnlMultiPost = nullptr;
  QLabel* lblTotalHT = nullptr;
  QLabel* lblTotalTVA = nullptr;

 private:
  void BeforeTaxLeft(int line);
  void ShowPost(int line);
  void ShowTotals();

  ShellServices& shell_;
  std::array<LineWidgets, kMultiPostLines> lines_;
  SaisieMultiPost model_;  // the posts, the active line and the used ones; texts live in the edits
};

}  // namespace velmora
