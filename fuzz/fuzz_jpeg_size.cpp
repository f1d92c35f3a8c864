// The logo's size and density are read from a picture the subscriber chose:
// any bytes. The readers must end without reading past them, and the file
// reader must agree with the one over memory.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "documents/imgSize.h"

namespace {

// In memory where the machine offers it: a file written on disk for every
// input would slow the run a hundredfold.
const std::filesystem::path& Scratch() {
  static const std::filesystem::path path = [] {
    std::error_code ec;
    const std::filesystem::path shm("/dev/shm");
    const auto dir = std::filesystem::is_directory(shm, ec) ? shm : std::filesystem::temp_directory_path();
    return dir / ("velmora_fuzz_jpeg_" + std::to_string(getpid()));
  }();
  static const bool removedAtExit = std::atexit([] {
    std::error_code ec;
    std::filesystem::remove(path, ec);
  }) == 0;
  (void)removedAtExit;
  return path;
}

bool InRange(int v) { return v >= 0 && v <= 0xFFFF; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto jpeg = velmora::ReadJpegSizeBytes(bytes);
  const auto density = velmora::ReadJfifDensityBytes(bytes);
  if (jpeg && !(InRange(jpeg->width) && InRange(jpeg->height))) std::abort();
  if (density && !(InRange(density->horizontal) && InRange(density->vertical))) std::abort();

  std::ofstream(Scratch(), std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(size));
  const auto jpegFile = velmora::ReadJpegSize(Scratch());
  const auto densityFile = velmora::ReadJfifDensity(Scratch());
  if (jpeg.has_value() != jpegFile.has_value() || density.has_value() != densityFile.has_value()) std::abort();
  if (jpeg && (jpeg->width != jpegFile->width || jpeg->height != jpegFile->height)) std::abort();
  if (density && (density->horizontal != densityFile->horizontal || density->vertical != densityFile->vertical))
    std::abort();
  return 0;
}
