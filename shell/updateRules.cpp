/*
 * Holds the decisions around a client update; no function here keeps state between calls. The
 * build number, the address and the form body come before the transfer. Afterwards
 * StepAfterDownload hashes the file through FileMd5Hex and chooses what happens next.
 * FolderWritable finds its answer by really writing a file, not by reading permissions.
 */
#include "shell/updateRules.h"

#include <fstream>
#include <system_error>

#include "protocol/cp1252.h"
#include "protocol/md5.h"
#include "protocol/saveFile.h"
#include "shell/dispatcher.h"

namespace velmora {

namespace fs = std::filesystem;

bool UpdateOffered(int appVer) { return appVer > kClientBuild; }

std::string UpdateDownloadUrl(std::string_view serverAddress) {
  return "http://" + std::string(serverAddress) + std::string(kUpdateDownloadPath);
}

// Works byte by byte, so a character of several UTF-8 bytes gives several escapes: "é" (C3 A9)
// becomes "%C3%A9". Three output characters per byte is the worst case, hence the reserve.
std::string FormValueEncode(std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size() * 3);
  for (const char ch : value) {
    // Where char is signed, a byte from 0x80 up would be negative and the shift below would index
    // before kHex.
    const auto c = static_cast<unsigned char>(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '*') {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string UpdatePostData(std::string_view login, std::string_view password) {
  const std::string who(login);
  // Only the login is form-encoded. The digest is taken over the plain "login:password" in code
  // page 1252, so encoding first would change it for names with accents.
  return "login=" + FormValueEncode(who) + "&signature=" + DigestHex(Utf8ToCp1252(who + ":" + std::string(password)));
}

std::string FileMd5Hex(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  TMd5Stream md5;
  char buffer[64 * 1024];
  while (in) {
    in.read(buffer, sizeof buffer);
    // The last read usually comes up short and ends the loop, but gcount still tells how many
    // bytes arrived, so the tail is hashed too.
    md5.Write(buffer, static_cast<size_t>(in.gcount()));
  }
  if (in.bad()) return {};
  std::string hex = HexLower(md5.Digest());
  // StepAfterDownload compares the text exactly, so the case of these digits is part of the
  // result.
  for (char& c : hex)
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
  return hex;
}

fs::path UpdateDownloadFile(const fs::path& programFolder) { return programFolder / std::string(kUpdateDownloadName); }

fs::path UpdaterProgram(const fs::path& programFolder) {
#ifdef _WIN32
  return programFolder / "velmora-updater.exe";
#else
  return programFolder / "velmora-updater";
#endif
}

std::vector<std::string> UpdaterArguments(int appVer) { return {"newver", std::to_string(appVer)}; }

UpdateStep StepAfterDownload(bool downloaded, const fs::path& file, std::string_view appSum, const fs::path& updater) {
  if (!downloaded) return UpdateStep::kChecksumError;
  const std::string sum = FileMd5Hex(file);
  // An unreadable file gives an empty sum, which is refused even if appSum is empty as well.
  if (sum.empty() || sum != appSum) return UpdateStep::kChecksumError;
  std::error_code ec;
  return fs::is_regular_file(updater, ec) ? UpdateStep::kStartUpdater : UpdateStep::kUpdaterMissing;
}

bool FolderWritable(const fs::path& folder) {
  const fs::path probe = UniqueTempPathBeside(folder / std::string(kUpdateDownloadName));
  bool ok = false;
  {
    std::ofstream out(probe, std::ios::binary);
    ok = static_cast<bool>(out) && static_cast<bool>(out << 'x') && static_cast<bool>(out.flush());
  }
  // The block above has closed the stream by now; Windows normally refuses to delete a file that
  // is still open.
  std::error_code ec;
  fs::remove(probe, ec);
  return ok;
}

std::string DownloadProgressText(long long count, long long max) {
  if (max <= 0) return std::to_string(count) + " bytes.";
  return std::to_string(count) + " bytes of " + std::to_string(max) + " bytes.";
}

}  // namespace velmora
