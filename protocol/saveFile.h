#pragma once
// The one way the program writes a file it keeps: whole or not at all. The
// bytes go to a temporary file beside the target (same folder, so the last
// step never crosses file systems), which replaces the target only once it
// was written, flushed and closed without error. On any failure the target
// is left exactly as it was and the temporary file is removed.
//
// Every writer of the client, the probe and the service goes through here:
// settings files, keys, service files, workbooks, downloaded documents.
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace velmora {

class SaveFile {
 public:
  explicit SaveFile(std::filesystem::path target);
  ~SaveFile();  // an uncommitted file is discarded
  SaveFile(const SaveFile&) = delete;
  SaveFile& operator=(const SaveFile&) = delete;

  // Creates the temporary file. False (with error()) when the folder cannot
  // take it.
  bool Open();
  // Appends bytes. False once any write failed; later writes do nothing.
  bool Write(std::string_view bytes);
  // Flushes and closes the temporary file and moves it over the target. The
  // temporary file is gone afterwards, whatever the outcome.
  bool Commit();
  // Drops what was written; the target stays as it was.
  void Discard();

  // Flushes and closes the stream, keeping the temporary file: for a library
  // that writes the file itself by name (Open(), ReleaseStream(), let it
  // write tempPath(), Commit()) or for setting the file's permissions first.
  void ReleaseStream();
  const std::filesystem::path& tempPath() const { return temp_; }
  const std::filesystem::path& target() const { return target_; }
  const std::string& error() const { return error_; }

 private:
  void Fail(std::string why);

  std::filesystem::path target_;
  std::filesystem::path temp_;
  std::ofstream out_;
  std::string error_;
  bool open_ = false;
  bool failed_ = false;
};

// A name for a temporary file beside target that no other writer (of this
// process or another) uses: the target's name, a random part and ".tmp".
std::filesystem::path UniqueTempPathBeside(const std::filesystem::path& target);

// The whole file in one call.
bool WriteFileWhole(const std::filesystem::path& target, std::string_view bytes, std::string& error);
// A copy of source that appears at target whole or not at all.
bool CopyFileWhole(const std::filesystem::path& source, const std::filesystem::path& target,
                   std::string& error);

}  // namespace velmora
