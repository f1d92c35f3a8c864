#pragma once
// File operations that refuse the one step a case names, as a locked file, a
// read-only folder or a full disk would.
#include <filesystem>
#include <string>

#include "updater/installFiles.h"

namespace velmora::testing {

enum class Refuse { Nothing, Copy, Permissions, Link, RenameClientAside, RenameIntoClient, RemoveOldBackup };

class FailingOps : public InstallFileOps {
 public:
  FailingOps(std::filesystem::path client, Refuse refuse) : client_(std::move(client)), refuse_(refuse) {}

  bool Copy(const std::filesystem::path& from, const std::filesystem::path& to) override {
    if (refuse_ == Refuse::Copy) {
      // A disk that filled up leaves part of the file behind.
      InstallFileOps::Copy(from, to);
      return false;
    }
    return InstallFileOps::Copy(from, to);
  }
  bool CopyPermissions(const std::filesystem::path& from, const std::filesystem::path& to) override {
    return refuse_ != Refuse::Permissions && InstallFileOps::CopyPermissions(from, to);
  }
  bool MakeRunnable(const std::filesystem::path& p) override {
    return refuse_ != Refuse::Permissions && InstallFileOps::MakeRunnable(p);
  }
  bool Link(const std::filesystem::path& existing, const std::filesystem::path& link) override {
    return refuse_ != Refuse::Link && InstallFileOps::Link(existing, link);
  }
  bool Rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
    if (refuse_ == Refuse::RenameClientAside && from == client_) return false;
    if (refuse_ == Refuse::RenameIntoClient && to == client_ && from == StagingPathFor(client_)) return false;
    return InstallFileOps::Rename(from, to);
  }
  bool Remove(const std::filesystem::path& p) override {
    if (refuse_ == Refuse::RemoveOldBackup && p == BackupPathFor(client_)) return false;
    return InstallFileOps::Remove(p);
  }

 private:
  std::filesystem::path client_;
  Refuse refuse_;
};

}  // namespace velmora::testing
