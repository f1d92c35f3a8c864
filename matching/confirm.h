#pragma once
// The last question before a matching, an entry or a lettering leaves for the
// service: one more look, since a booking is undone only by another request.
#include <QDialog>

#include "shell/langDesc.h"

namespace velmora {

class ShellServices;

inline constexpr MessagePair msgConfirmCaption{"Confirmation", "Confirmation"};
inline constexpr MessagePair msgConfirmQuestion{"Etes vous sûr de vouloir valider ?",
                                                "Etes vous sûr de vouloir valider ?"};

class TfrmConfirm : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmConfirm(QWidget* parent = nullptr);
};

// true when the user pressed OK. A window whose confirm hook is set (the
// tests') answers in its place, with the question as its text.
bool ConfirmRequest(ShellServices& shell);

}  // namespace velmora
