#pragma once
// The catalogue's editor: create a category, create an article in a
// category, or modify either. An edit form: "Envoyer" checks what was typed,
// sends command 17 or 18, and closes only once the service has accepted it;
// a refusal leaves the dialog open with the message and what was typed.
#include "sales/catalogueRules.h"
#include "shell/editForm.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora {

class TfrmCategoryEditor : public TfrmEditForm {
  Q_OBJECT
 public:
  explicit TfrmCategoryEditor(ShellServices* shell, QWidget* parent = nullptr);

  // Shows the editor of that mode; the rows an entry of its kind has.
  void Prepare(const EntryEditor& editor);
  const EntryEditor& editor() const { return editor_; }
  // Captions in the run's language.
  void ApplyLanguage(int languageIndex);

  QLabel* lblTitle;
  QLabel* lblCategorie;
  QLabel* lblCategorieValue;
  QLineEdit* edtLabel;
  QComboBox* cbVAT;
  QLineEdit* edtRetailPrice;
  QComboBox* cbArticleType;
  QLineEdit* edtComment;
  QPushButton* btnRun;
  QPushButton* btnCancel;

 protected:
  void Validate(FormCheck& check) override;
  FormRequest Request() override;

 private:
  EntryInput Typed() const;
  void FillRates();
  EntryEditor editor_;
  QLabel* lblLabel_;
  QLabel* lblVat_;
  QLabel* lblPrice_;
  QLabel* lblUnit_;
  QLabel* lblComment_;
};

}  // namespace velmora
