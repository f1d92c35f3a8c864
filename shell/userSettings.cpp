/*
 * Reads and writes the user's remembered choices through one QSettings object, held for the
 * lifetime of UserSettings. Getters supply a fallback when a key is absent, and the two index
 * getters also filter the stored value through IndexIn. Setters store what they are given; sync
 * pushes it to the store and reports the outcome.
 */
#include "shell/userSettings.h"

#include <QSettings>

#include "shell/styles.h"

namespace velmora {

namespace {

// A key that was never stored arrives as an invalid QVariant, for which toInt clears ok, so it
// gives -1 like text or an index out of range. With count 2, a stored 1 is returned and a stored 2
// gives -1.
int IndexIn(const QVariant& value, int count) {
  bool ok = false;
  const int index = value.toInt(&ok);
  return ok && index >= 0 && index < count ? index : -1;
}

}  // namespace

UserSettings::UserSettings(const QString& iniFile)
    : settings_(iniFile.isEmpty() ? std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                                                  QStringLiteral("Kerbridge"), QStringLiteral("Velmora"))
                                  : std::make_unique<QSettings>(iniFile, QSettings::IniFormat)) {}

// Defined here because the header only declares QSettings, and unique_ptr needs the complete type
// to delete it.
UserSettings::~UserSettings() = default;

QByteArray UserSettings::geometry() const { return settings_->value(QStringLiteral("Window/Geometry")).toByteArray(); }

bool UserSettings::maximized() const { return settings_->value(QStringLiteral("Window/Maximized"), true).toBool(); }

void UserSettings::setWindow(const QByteArray& geometry, bool maximized) {
  settings_->setValue(QStringLiteral("Window/Geometry"), geometry);
  settings_->setValue(QStringLiteral("Window/Maximized"), maximized);
}

int UserSettings::style() const { return IndexIn(settings_->value(QStringLiteral("Style")), kStyleCount); }

// The index is stored unchecked; style() checks the range when reading it back.
void UserSettings::setStyle(int index) { settings_->setValue(QStringLiteral("Style"), index); }

// 0 English, 1 French, as the message tables count them.
int UserSettings::language() const { return IndexIn(settings_->value(QStringLiteral("Language")), 2); }

void UserSettings::setLanguage(int index) { settings_->setValue(QStringLiteral("Language"), index); }

QString UserSettings::lastLogin() const { return settings_->value(QStringLiteral("LastLogin")).toString(); }

void UserSettings::setLastLogin(const QString& login) { settings_->setValue(QStringLiteral("LastLogin"), login); }

QString UserSettings::serverAddress() const { return settings_->value(QStringLiteral("ServerAddress")).toString(); }

void UserSettings::setServerAddress(const QString& address) {
  settings_->setValue(QStringLiteral("ServerAddress"), address);
}

bool UserSettings::sync() {
  settings_->sync();
  // QSettings::sync returns nothing itself, so its outcome has to be asked from status afterwards.
  return settings_->status() == QSettings::NoError;
}

}  // namespace velmora
