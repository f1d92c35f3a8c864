/*
 * Converts paths between UTF-8 and the native form, and reads files in blocks under a size limit.
 */
#include "platform/fileIo.h"

#include <fstream>

namespace velmora {

std::filesystem::path PathFromUtf8(std::string_view utf8) {
  // Going through u8string tells the path that the bytes are UTF-8; a plain std::string would be
  // read in the system's narrow encoding on Windows.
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
    // Tested before appending, so out never grows past maxBytes; a file of exactly that size is
    // accepted.
    if (out.size() + got > maxBytes) {
      out.clear();
      error = path + " is too large";
      return false;
    }
    out.append(buf, got);
  }
  // The final short read sets eof and fail in normal use, so only bad() signals a real read error.
  if (in.bad()) {
    out.clear();
    error = "cannot read " + path;
    return false;
  }
  return true;
}

}  // namespace velmora
