#pragma once
// The program's folders.
//
// - Program folder: the current directory when the program starts (the
//   updater is looked for there and the update file is written there).
// - Local data folder: downloaded PDFs, logos, help texts. On Windows the
//   machine's Program Files folder (registry value "ProgramFilesDir") +
//   "Kerbridge"; elsewhere the XDG data folder ($XDG_DATA_HOME, else
//   ~/.local/share) + "Kerbridge".
// - Temporary folder: the system's folder for temporary files.
// - User folder: the user's own configuration folder + "Kerbridge"
//   (%LOCALAPPDATA% on Windows, $XDG_CONFIG_HOME or ~/.config elsewhere).
//
// Each can be overridden, by SetFolderOverride (tests) or by the environment
// variables VELMORA_PROGRAM_DIR, VELMORA_DATA_DIR, VELMORA_TEMP_DIR and
// VELMORA_USER_DIR (a portable install, a second instance with its own data).
#include <filesystem>
#include <string>

namespace velmora {

enum class FolderKind { Program, LocalData, Temp, User };

// Remembers the current directory as the program folder; call once at
// start-up, before anything changes the current directory.
void CaptureProgramFolder();

std::filesystem::path ProgramFolder();
// Where an update goes: the running program's own folder (its file is the
// one replaced, the updater lives beside it), whatever the current
// directory was at start-up; a chosen program folder still wins.
std::filesystem::path UpdateFolder(const std::filesystem::path& executableFolder);
std::filesystem::path LocalDataFolder();
std::filesystem::path TempFolder();
std::filesystem::path UserFolder();

// True when other users of the machine may write into the folder: on
// Windows when it lies outside the user's profile, elsewhere when its
// permissions let others write (the shared /tmp).
bool IsSharedWithOtherUsers(const std::filesystem::path& folder);

// Where the layout settings file lives: the temporary folder, unless it is
// the system's and shared by every user of the machine; then the user
// folder. A temporary folder chosen by override or environment is used as
// it is.
std::filesystem::path LayoutSettingsFolder();

// An empty path removes the override.
void SetFolderOverride(FolderKind kind, const std::filesystem::path& path);

// Creates the local data folder when missing. False with
// error = "Can not create " + the folder's path when that fails.
bool EnsureLocalDataFolder(std::string& error);

}  // namespace velmora
