#include "shell/displayedVersionStore.h"

#include <QSettings>

#include <memory>
#include <vector>

namespace velmora {

namespace {

const QString kValueName = QStringLiteral("DisplayedVersion");

// Where the value is looked for, in order. Each QSettings is built on an
// explicit path so that the key is exactly "Software\Kerbridge": an
// organisation-only QSettings would add an "OrganizationDefaults" subkey.
std::vector<std::unique_ptr<QSettings>> Stores(const QString& iniFile) {
  std::vector<std::unique_ptr<QSettings>> out;
  if (!iniFile.isEmpty()) {
    out.push_back(std::make_unique<QSettings>(iniFile, QSettings::IniFormat));
    return out;
  }
#ifdef _WIN32
  out.push_back(
      std::make_unique<QSettings>(QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Kerbridge"), QSettings::NativeFormat));
  out.push_back(
      std::make_unique<QSettings>(QStringLiteral("HKEY_CURRENT_USER\\Software\\Kerbridge"), QSettings::NativeFormat));
#else
  // No registry: the organisation's file in the user's configuration folder.
  out.push_back(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Kerbridge")));
#endif
  return out;
}

}  // namespace

QSettingsDisplayedVersionStore::QSettingsDisplayedVersionStore(QString iniFile) : iniFile_(std::move(iniFile)) {}

std::string QSettingsDisplayedVersionStore::ReadDisplayedVersion() const {
  // The user's own value exists only while the machine's could not be
  // written, so it is the newer one.
  const auto stores = Stores(iniFile_);
  for (auto it = stores.rbegin(); it != stores.rend(); ++it) {
    const QString value = (*it)->value(kValueName).toString();
    if (!value.isEmpty()) return value.toStdString();
  }
  return {};
}

bool QSettingsDisplayedVersionStore::WriteDisplayedVersion(std::string_view version) {
  // The machine's key first; a user without the right to write it keeps the
  // value under its own root rather than seeing the notes at every sign-in.
  const QString value = QString::fromUtf8(version.data(), static_cast<qsizetype>(version.size()));
  const auto stores = Stores(iniFile_);
  for (size_t i = 0; i < stores.size(); ++i) {
    stores[i]->setValue(kValueName, value);
    stores[i]->sync();
    if (stores[i]->status() != QSettings::NoError) continue;
    for (size_t j = i + 1; j < stores.size(); ++j) {
      stores[j]->remove(kValueName);
      stores[j]->sync();
    }
    return true;
  }
  return false;
}

}  // namespace velmora
