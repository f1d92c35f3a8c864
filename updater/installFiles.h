#pragma once
// Replacing the client's executable by a downloaded build without ever
// leaving the folder without a client that starts.
//
// The new build is first copied beside the client under a staging name and
// given the client's permissions (a download carries none that let it run).
// The old client is then kept under a backup name and the staged copy is
// renamed over the client: the rename is the one step that swaps the file, in
// the same folder so it never crosses file systems. When that rename fails
// the old client goes back to its name; the backup is removed only once the
// new client is in place.
//
// Keeping the old client: a second hard link where the system allows it, so
// that on POSIX systems the client's name always points at a whole file (the
// rename over it is atomic). Windows refuses to overwrite or delete a running
// executable but lets it be renamed, so there the old client is renamed
// aside instead (KeepOldBy::RenameAside) and the new one takes the freed
// name; a backup left behind by a still-running old client is removed at the
// next install.
#include <filesystem>
#include <string>

namespace velmora {

// The file operations the install needs, so that a test can make any one of
// them fail as a locked file or a read-only folder would. Each returns false
// and leaves the file system as it was on failure.
class InstallFileOps {
 public:
  virtual ~InstallFileOps() = default;
  virtual bool Exists(const std::filesystem::path& p);
  virtual bool Copy(const std::filesystem::path& from, const std::filesystem::path& to);
  virtual bool CopyPermissions(const std::filesystem::path& from, const std::filesystem::path& to);
  virtual bool MakeRunnable(const std::filesystem::path& p);
  virtual bool Link(const std::filesystem::path& existing, const std::filesystem::path& link);
  virtual bool Rename(const std::filesystem::path& from, const std::filesystem::path& to);
  virtual bool Remove(const std::filesystem::path& p);
};

InstallFileOps& RealInstallFileOps();

enum class KeepOldBy { HardLink, RenameAside };

// The strategy the system running the updater needs.
KeepOldBy DefaultKeepOldBy();

// The names used beside the client.
std::filesystem::path StagingPathFor(const std::filesystem::path& client);
std::filesystem::path BackupPathFor(const std::filesystem::path& client);

// Puts a copy of source in place of client (which may not exist yet). False
// when anything failed; the client is then the one that was there before.
bool InstallBuild(const std::filesystem::path& source, const std::filesystem::path& client,
                  InstallFileOps& ops, KeepOldBy keep);

}  // namespace velmora
