/*
 * Writes a file through a temporary one beside it, which is moved over the target at the end. A
 * writer calls Open(), then Write() as often as needed, then Commit(); the destructor discards
 * what was not committed. While open_ is true this object has a temporary file to move or remove,
 * and failed_ blocks further writes and makes Commit() refuse. WriteFileWhole and CopyFileWhole
 * run that sequence for the caller.
 */
#include "protocol/saveFile.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <random>
#include <system_error>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace velmora {

namespace fs = std::filesystem;

namespace {

std::string Utf8Of(const fs::path& path) {
  const std::u8string s = path.u8string();
  return std::string(s.begin(), s.end());
}

std::uint64_t RandomPart() {
  // One generator for the process: two writers of one thread, of two
  // threads or of two processes never draw the same name in practice, and
  // Open() still refuses a name that exists.
  static std::mutex mutex;
  static std::mt19937_64 rng = [] {
    std::random_device rd;
    std::seed_seq seed{rd(), rd(), rd(), rd(),
                       static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count())};
    return std::mt19937_64(seed);
  }();
  std::lock_guard lock(mutex);
  return rng();
}

// Moves temp over target, replacing an existing target.
bool MoveOver(const fs::path& temp, const fs::path& target, std::string& why) {
#ifdef _WIN32
  // MoveFileEx replaces a target that exists (a plain rename would refuse)
  // and is atomic on one volume.
  if (MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
  why = std::system_category().message(static_cast<int>(GetLastError()));
  return false;
#else
  std::error_code ec;
  fs::rename(temp, target, ec);
  if (!ec) return true;
  why = ec.message();
  return false;
#endif
}

}  // namespace

fs::path UniqueTempPathBeside(const fs::path& target) {
  static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::uint64_t r = RandomPart();
  std::string part;
  // Twelve base-36 digits need values up to 36^12, about 4.7e18, which 64 bits cover. The lowest
  // digit comes first: r = 37 gives "11" and then ten zeros.
  for (int i = 0; i < 12; ++i, r /= 36) part += digits[r % 36];
  fs::path temp = target;
  temp += "." + part + ".tmp";
  return temp;
}

SaveFile::SaveFile(fs::path target) : target_(std::move(target)) {}

SaveFile::~SaveFile() { Discard(); }

void SaveFile::Fail(std::string why) {
  // Only the first message is kept, so a later failure cannot hide the cause.
  if (!failed_) error_ = std::move(why);
  failed_ = true;
}

bool SaveFile::Open() {
  Discard();
  failed_ = false;
  error_.clear();
  std::error_code ec;
  for (int attempt = 0; attempt < 8; ++attempt) {
    fs::path candidate = UniqueTempPathBeside(target_);
    if (fs::exists(candidate, ec)) continue;
    out_.open(candidate, std::ios::binary | std::ios::out | std::ios::trunc);
    if (!out_) {
      out_.clear();
      Fail("cannot create a file in the folder of " + Utf8Of(target_));
      return false;
    }
    temp_ = std::move(candidate);
    open_ = true;
    return true;
  }
  Fail("no free temporary name beside " + Utf8Of(target_));
  return false;
}

bool SaveFile::Write(std::string_view bytes) {
  if (!open_ || failed_) return false;
  // After ReleaseStream() open_ is still true but the stream is closed, so a late write ends up
  // here.
  if (!out_.is_open()) {
    Fail("cannot write " + Utf8Of(target_) + ": the file was handed to another writer");
    return false;
  }
  out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out_) {
    Fail("cannot write " + Utf8Of(target_));
    return false;
  }
  return true;
}

void SaveFile::ReleaseStream() {
  if (!out_.is_open()) return;
  // Buffered bytes may be written only now, so a full disk can show up at the flush or at the
  // close; both are checked.
  out_.flush();
  if (!out_) Fail("cannot write " + Utf8Of(target_));
  out_.close();
  if (out_.fail()) Fail("cannot write " + Utf8Of(target_));
}

bool SaveFile::Commit() {
  if (!open_) {
    if (!failed_) Fail("nothing was written to " + Utf8Of(target_));
    return false;
  }
  // Closing comes first: the move must not miss buffered bytes, and Windows does not normally move
  // a file that is open for writing.
  ReleaseStream();
  std::error_code ec;
  // Catches a temporary file that was removed or replaced by something else while a library wrote
  // it by name.
  if (!failed_ && !fs::is_regular_file(temp_, ec)) Fail("cannot write " + Utf8Of(target_));
  std::string why;
  if (!failed_ && !MoveOver(temp_, target_, why)) Fail("cannot replace " + Utf8Of(target_) + ": " + why);
  if (failed_) {
    Discard();
    return false;
  }
  open_ = false;
  temp_.clear();
  return true;
}

void SaveFile::Discard() {
  // error_ and failed_ are left alone, so Commit() can discard and the caller can still read the
  // reason.
  if (out_.is_open()) out_.close();
  out_.clear();
  if (open_) {
    std::error_code ec;
    fs::remove(temp_, ec);
  }
  open_ = false;
  temp_.clear();
}

bool WriteFileWhole(const fs::path& target, std::string_view bytes, std::string& error) {
  SaveFile file(target);
  if (file.Open() && file.Write(bytes) && file.Commit()) return true;
  error = file.error();
  return false;
}

bool CopyFileWhole(const fs::path& source, const fs::path& target, std::string& error) {
  std::ifstream in(source, std::ios::binary);
  if (!in) {
    error = "cannot open " + Utf8Of(source);
    return false;
  }
  SaveFile file(target);
  if (!file.Open()) {
    error = file.error();
    return false;
  }
  char buf[65536];
  while (in) {
    in.read(buf, sizeof buf);
    // The last read is usually short and sets the fail state, yet gcount() still tells its bytes:
    // 100000 bytes arrive as 65536 and 34464. An empty source still commits an empty target.
    if (in.gcount() > 0 && !file.Write(std::string_view(buf, static_cast<std::size_t>(in.gcount())))) {
      error = file.error();
      return false;
    }
  }
  // Reaching the end sets eofbit and failbit, while a read error sets badbit. Returning before
  // Commit() leaves the old target in place.
  if (in.bad()) {
    error = "cannot read " + Utf8Of(source);
    return false;
  }
  if (file.Commit()) return true;
  error = file.error();
  return false;
}

}  // namespace velmora
