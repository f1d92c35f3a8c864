#include "documents/imgSize.h"

#include <cstdint>
#include <fstream>

namespace velmora {

namespace {

class MemorySource {
 public:
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
  bool Byte(uint8_t& out) {
    if (pos_ >= bytes_.size()) return false;
    out = static_cast<uint8_t>(bytes_[pos_++]);
    return true;
  }
  bool Skip(size_t n) {
    if (n > bytes_.size() - pos_) return false;
    pos_ += n;
    return true;
  }

 private:
  std::string_view bytes_;
  size_t pos_ = 0;
};

// Reads as it walks: a large picture is never loaded for the few bytes of
// its header. Skipping past the end succeeds here, and the next read fails.
class FileSource {
 public:
  explicit FileSource(const std::filesystem::path& path) : in_(path, std::ios::binary) {}
  bool Byte(uint8_t& out) {
    char c = 0;
    if (!in_.get(c)) return false;
    out = static_cast<uint8_t>(c);
    return true;
  }
  bool Skip(size_t n) { return static_cast<bool>(in_.seekg(static_cast<std::streamoff>(n), std::ios::cur)); }

 private:
  std::ifstream in_;
};

template <class Source>
bool Read16(Source& s, int& out) {
  uint8_t hi = 0, lo = 0;
  if (!s.Byte(hi) || !s.Byte(lo)) return false;
  out = hi << 8 | lo;
  return true;
}

// Every turn of the loop consumes at least one byte, and a segment length
// below 2 (which would step back) ends the walk: the walk always ends.
template <class Source>
std::optional<JpegSize> WalkMarkers(Source& s) {
  uint8_t a = 0, b = 0;
  if (!s.Byte(a) || !s.Byte(b) || a != 0xFF || b != 0xD8) return std::nullopt;
  uint8_t current = 0;
  if (!s.Byte(current)) return std::nullopt;
  while (current == 0xFF) {
    uint8_t marker = 0;
    if (!s.Byte(marker)) return std::nullopt;
    if (marker == 0xFF) continue;  // a fill byte
    if (marker == 0xC0 || marker == 0xC1) {
      JpegSize size;
      if (!s.Skip(3) || !Read16(s, size.height) || !Read16(s, size.width)) return std::nullopt;
      return size;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no segment follows
    int length = 0;
    if (!Read16(s, length) || length < 2) return std::nullopt;
    if (!s.Skip(static_cast<size_t>(length - 2)) || !s.Byte(current)) return std::nullopt;
  }
  return std::nullopt;
}

// "JFIF", then the version (2 bytes) and the unit byte 7 places after the
// start of "JFIF", then the two densities.
constexpr size_t kJfifSearched = 50;
constexpr size_t kJfifUnitOffset = 7;
constexpr size_t kJfifEnd = kJfifUnitOffset + 5;

}  // namespace

std::optional<JpegSize> ReadJpegSizeBytes(std::string_view bytes) {
  MemorySource source(bytes);
  return WalkMarkers(source);
}

std::optional<JpegSize> ReadJpegSize(const std::filesystem::path& path) {
  FileSource source(path);
  return WalkMarkers(source);
}

std::optional<JfifDensity> ReadJfifDensityBytes(std::string_view bytes) {
  const size_t at = bytes.substr(0, kJfifSearched).find(std::string_view("JFIF\0", 5));
  if (at == std::string_view::npos || bytes.size() < at + kJfifEnd) return std::nullopt;
  MemorySource source(bytes.substr(at + kJfifUnitOffset + 1));
  JfifDensity density;
  if (!Read16(source, density.horizontal) || !Read16(source, density.vertical)) return std::nullopt;
  return density;
}

std::optional<JfifDensity> ReadJfifDensity(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  char head[kJfifSearched + kJfifEnd] = {};
  in.read(head, sizeof head);
  return ReadJfifDensityBytes(std::string_view(head, static_cast<size_t>(in.gcount())));
}

}  // namespace velmora
