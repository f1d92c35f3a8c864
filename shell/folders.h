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
//
// Each can be overridden, by SetFolderOverride (tests) or by the environment
// variables VELMORA_PROGRAM_DIR, VELMORA_DATA_DIR and VELMORA_TEMP_DIR (a
// portable install, a second instance with its own data).
#include <filesystem>
#include <string>

namespace velmora {

enum class FolderKind { Program, LocalData, Temp };

// Remembers the current directory as the program folder; call once at
// start-up, before anything changes the current directory.
void CaptureProgramFolder();

std::filesystem::path ProgramFolder();
std::filesystem::path LocalDataFolder();
std::filesystem::path TempFolder();

// An empty path removes the override.
void SetFolderOverride(FolderKind kind, const std::filesystem::path& path);

// Creates the local data folder when missing. False with
// error = "Can not create " + the folder's path when that fails.
bool EnsureLocalDataFolder(std::string& error);

}  // namespace velmora
