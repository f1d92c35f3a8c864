#pragma once
// What the program remembers for its user between runs: the window's
// geometry and maximised state, the colour style, the language, the last
// login name (never the password) and the server of the last sign-in. Kept
// in the user's own settings ("Software\Kerbridge\Velmora" of the user's
// registry on Windows, the user's configuration folder elsewhere).
#include <QByteArray>
#include <QString>

#include <memory>

class QSettings;

namespace velmora {

class UserSettings {
 public:
  // iniFile replaces the user's native settings (tests, a portable install).
  explicit UserSettings(const QString& iniFile = {});
  ~UserSettings();
  UserSettings(const UserSettings&) = delete;
  UserSettings& operator=(const UserSettings&) = delete;

  // Empty before the first run ended.
  QByteArray geometry() const;
  // True before the first run ended: the window opens its session maximised.
  bool maximized() const;
  void setWindow(const QByteArray& geometry, bool maximized);

  // -1 when nothing valid is remembered.
  int style() const;
  void setStyle(int index);
  int language() const;
  void setLanguage(int index);

  QString lastLogin() const;
  void setLastLogin(const QString& login);
  QString serverAddress() const;
  void setServerAddress(const QString& address);

  // Writes what was set; false when the store refused it.
  bool sync();

 private:
  std::unique_ptr<QSettings> settings_;
};

}  // namespace velmora
