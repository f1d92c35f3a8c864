#include "shell/exchangeCancelButton.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include "shell/langDesc.h"

namespace velmora {

namespace {
// Beside the login panel's own "Annuler" (which ends the program), the hint
// says which one this is.
constexpr MessagePair kCancelExchangeHint{"Stop waiting for the service's answer",
                                          "Ne plus attendre la réponse du service"};

QString Text(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }
}  // namespace

ExchangeCancelButton::ExchangeCancelButton(std::function<void()> cancel, QWidget* parent)
    : QPushButton(parent), cancel_(std::move(cancel)) {
  setObjectName(QStringLiteral("btnCancelExchange"));
  setFocusPolicy(Qt::StrongFocus);
  setAutoDefault(false);
  connect(this, &QPushButton::clicked, this, [this] {
    if (cancel_) cancel_();
  });
  ApplyLanguage(LanguageIndex());
  hide();
}

void ExchangeCancelButton::AlsoCancelWith(QAbstractButton* button) {
  others_.append(button);
  connect(button, &QAbstractButton::clicked, this, [this] {
    if (cancel_) cancel_();
  });
}

void ExchangeCancelButton::ApplyLanguage(int index) {
  const int language = index == kLanguageEnglish ? kLanguageEnglish : kLanguageFrench;
  setText(Text(msgCancel[language]));
  setAccessibleName(text());
  setToolTip(Text(kCancelExchangeHint[language]));
  setAccessibleDescription(toolTip());
}

void ExchangeCancelButton::ExchangeStarted() {
  setEnabled(true);
  show();
}

void ExchangeCancelButton::ExchangeEnded() {
  // Focus left on a hidden button would be lost for the keyboard user.
  if (hasFocus()) focusNextChild();
  hide();
}

bool ExchangeCancelButton::RunSynchronous(const std::function<bool()>& transfer) {
  const bool wasVisible = isVisible();
  ExchangeStarted();
  synchronous_ = true;
  QCoreApplication::instance()->installEventFilter(this);
  const bool ok = transfer();
  QCoreApplication::instance()->removeEventFilter(this);
  synchronous_ = false;
  if (!wasVisible) ExchangeEnded();
  return ok;
}

void ExchangeCancelButton::Pump() {
  // Input passes only through eventFilter while a synchronous transfer waits.
  QCoreApplication::processEvents(synchronous_ ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents, 20);
}

bool ExchangeCancelButton::eventFilter(QObject* watched, QEvent* event) {
  if (!synchronous_) return false;
  switch (event->type()) {
    case QEvent::KeyPress:
      if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        if (cancel_) cancel_();
      }
      return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
      // The window system's windows hand the event on to the widget under
      // the pointer or with the focus; only this button may take it.
      if (watched->isWindowType() || watched == this) return false;
      for (const QPointer<QAbstractButton>& other : others_)
        if (watched == other.data()) return false;
      return true;
    default:
      return false;
  }
}

}  // namespace velmora
