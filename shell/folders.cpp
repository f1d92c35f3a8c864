/*
 * Works out where the program keeps its files. A folder comes from an override set in the program,
 * else from its environment variable, else from a platform default, and the lookup runs again on
 * each call, so a changed override takes effect at once. The overrides and the captured start
 * directory sit in one process-wide State(). The lookups only compute a path;
 * EnsureLocalDataFolder alone creates a directory.
 */
#include "shell/folders.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <system_error>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace velmora {

namespace fs = std::filesystem;

namespace {

struct Overrides {
  fs::path program, localData, temp, user;
  std::optional<fs::path> capturedProgram;
};

Overrides& State() {
  static Overrides state;
  return state;
}

// Gives the live slot, so that Chosen reads and SetFolderOverride writes through the same mapping.
fs::path* OverrideSlot(FolderKind kind) {
  switch (kind) {
    case FolderKind::Program:
      return &State().program;
    case FolderKind::LocalData:
      return &State().localData;
    case FolderKind::Temp:
      return &State().temp;
    case FolderKind::User:
      return &State().user;
  }
  return nullptr;
}

fs::path FromEnvironment(const char* name) {
#ifdef _WIN32
  // The wide environment keeps non-ASCII folder names intact.
  std::wstring wide(name, name + std::char_traits<char>::length(name));
  const wchar_t* value = _wgetenv(wide.c_str());
  // A variable that is set but empty counts as unset; otherwise the empty path would hide the
  // default.
  return value != nullptr && *value != L'\0' ? fs::path(value) : fs::path();
#else
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? fs::path(value) : fs::path();
#endif
}

// An empty result means that neither source names a folder, and callers take it as the cue for
// their default.
fs::path Chosen(FolderKind kind, const char* envName) {
  const fs::path& set = *OverrideSlot(kind);
  if (!set.empty()) return set;
  return FromEnvironment(envName);
}

#ifdef _WIN32
fs::path ProgramFilesFolder() {
  wchar_t buffer[MAX_PATH * 2];
  // RegGetValueW counts in bytes, not in characters.
  DWORD size = sizeof buffer;
  if (RegGetValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion", L"ProgramFilesDir",
                   RRF_RT_REG_SZ, nullptr, buffer, &size) == ERROR_SUCCESS)
    return fs::path(buffer);
  fs::path env = FromEnvironment("ProgramFiles");
  return env.empty() ? fs::path(L"C:\\Program Files") : env;
}
#endif

}  // namespace

void CaptureProgramFolder() {
  std::error_code ec;
  fs::path current = fs::current_path(ec);
  // A failed query leaves an earlier capture in place.
  if (!ec) State().capturedProgram = current;
}

fs::path ProgramFolder() {
  fs::path chosen = Chosen(FolderKind::Program, "VELMORA_PROGRAM_DIR");
  if (!chosen.empty()) return chosen;
  // Without a capture at start-up, the first call that needs the directory fixes it for later
  // ones; "." stands in if it can't be read.
  if (!State().capturedProgram) CaptureProgramFolder();
  return State().capturedProgram.value_or(fs::path("."));
}

fs::path UpdateFolder(const fs::path& executableFolder) {
  fs::path chosen = Chosen(FolderKind::Program, "VELMORA_PROGRAM_DIR");
  return chosen.empty() ? executableFolder : chosen;
}

fs::path LocalDataFolder() {
  fs::path chosen = Chosen(FolderKind::LocalData, "VELMORA_DATA_DIR");
  if (!chosen.empty()) return chosen;
#ifdef _WIN32
  return ProgramFilesFolder() / "Kerbridge";
#else
  fs::path base = FromEnvironment("XDG_DATA_HOME");
  // The XDG rules have relative values ignored: with XDG_DATA_HOME=data and HOME=/home/u the
  // result is /home/u/.local/share/Kerbridge.
  if (base.empty() || base.is_relative()) {
    fs::path home = FromEnvironment("HOME");
    base = home.empty() ? TempFolder() : home / ".local" / "share";
  }
  return base / "Kerbridge";
#endif
}

fs::path TempFolder() {
  fs::path chosen = Chosen(FolderKind::Temp, "VELMORA_TEMP_DIR");
  if (!chosen.empty()) return chosen;
  std::error_code ec;
  fs::path temp = fs::temp_directory_path(ec);
  return ec ? fs::path(".") : temp;
}

fs::path UserFolder() {
  fs::path chosen = Chosen(FolderKind::User, "VELMORA_USER_DIR");
  if (!chosen.empty()) return chosen;
#ifdef _WIN32
  fs::path base = FromEnvironment("LOCALAPPDATA");
  if (base.empty()) base = FromEnvironment("APPDATA");
#else
  fs::path base = FromEnvironment("XDG_CONFIG_HOME");
  // An empty path is relative too, so unset and relative values both go on to HOME.
  if (base.is_relative()) base.clear();
  if (base.empty()) {
    fs::path home = FromEnvironment("HOME");
    if (!home.empty()) base = home / ".config";
  }
#endif
  // Without a home of its own the user has nothing better than the temporary folder.
  return base.empty() ? TempFolder() : base / "Kerbridge";
}

bool IsSharedWithOtherUsers(const fs::path& folder) {
  std::error_code ec;
#ifdef _WIN32
  // Permissions say little here: the per-user temporary folder lies in the
  // profile, a machine-wide one (C:\Windows\Temp) does not.
  const fs::path profile = FromEnvironment("USERPROFILE");
  if (profile.empty()) return false;
  // Links and ".." are resolved first, since the comparison below goes by path components; the
  // tail need not exist.
  const fs::path a = fs::weakly_canonical(folder, ec);
  const fs::path b = fs::weakly_canonical(profile, ec);
  return std::mismatch(b.begin(), b.end(), a.begin(), a.end()).first != b.end();
#else
  const fs::file_status status = fs::status(folder, ec);
  if (ec) return false;
  // Mode 1777 has the write bit for others and gives true; 0700 gives false.
  return (status.permissions() & fs::perms::others_write) != fs::perms::none;
#endif
}

fs::path LayoutSettingsFolder() {
  // Asked here as well as in TempFolder, whose result doesn't tell a chosen folder from the
  // system's.
  const fs::path chosen = Chosen(FolderKind::Temp, "VELMORA_TEMP_DIR");
  if (!chosen.empty()) return chosen;
  const fs::path temp = TempFolder();
  return IsSharedWithOtherUsers(temp) ? UserFolder() : temp;
}

void SetFolderOverride(FolderKind kind, const fs::path& path) {
  if (fs::path* slot = OverrideSlot(kind)) *slot = path;
}

bool EnsureLocalDataFolder(std::string& error) {
  fs::path folder = LocalDataFolder();
  std::error_code ec;
  if (fs::is_directory(folder, ec)) return true;
  fs::create_directories(folder, ec);
  // The directory itself is the test, so one that another process made in the meantime counts as
  // success.
  if (fs::is_directory(folder, ec)) return true;
  error = "Can not create " + folder.string();
  return false;
}

}  // namespace velmora
