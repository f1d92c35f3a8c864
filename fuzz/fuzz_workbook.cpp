// A bank statement workbook is whatever file the user picks: its bytes must
// give a sheet or an error, within the read limits, never a crash.
//
// Two ways in: the bytes as the whole .xlsx archive (damaged archives, zip
// bombs), and the bytes cut at each "\x01" into the workbook, its
// relationships, styles, shared strings and sheet, packed here into a valid
// archive so that mutations reach the XML readers instead of failing the
// archive's checksums.
#include <zip.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/workbook.h"

namespace {

void Check(std::string_view xlsx) {
  velmora::ReadLimits limits;
  velmora::Sheet sheet;
  std::string error;
  if (velmora::ReadFirstSheetXlsx(xlsx, sheet, error, limits)) {
    if (sheet.CellCount() > limits.maxCells) __builtin_trap();
    for (const auto& [place, cell] : sheet.Cells()) (void)cell.ToText();
  }
  // The block the statement import reads.
  limits.lastRow = 3000;
  limits.lastColumn = 5;
  velmora::ReadFirstSheetXlsx(xlsx, sheet, error, limits);
}

std::string Pack(std::string_view data) {
  static constexpr std::array<const char*, 6> kParts = {
      "xl/workbook.xml",  "xl/_rels/workbook.xml.rels", "xl/styles.xml",
      "xl/sharedStrings.xml", "xl/worksheets/sheet1.xml", "_rels/.rels"};
  std::array<std::string, kParts.size()> texts;
  std::size_t part = 0;
  for (char c : data) {
    if (c == '\x01' && part + 1 < texts.size())
      ++part;
    else
      texts[part] += c;
  }
  std::string out;
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &err);
  zip_t* z = src ? zip_open_from_source(src, ZIP_TRUNCATE, &err) : nullptr;
  if (z) {
    zip_source_keep(src);
    for (std::size_t i = 0; i < kParts.size(); ++i) {
      if (i == 5 && texts[i].empty()) continue;  // no package relationships: the default names
      zip_source_t* s = zip_source_buffer(z, texts[i].data(), texts[i].size(), 0);
      if (s && zip_file_add(z, kParts[i], s, ZIP_FL_OVERWRITE) < 0) zip_source_free(s);
    }
    if (zip_close(z) == 0 && zip_source_open(src) == 0) {
      zip_source_seek(src, 0, SEEK_END);
      const zip_int64_t size = zip_source_tell(src);
      zip_source_seek(src, 0, SEEK_SET);
      if (size > 0) {
        out.resize(static_cast<std::size_t>(size));
        if (zip_source_read(src, out.data(), static_cast<zip_uint64_t>(size)) != size) out.clear();
      }
      zip_source_close(src);
    }
  }
  if (src) zip_source_free(src);
  zip_error_fini(&err);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (bytes.substr(0, 2) == "PK") {
    Check(bytes);
  } else {
    const std::string packed = Pack(bytes);
    if (!packed.empty()) Check(packed);
  }
  return 0;
}
