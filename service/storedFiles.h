#pragma once
// The files the service keeps (documents, logos, the password key) are for
// the service's user alone: folders it creates are readable by their owner
// only, and each file is so from its first byte, whatever the umask. Where
// the file system has no such permissions (Windows) the calls change
// nothing and the files take their folder's access rights.
#include <filesystem>
#include <string>
#include <string_view>

namespace velmora {

// Creates the folder (and missing ones above it) and makes it the owner's
// only. False when it cannot be had as a folder.
bool MakePrivateFolder(const std::filesystem::path& folder);
// Written whole or not at all (SaveFile), readable and writable by the
// owner only before a byte of it is written.
bool WritePrivateFile(const std::filesystem::path& target, std::string_view bytes, std::string& error);
// A stored file: its folder made private, then the file written privately.
bool WriteStoredFile(const std::string& path, std::string_view bytes);

}  // namespace velmora
