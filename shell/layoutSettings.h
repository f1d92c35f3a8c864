#pragma once
// The layout settings file, the displayed-version store and the password
// check of the settings dialog.
//
// The settings file ("velmora_settings.xml" in the temporary folder) keeps the
// columns of every list screen between runs. Its bytes are fixed: plain 8-bit
// XML without declaration, one piece per line, each piece ended by CR alone,
// the last by CR LF:
//   <modules>
//   <module id="TAG" sortid="ID">
//   <col id="ID" width="W"  checked="0|1" numeric="0|1"/>      (two blanks before checked)
//   </module>
//   </modules>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/columns.h"

namespace velmora {

inline constexpr std::string_view kLayoutSettingsFileName = "velmora_settings.xml";

// What a registered screen lends the settings file. Screens without a column
// model have columns == nullptr or columns->hasColumns false.
struct LayoutScreen {
  int moduleTag = 0;
  ColumnModel* columns = nullptr;
  // The list view's current column widths, one per visible column in order.
  std::vector<int> listViewWidths;
  // Rebuilds the list view from the model after reading (may be empty).
  std::function<void()> applyColumns;
};

// The col pieces of one model: the list view's width for a visible column
// (matched in order), the stored width for a hidden one.
std::string WriteColumnsXml(const ColumnModel& model, const std::vector<int>& listViewWidths);

// The whole file, for the screens in registration order.
std::string BuildLayoutSettings(const std::vector<LayoutScreen>& screens);

// One module of a settings file as read.
struct LayoutColumnEntry {
  int id = 0;
  int width = 0;
  bool checked = false;
  bool numeric = false;
};
struct LayoutModuleEntry {
  int id = 0;
  std::vector<LayoutColumnEntry> cols;
};

// Reads the modules in file order. Returns false at the first piece that
// cannot be read (not XML, a module or col without an integer id or width);
// out then holds the modules and columns read before it. When wanted is
// given, the columns of a module it refuses are not read at all (so they
// cannot stop the reading either); the module is still listed, without cols.
bool ParseLayoutSettings(std::string_view text, std::vector<LayoutModuleEntry>& out,
                         const std::function<bool(int moduleId)>& wanted = {});

// For each module, the first screen with that tag takes each col through
// SetColumn (visible = checked, order = position from 1), then its columns
// are sorted by order and applyColumns runs. Unknown tags and column ids
// change nothing.
void ApplyLayoutSettings(const std::vector<LayoutModuleEntry>& modules, std::vector<LayoutScreen>& screens);

// Start-up: reads the file when it exists and applies what could be read; a
// missing or damaged file leaves the default columns. False when nothing was
// read completely.
bool LoadLayoutSettings(const std::filesystem::path& file, std::vector<LayoutScreen>& screens);

// Closing: writes the file whole (temporary file beside it, then rename) or
// leaves the previous one. False on failure; the caller ignores it.
bool SaveLayoutSettings(const std::filesystem::path& file, const std::vector<LayoutScreen>& screens);

// --- the version whose what's-new text was last shown ---

// A per-machine store of one text value ("DisplayedVersion" under
// "Software\Kerbridge"). The Qt shell implements it over QSettings; tests
// use MemoryDisplayedVersionStore.
class DisplayedVersionStore {
 public:
  virtual ~DisplayedVersionStore() = default;
  // "" when the value was never written or cannot be read.
  virtual std::string ReadDisplayedVersion() const = 0;
  virtual bool WriteDisplayedVersion(std::string_view version) = 0;
};

class MemoryDisplayedVersionStore final : public DisplayedVersionStore {
 public:
  std::string value;
  std::string ReadDisplayedVersion() const override { return value; }
  bool WriteDisplayedVersion(std::string_view version) override {
    value = std::string(version);
    return true;
  }
};

// Exact comparison with the stored value.
bool DisplayedVersionIs(const DisplayedVersionStore& store, std::string_view version);
void SetDisplayedVersion(DisplayedVersionStore& store, std::string_view version);

// --- the password change of the settings dialog ---

enum class PasswordCheck {
  Passed,
  Incomplete,    // an edit is empty after trimming: fails without a message
  NotConfirmed,  // new password and confirmation differ (untrimmed)
  WrongCurrent,  // the current password (untrimmed) is not the session's
};

PasswordCheck CheckPasswordChange(std::string_view currentPassword, std::string_view newPassword,
                                  std::string_view confirmation, std::string_view loginPassword);
// "Confirmed password is not same", "Password is wrong", or "" for the
// results shown without a message.
std::string_view PasswordCheckMessage(PasswordCheck result);

}  // namespace velmora
