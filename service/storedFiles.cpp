/*
 * Creates owner-only folders and writes files through SaveFile; WriteStoredFile chains the two
 * steps and reports only success or failure, not the reason.
 */
#include "service/storedFiles.h"

#include "protocol/saveFile.h"

namespace velmora {

namespace fs = std::filesystem;

bool MakePrivateFolder(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  // This test decides, not the result of create_directories: a folder already there passes, a
  // plain file of that name fails.
  if (!fs::is_directory(folder, ec)) return false;
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
  return true;
}

bool WritePrivateFile(const fs::path& target, std::string_view bytes, std::string& error) {
  SaveFile file(target);
  if (!file.Open()) {
    error = file.error();
    return false;
  }
  // The temporary file is empty yet; the rename keeps its permissions.
  std::error_code ec;
  fs::permissions(file.tempPath(), fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ec);
  if (!file.Write(bytes) || !file.Commit()) {
    error = file.error();
    return false;
  }
  return true;
}

bool WriteStoredFile(const std::string& path, std::string_view bytes) {
  const fs::path target(path);
  // A path without a folder part has an empty parent and is refused here.
  if (!MakePrivateFolder(target.parent_path())) return false;
  std::string error;
  return WritePrivateFile(target, bytes, error);
}

}  // namespace velmora
