/*
 * Puts a new build in place of the client by copy, backup and rename, undoing its steps on
 * failure. InstallBuild decides the order and does its file work through the InstallFileOps it is
 * given. The methods here wrap std::filesystem calls that report through an error code, so a
 * refused operation becomes a false that InstallBuild can roll back from.
 */
#include "updater/installFiles.h"

#include <system_error>

namespace velmora {

namespace fs = std::filesystem;

bool InstallFileOps::Exists(const fs::path& p) {
  std::error_code ec;
  // symlink_status does not follow links, so a dangling link counts as present and is removed like
  // any leftover file.
  return fs::exists(fs::symlink_status(p, ec));
}

bool InstallFileOps::Copy(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  return fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec) && !ec;
}

bool InstallFileOps::CopyPermissions(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  const fs::file_status st = fs::status(from, ec);
  if (ec) return false;
  fs::permissions(to, st.permissions(), fs::perm_options::replace, ec);
  return !ec;
}

bool InstallFileOps::MakeRunnable(const fs::path& p) {
  std::error_code ec;
  // Adds to the bits already there: a copy with mode 0600 ends up 0755.
  fs::permissions(p,
                  fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                      fs::perms::others_read | fs::perms::others_exec,
                  fs::perm_options::add, ec);
  return !ec;
}

bool InstallFileOps::Link(const fs::path& existing, const fs::path& link) {
  std::error_code ec;
  fs::create_hard_link(existing, link, ec);
  return !ec;
}

bool InstallFileOps::Rename(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::rename(from, to, ec);
  return !ec;
}

bool InstallFileOps::Remove(const fs::path& p) {
  std::error_code ec;
  // Removing a missing file sets no error and so returns true, which lets cleanup run before a
  // staging file was made.
  fs::remove(p, ec);
  return !ec;
}

InstallFileOps& RealInstallFileOps() {
  static InstallFileOps ops;
  return ops;
}

KeepOldBy DefaultKeepOldBy() {
#ifdef _WIN32
  return KeepOldBy::RenameAside;
#else
  return KeepOldBy::HardLink;
#endif
}

fs::path StagingPathFor(const fs::path& client) {
  fs::path p = client;
  // Appends to the whole name, so Velmora.exe gives Velmora.exe.new in the same folder.
  p += ".new";
  return p;
}

fs::path BackupPathFor(const fs::path& client) {
  fs::path p = client;
  p += ".old";
  return p;
}

bool InstallBuild(const fs::path& source, const fs::path& client, InstallFileOps& ops, KeepOldBy keep) {
  const fs::path staging = StagingPathFor(client);
  const fs::path backup = BackupPathFor(client);
  auto dropStaging = [&] {
    ops.Remove(staging);
    return false;
  };

  // A staging file left by an interrupted run is never trusted.
  if (ops.Exists(staging) && !ops.Remove(staging)) return false;
  if (!ops.Copy(source, staging)) return dropStaging();
  const bool hadClient = ops.Exists(client);
  if (!(hadClient ? ops.CopyPermissions(client, staging) : ops.MakeRunnable(staging))) return dropStaging();

  bool renamedAside = false;
  if (hadClient) {
    if (ops.Exists(backup) && !ops.Remove(backup)) return dropStaging();
    // RenameAside never tries the link, and a failed link falls back to renaming. Only the rename
    // leaves the client's name empty, which the rollback below must know.
    if (keep != KeepOldBy::HardLink || !ops.Link(client, backup)) {
      if (!ops.Rename(client, backup)) return dropStaging();
      renamedAside = true;
    }
  }

  if (!ops.Rename(staging, client)) {
    if (renamedAside) ops.Rename(backup, client);
    else if (hadClient) ops.Remove(backup);
    return dropStaging();
  }
  // On Windows this fails while the old client still runs; the next install
  // removes it.
  if (hadClient) ops.Remove(backup);
  return true;
}

}  // namespace velmora
