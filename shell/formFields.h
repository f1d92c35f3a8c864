#pragma once
// FormFields<R>: the widgets of an edit form bound to the members of a value
// struct R (often the record itself), so that a modify dialog shows a record
// with Load, and the form reads what was typed with Save, then validates and
// builds its request from R, without a line per widget:
//
//   FormFields<TClient> fields_;
//   fields_.Text(edtName, &TClient::legalName)
//          .Combo(cbType, &TClient::clientType)
//          .Check(chkSupplier, &TClient::positiveAsSupplier);
//   fields_.Load(*store.ClientById(id));   // modify: the record shown
//   TClient typed; fields_.Save(typed);      // OK: what the user typed
//
// Texts are UTF-8 as typed (the validation trims); amounts are read with
// ReadAmountText and an unreadable one is reported by BadAmounts, its member
// left as it was; dates are whole days.
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QLineEdit>
#include <QString>

#include <functional>
#include <string>
#include <vector>

#include "protocol/vdate.h"
#include "shell/formCheck.h"
#include "shell/utils.h"

namespace velmora {

template <class R>
class FormFields {
 public:
  // The text as typed.
  FormFields& Text(QLineEdit* edit, std::string R::*member) {
    Add(
        edit, [edit, member](const R& r) { edit->setText(QString::fromStdString(r.*member)); },
        [edit, member](R& r) { r.*member = edit->text().toStdString(); });
    return *this;
  }
  // The current index (-1 for none).
  FormFields& Combo(QComboBox* combo, int R::*member) {
    Add(
        combo, [combo, member](const R& r) { combo->setCurrentIndex(r.*member); },
        [combo, member](R& r) { r.*member = combo->currentIndex(); });
    return *this;
  }
  // The item whose data (an int, often a record id) is the value; -1 when
  // no item is current.
  FormFields& ComboData(QComboBox* combo, int R::*member) {
    Add(
        combo, [combo, member](const R& r) { combo->setCurrentIndex(combo->findData(r.*member)); },
        [combo, member](R& r) { r.*member = combo->currentIndex() < 0 ? -1 : combo->currentData().toInt(); });
    return *this;
  }
  FormFields& Check(QCheckBox* check, bool R::*member) {
    Add(
        check, [check, member](const R& r) { check->setChecked(r.*member); },
        [check, member](R& r) { r.*member = check->isChecked(); });
    return *this;
  }
  // The day of the date (the time of day dropped); no date shows the edit's
  // minimum date and reads back as no date.
  FormFields& Date(QDateEdit* edit, DateTime R::*member) {
    Add(
        edit,
        [edit, member](const R& r) {
          int y = 0, m = 0, d = 0;
          if (!(r.*member).IsZero() && DecodeDate(r.*member, y, m, d))
            edit->setDate(QDate(y, m, d));
          else
            edit->setDate(edit->minimumDate());
        },
        [edit, member](R& r) {
          const QDate d = edit->date();
          r.*member = !d.isValid() || d == edit->minimumDate() ? DateTime() : EncodeDate(d.year(), d.month(), d.day());
        });
    return *this;
  }
  // Shown with `decimals` decimals and grouped digits.
  FormFields& Amount(QLineEdit* edit, double R::*member, int decimals = 2) {
    Add(
        edit, [edit, member, decimals](const R& r) { edit->setText(QString::fromStdString(FormatAmount(decimals, r.*member))); },
        [edit, member](R& r) {
          double value = 0;
          if (ReadAmountText(edit->text().toStdString(), value)) r.*member = value;
        });
    amounts_.push_back(edit);
    return *this;
  }

  void Load(const R& record) const {
    for (const Binding& b : bindings_) b.load(record);
  }
  void Save(R& record) const {
    for (const Binding& b : bindings_) b.save(record);
  }
  // The amount edits whose text is no amount, in binding order.
  std::vector<QLineEdit*> BadAmounts() const {
    std::vector<QLineEdit*> bad;
    double ignored = 0;
    for (QLineEdit* e : amounts_)
      if (!ReadAmountText(e->text().toStdString(), ignored)) bad.push_back(e);
    return bad;
  }
  // The bound widgets, in binding order.
  std::vector<QWidget*> widgets() const {
    std::vector<QWidget*> out;
    for (const Binding& b : bindings_) out.push_back(b.widget);
    return out;
  }

 private:
  struct Binding {
    QWidget* widget;
    std::function<void(const R&)> load;
    std::function<void(R&)> save;
  };
  void Add(QWidget* widget, std::function<void(const R&)> load, std::function<void(R&)> save) {
    bindings_.push_back(Binding{widget, std::move(load), std::move(save)});
  }
  std::vector<Binding> bindings_;
  std::vector<QLineEdit*> amounts_;
};

}  // namespace velmora
