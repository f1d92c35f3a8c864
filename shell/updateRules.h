#pragma once
// What the client decides around an update download, apart from its window:
// whether a build is offered, the form the download posts, the checksum of
// what arrived and whether the updater may be started.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "shell/langDesc.h"

namespace velmora {

inline constexpr std::string_view kUpdateCaption = "Velmora Update";
inline constexpr std::string_view kUpdateDownloadPath = "/vesk/updateAppNewVer.php";
inline constexpr std::string_view kUpdateDownloadName = "newver.dat";
inline constexpr std::string_view kUpdateDone = "Done!";
// The window's first text exists in French only.
inline constexpr MessagePair msgPressGoToUpdate{"Appuyez sur Go pour commencer la mise à jour",
                                                "Appuyez sur Go pour commencer la mise à jour"};
// An installed client whose folder belongs to the system cannot replace
// itself; it says so before downloading anything.
inline constexpr MessagePair msgUpdateFolderNotWritable{
    "The new version cannot be installed: the program folder cannot be written. "
    "Please update Velmora with your system's package manager or ask your administrator.",
    "La nouvelle version ne peut pas être installée : le dossier du programme n'est pas accessible en écriture. "
    "Veuillez mettre Velmora à jour avec le gestionnaire de paquets de votre système ou demander à votre "
    "administrateur."};

// True when the announced build is newer than this client.
bool UpdateOffered(int appVer);

// "http://" + server + the download path.
std::string UpdateDownloadUrl(std::string_view serverAddress);

// A value percent-encoded for an application/x-www-form-urlencoded body.
std::string FormValueEncode(std::string_view value);

// "login=<login>&signature=<MD5 of login:password>": the account proves itself
// with the same digest the sign-in uses, without a command number.
std::string UpdatePostData(std::string_view login, std::string_view password);

// The MD5 of the file's bytes as 32 upper-case hexadecimal digits; "" when
// the file cannot be read.
std::string FileMd5Hex(const std::filesystem::path& file);

std::filesystem::path UpdateDownloadFile(const std::filesystem::path& programFolder);
// The updater program beside the client.
std::filesystem::path UpdaterProgram(const std::filesystem::path& programFolder);
std::vector<std::string> UpdaterArguments(int appVer);

enum class UpdateStep {
  kChecksumError,   // nothing arrived, or not the announced build
  kStartUpdater,    // the file is the announced build and the updater is there
  kUpdaterMissing,  // the file is right but there is no updater: end quietly
};
// The comparison with appSum is exact: a lower-case checksum never matches.
UpdateStep StepAfterDownload(bool downloaded, const std::filesystem::path& file, std::string_view appSum,
                             const std::filesystem::path& updater);

// True when a file can be created (and is removed again) in the folder.
bool FolderWritable(const std::filesystem::path& folder);

// The window's progress text: "<n> bytes." when the size is unknown (0 or
// below), else "<n> bytes of <max> bytes.".
std::string DownloadProgressText(long long count, long long max);

}  // namespace velmora
