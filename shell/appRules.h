#pragma once
// What the program takes from its command line and where it finds its
// server, free of any widget so that every case is tested.
#include <string>
#include <vector>

namespace velmora {

// Used when neither the command line nor the saved setting names a server:
// the local service on its usual port.
inline constexpr const char* kDefaultServerAddress = "127.0.0.1:8080";

// The application's title, the caption of every message box (with the comma).
inline constexpr const char* kApplicationTitle = "Kerbridge Velmora,";

struct AppOptions {
  std::string server;   // HOST[:PORT] from --server, empty when not given
  int language = -1;    // --lang: 0 English, 1 French, -1 not given
  std::string dataDir;  // --data-dir, empty when not given
  bool showVersion = false;
  bool showHelp = false;
  std::string error;  // not empty: the command line was refused, with why
};

// args excludes the program name. Accepts "--opt value" and "--opt=value".
AppOptions ParseCommandLine(const std::vector<std::string>& args);

// The usage text printed by --help and after a refused command line.
std::string UsageText();

// True for HOST or HOST:PORT with a port 1..65535 and a host made of
// letters, digits, '.', '-', '_' (or a bracketed IPv6 address); no scheme,
// path, user or blanks, since the address is put straight into the URL.
bool IsValidServerAddress(const std::string& address);

// The command line's address, else the saved one when valid, else the default.
std::string ResolveServerAddress(const std::string& fromCommandLine, const std::string& saved);

// The login panel's fields: both must hold more than blanks. The trimmed
// texts are what the session keeps.
struct LoginFields {
  bool complete = false;
  std::string user;
  std::string password;
};
LoginFields CheckLoginFields(const std::string& user, const std::string& password);

// The user guide on the service's server.
std::string UserGuideUrl(const std::string& serverAddress);

}  // namespace velmora
