#pragma once
// The cancel button beside the status bar's busy indicator: while an
// exchange with the service runs, the user can give it up instead of waiting
// for a server that does not answer. A worker exchange leaves the window
// usable, so the button is an ordinary one in the tab order. While a
// synchronous transfer waits, the window takes no input but a click on this
// button or the Escape key, so nothing else can start under the transfer.
#include <QList>
#include <QPointer>
#include <QPushButton>

#include <functional>

namespace velmora {

class ExchangeCancelButton : public QPushButton {
  Q_OBJECT
 public:
  // cancel abandons the running exchange (CommandChannel::CancelExchange).
  ExchangeCancelButton(std::function<void()> cancel, QWidget* parent);

  // Another cancel button of the busy area (the progress window's): it
  // cancels the running exchange too, and takes clicks during a synchronous
  // transfer.
  void AlsoCancelWith(QAbstractButton* button);

  // Caption and accessible name in the language of the index.
  void ApplyLanguage(int index);
  // Offered from the start of an exchange to its end.
  void ExchangeStarted();
  void ExchangeEnded();

  // Runs a synchronous transfer with the button offered; Pump() is its wait
  // pump, keeping the window painted.
  bool RunSynchronous(const std::function<bool()>& transfer);
  void Pump();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<void()> cancel_;
  QList<QPointer<QAbstractButton>> others_;
  bool synchronous_ = false;
};

}  // namespace velmora
