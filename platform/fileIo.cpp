#include "platform/fileIo.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <random>
#include <system_error>

namespace velmora {

std::filesystem::path PathFromUtf8(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string PathToUtf8(const std::filesystem::path& path) {
  const std::u8string s = path.u8string();
  return std::string(s.begin(), s.end());
}

bool ReadWholeFile(const std::string& path, std::string& out, std::size_t maxBytes,
                   std::string& error) {
  out.clear();
  std::ifstream in(PathFromUtf8(path), std::ios::binary);
  if (!in) {
    error = "cannot open " + path;
    return false;
  }
  char buf[65536];
  while (in) {
    in.read(buf, sizeof buf);
    const std::size_t got = static_cast<std::size_t>(in.gcount());
    if (out.size() + got > maxBytes) {
      out.clear();
      error = path + " is too large";
      return false;
    }
    out.append(buf, got);
  }
  if (in.bad()) {
    out.clear();
    error = "cannot read " + path;
    return false;
  }
  return true;
}

std::filesystem::path TempPathBeside(const std::filesystem::path& target) {
  // Two writers in one process (or two processes) must never share a name.
  static std::atomic<unsigned> counter{0};
  std::random_device rd;
  const unsigned long long salt =
      (static_cast<unsigned long long>(rd()) << 20) ^
      static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
      counter.fetch_add(1);
  std::filesystem::path temp = target;
  temp += ".~" + std::to_string(salt % 1000000007ULL) + ".tmp";
  return temp;
}

bool ReplaceFile(const std::filesystem::path& temp, const std::filesystem::path& target,
                 std::string& error) {
  std::error_code ec;
  std::filesystem::rename(temp, target, ec);
  if (ec) {
    error = "cannot replace " + PathToUtf8(target) + ": " + ec.message();
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}

}  // namespace velmora
