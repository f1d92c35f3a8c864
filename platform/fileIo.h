#pragma once
// Small file helpers shared by the platform layers. Paths are UTF-8 strings
// everywhere in the program; std::filesystem turns them into the native form
// (wide on Windows) so accented folder names work on every system.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace velmora {

std::filesystem::path PathFromUtf8(std::string_view utf8);
std::string PathToUtf8(const std::filesystem::path& path);

// Reads the whole file. Fails (with a reason in `error`) when the file cannot
// be opened or read, or is larger than `maxBytes`.
bool ReadWholeFile(const std::string& path, std::string& out, std::size_t maxBytes,
                   std::string& error);

}  // namespace velmora
