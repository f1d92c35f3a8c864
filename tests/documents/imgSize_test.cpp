// The JPEG size and density readers on pictures built byte by byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "documents/imgSize.h"

namespace velmora {
namespace {

std::string Be16(int v) { return {static_cast<char>(v >> 8 & 0xFF), static_cast<char>(v & 0xFF)}; }

// A marker segment: 0xFF, the marker, the length (counting itself), the body.
std::string Segment(unsigned char marker, const std::string& body) {
  return std::string("\xFF", 1) + static_cast<char>(marker) + Be16(static_cast<int>(body.size()) + 2) + body;
}

std::string Jfif(int unit, int x, int y) {
  return Segment(0xE0, std::string("JFIF\0\x01\x02", 7) + static_cast<char>(unit) + Be16(x) + Be16(y) +
                           std::string("\0\0", 2));
}

std::string Sof(unsigned char marker, int height, int width) {
  return Segment(marker, std::string("\x08", 1) + Be16(height) + Be16(width) + std::string("\x03\x01\x22\x00", 4));
}

const std::string kSoi("\xFF\xD8", 2);

// A camera picture: JFIF, a large APP1 (EXIF) block, fill bytes, a restart
// marker, the quantisation table, then the frame.
std::string Photo() {
  return kSoi + Jfif(1, 300, 200) + Segment(0xE1, std::string(9000, 'x')) + "\xFF\xFF\xFF" + "\xD3" +
         Segment(0xDB, std::string(65, '\x01')) + Sof(0xC0, 480, 640) + Segment(0xDA, "scan");
}

std::filesystem::path Write(const std::string& name, const std::string& bytes) {
  const auto path = std::filesystem::path(::testing::TempDir()) / name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

TEST(ReadJpegSize, FindsTheFrameBehindLargeSegmentsFillBytesAndRestartMarkers) {
  const auto size = ReadJpegSizeBytes(Photo());
  ASSERT_TRUE(size);
  EXPECT_EQ(size->width, 640);
  EXPECT_EQ(size->height, 480);

  const auto fromFile = ReadJpegSize(Write("velmora_photo.jpg", Photo()));
  ASSERT_TRUE(fromFile);
  EXPECT_EQ(fromFile->width, 640);
  EXPECT_EQ(fromFile->height, 480);

  const auto extended = ReadJpegSizeBytes(kSoi + Sof(0xC1, 65535, 1));
  ASSERT_TRUE(extended);
  EXPECT_EQ(extended->width, 1);
  EXPECT_EQ(extended->height, 65535);
}

TEST(ReadJpegSize, GivesNothingForWhatIsNoJpegOrEndsTooSoon) {
  const std::string photo = Photo();
  const size_t frameEnd = photo.find(std::string("\xFF\xC0", 2)) + 9;
  // Every cut before the frame's size has been read.
  for (size_t n = 0; n < frameEnd; ++n) EXPECT_FALSE(ReadJpegSizeBytes(photo.substr(0, n))) << n;
  EXPECT_TRUE(ReadJpegSizeBytes(photo.substr(0, frameEnd)));

  const std::string cases[] = {
      std::string("\x89PNG\r\n\x1a\n", 8) + Sof(0xC0, 1, 1),
      std::string("\xD8\xFF", 2) + Sof(0xC0, 1, 1),
      kSoi + std::string(1, '\0') + Sof(0xC0, 1, 1),                     // no marker after the start
      kSoi + Segment(0xE0, "ab") + std::string(1, '\0') + Sof(0xC0, 1, 1),  // a segment not followed by a marker
      kSoi + "\xFF\xE1" + Be16(0) + Sof(0xC0, 1, 1),          // lengths that would step back
      kSoi + "\xFF\xE1" + Be16(1) + Sof(0xC0, 1, 1),
      kSoi + "\xFF\xE1" + Be16(65535) + Sof(0xC0, 1, 1),      // a length past the end
      kSoi + std::string(100000, '\xFF'),                     // fill bytes to the end
  };
  for (const std::string& bytes : cases) EXPECT_FALSE(ReadJpegSizeBytes(bytes)) << bytes.size();

  EXPECT_FALSE(ReadJpegSize(std::filesystem::path(::testing::TempDir()) / "velmora_no_such.jpg"));
  EXPECT_FALSE(ReadJpegSize(Write("velmora_cut.jpg", photo.substr(0, frameEnd - 1))));
  EXPECT_FALSE(ReadJpegSize(Write("velmora_skip.jpg", kSoi + "\xFF\xE1" + Be16(65535) + "abc")));
}

TEST(ReadJfifDensity, GivesTheDensitiesAsStored) {
  struct Case {
    std::string bytes;
    bool found;
    int horizontal, vertical;
  };
  const std::string header = kSoi + Jfif(1, 300, 200);
  const Case cases[] = {
      {Photo(), true, 300, 200},
      {kSoi + Jfif(0, 1, 1), true, 1, 1},          // aspect ratio only: still as stored
      {kSoi + Jfif(2, 118, 118), true, 118, 118},  // dots per cm: not converted
      {std::string(43, 'p') + "JFIF" + std::string("\0\1\2\1", 4) + Be16(72) + Be16(96), true, 72, 96},
      {std::string(46, 'p') + "JFIF" + std::string("\0\1\2\1", 4) + Be16(72) + Be16(96), false, 0, 0},  // past 50
      {kSoi + Segment(0xE0, "JFIX" + std::string(12, '\0')), false, 0, 0},
      {kSoi + Segment(0xE0, "JFIF" + std::string(" 1234567890", 11)), false, 0, 0},  // no zero after JFIF
      {header.substr(0, header.find("JFIF") + 11), false, 0, 0},  // ends inside the densities
      {"", false, 0, 0},
  };
  for (const Case& c : cases) {
    const auto d = ReadJfifDensityBytes(c.bytes);
    ASSERT_EQ(d.has_value(), c.found) << c.bytes.size();
    if (!d) continue;
    EXPECT_EQ(d->horizontal, c.horizontal);
    EXPECT_EQ(d->vertical, c.vertical);
  }
  const auto fromFile = ReadJfifDensity(Write("velmora_density.jpg", Photo()));
  ASSERT_TRUE(fromFile);
  EXPECT_EQ(fromFile->horizontal, 300);
  EXPECT_FALSE(ReadJfifDensity(std::filesystem::path(::testing::TempDir()) / "velmora_no_such.jpg"));
}

}  // namespace
}  // namespace velmora
