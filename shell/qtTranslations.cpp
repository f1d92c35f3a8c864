/*
 * Keeps at most one Qt translator installed in the application and swaps it when the language
 * changes.
 */
#include "shell/qtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

#include "shell/langDesc.h"

namespace velmora {

namespace {
// Returned by reference so that UseQtTranslations can replace the stored pointer in place.
QTranslator*& Installed() {
  static QTranslator* installed = nullptr;
  return installed;
}
}  // namespace

bool UseQtTranslations(int languageIndex) {
  QTranslator*& installed = Installed();
  // This also runs when French is chosen again, so the catalogue is then loaded afresh.
  if (installed) {
    QCoreApplication::removeTranslator(installed);
    delete installed;
    installed = nullptr;
  }
  if (languageIndex != kLanguageFrench) return true;

  auto translator = std::make_unique<QTranslator>();
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  const QLocale french(QLocale::French, QLocale::France);
  // "qt" gathers every installed module's catalogue; "qtbase" alone is
  // enough for the standard buttons and dialogs.
  if (!translator->load(french, QStringLiteral("qt"), QStringLiteral("_"), folder) &&
      !translator->load(french, QStringLiteral("qtbase"), QStringLiteral("_"), folder))
    return false;
  // The application does not own an installed translator: the unique_ptr frees it if installing
  // fails, otherwise the next call deletes it.
  if (!QCoreApplication::installTranslator(translator.get())) return false;
  installed = translator.release();
  return true;
}

}  // namespace velmora
