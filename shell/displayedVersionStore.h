#pragma once
// The displayed version kept with QSettings: the string value
// "DisplayedVersion" of the key "Software\Kerbridge" under the machine's
// root of the registry on Windows (the user's root when the machine's may
// not be written), and the organisation's settings file of the user
// elsewhere.
#include <QString>

#include <string>
#include <string_view>

#include "shell/layoutSettings.h"

namespace velmora {

class QSettingsDisplayedVersionStore final : public DisplayedVersionStore {
 public:
  // iniFile replaces the native store (tests, a portable install).
  explicit QSettingsDisplayedVersionStore(QString iniFile = {});
  std::string ReadDisplayedVersion() const override;
  bool WriteDisplayedVersion(std::string_view version) override;

 private:
  QString iniFile_;
};

}  // namespace velmora
