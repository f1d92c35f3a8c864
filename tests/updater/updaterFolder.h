#pragma once
// A throw-away program folder holding an old client and, when asked, a
// downloaded build.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace velmora::testing {

class UpdaterFolder {
 public:
  UpdaterFolder() {
    std::random_device rd;
    dir_ = std::filesystem::temp_directory_path() / ("velmora-updater-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(dir_);
  }
  ~UpdaterFolder() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  UpdaterFolder(const UpdaterFolder&) = delete;
  UpdaterFolder& operator=(const UpdaterFolder&) = delete;

  const std::filesystem::path& dir() const { return dir_; }
  std::filesystem::path operator/(const std::string& name) const { return dir_ / name; }

  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool Has(const std::string& name) const { return std::filesystem::exists(dir_ / name); }
  // The client as a runnable program, the way it was installed.
  void WriteClient(const std::string& name, const std::string& bytes) const {
    Write(name, bytes);
    std::filesystem::permissions(dir_ / name,
                                 std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                     std::filesystem::perms::group_exec);
  }
  bool Runnable(const std::string& name) const {
    return (std::filesystem::status(dir_ / name).permissions() & std::filesystem::perms::owner_exec) !=
           std::filesystem::perms::none;
  }
  // Names in the folder, to show that nothing was left behind.
  std::size_t FileCount() const {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir_), {}));
  }

 private:
  std::filesystem::path dir_;
};

}  // namespace velmora::testing
