#pragma once
// ProposalLinesForm: what the proposal wizard and the proposal editor share.
// The line editor (category, article, unit price, quantity, discount,
// details), the responsible, the contact, the submit button and the lines
// grid with its totals, over the form's own working copies of the lines:
// the store's lines change only through the service's answer, and what the
// user typed stays when the service refuses it.
#include <QString>
#include <QWidget>

#include "sales/proposalRules.h"
#include "sales/totals.h"

class QBoxLayout;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QVBoxLayout;

namespace velmora {

class ShellServices;

// The discount choices of a line editor ("None", "By value", "By %") in
// the user's language, the same in every sales form.
QString DiscountTypeCaption(int discountType, int languageIndex);

class ProposalLinesForm : public QWidget {
  Q_OBJECT
 public:
  // inEditor: the editor's wording of its checks and grid header.
  ProposalLinesForm(ShellServices& shell, bool inEditor, QWidget* parent = nullptr);

  // Contacts and catalogue categories again from the store.
  void FillClients();
  void FillCategories();
  // The data-changed codes: 2 the contacts, 1 the categories.
  void DataChanged(int kind);
  virtual void ApplyLanguage(int languageIndex);

  void cbCategoriesSelect(int index);
  void cbTypesSelect(int index);

  // What the line editor holds now.
  LineInput ReadLine() const;
  // The line check; a refusal is shown in a message box and the editor goes
  // back to the field at fault. True when the line may be added.
  bool CheckLine();
  // The grid again from the working lines, with the totals.
  void FillLinesGrid();
  // The editor's fields emptied: no category nor article, quantity 1,
  // empty price and details; the discount type as asked.
  void ClearLineEditor(bool keepDiscount);

  // The chosen contact's id, 0 for none.
  int SelectedClientId() const;
  bool SelectClient(int clientId);
  const JobList& lines() const { return lines_; }

  QGroupBox* gbCreateJobs;
  QLabel* lblCategories;
  QComboBox* cbCategories;
  QLabel* lblArticle;
  QComboBox* cbTypes;
  QLabel* lblAmount;
  QLineEdit* edtAmount;
  QLabel* lblNumber;
  QSpinBox* spinNumber;
  QLabel* lblDiscountType;
  QComboBox* cbDiscountType;
  QLineEdit* edtDiscount;
  QLabel* lblDetails;
  QPlainTextEdit* memoDetails;
  QPushButton* btnAddJob;
  QGroupBox* GroupBox1;
  QLineEdit* edtResponsible;
  QGroupBox* gbSubmit;
  QComboBox* cbClients;
  QPushButton* btnRun;
  QTableWidget* StringGrid1;

 signals:
  // The user submitted lines for that contact (the request went out).
  void submitted(int clientId);

 protected:
  // Sends the request; the lines stay whatever the answer. False when it
  // could not leave (the reason shown).
  bool Send(int command, const RequestData& data);
  void ShowMessage(const MessagePair& message);
  void SetCategory(int categoryId);
  void SetArticle(int articleId);
  int SelectedCategoryId() const;
  int SelectedArticleId() const;

  ShellServices& shell_;
  const bool inEditor_;
  JobList lines_;
  // Where the editor adds its line tree (above the line editor) and its
  // buttons (beside btnAddJob).
  QVBoxLayout* leftColumn_ = nullptr;
  QHBoxLayout* jobButtons_ = nullptr;

 private:
  void ShowDiscount();
};

}  // namespace velmora
