#pragma once
// The pixel size and the stored density of a JPEG file, read from its
// markers without decoding the picture: the invoice layout sizes the
// subscriber's logo with them (points = pixels * 72 / density).
//
// Both readers take any bytes: they never read past the end, and every step
// of the marker walk moves forward, so a damaged or hostile file ends the
// walk with no answer instead of a crash or an endless loop.
#include <filesystem>
#include <optional>
#include <string_view>

namespace velmora {

struct JpegSize {
  int width = 0;
  int height = 0;
};

struct JfifDensity {
  int horizontal = 0;
  int vertical = 0;
};

// The size given by the first baseline or extended start-of-frame marker
// (0xC0, 0xC1); none when the file does not start with 0xFF 0xD8, when a
// segment has an impossible length, or when the file ends before that marker.
std::optional<JpegSize> ReadJpegSize(const std::filesystem::path& path);
std::optional<JpegSize> ReadJpegSizeBytes(std::string_view bytes);

// The densities of the JFIF header, as stored (the unit byte is not applied);
// none when "JFIF" followed by a zero byte does not start within the first 50
// bytes, or the file ends before the two densities.
std::optional<JfifDensity> ReadJfifDensity(const std::filesystem::path& path);
std::optional<JfifDensity> ReadJfifDensityBytes(std::string_view bytes);

}  // namespace velmora
