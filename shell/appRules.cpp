/*
 * Turns the command line into AppOptions, picks a usable server address and trims the login
 * fields. ParseCommandLine walks the words in order and stops at the first error; TakeValue reads
 * the options that carry a value and moves the caller's index. IsValidServerAddress checks an
 * address both when --server is parsed and when ResolveServerAddress chooses one, with
 * kDefaultServerAddress as the last resort.
 */
#include "shell/appRules.h"

#include <cctype>

#include "protocol/textValues.h"

namespace velmora {

namespace {

// Has three outcomes: false with error set when the value is missing, true with matched false when
// the word is another option, true with matched true when value is filled. For "--lang fr" i moves
// onto the value, so the caller's loop goes on after it; for "--lang=fr" the value is substr(7),
// and it may be empty.
bool TakeValue(const std::vector<std::string>& args, size_t& i, const std::string& name, std::string& value,
               bool& matched, std::string& error) {
  const std::string& a = args[i];
  matched = false;
  if (a == name) {
    matched = true;
    if (i + 1 >= args.size()) {
      error = name + " needs a value";
      return false;
    }
    value = args[++i];
    return true;
  }
  if (a.rfind(name + "=", 0) == 0) {
    matched = true;
    value = a.substr(name.size() + 1);
    return true;
  }
  return true;
}

}  // namespace

AppOptions ParseCommandLine(const std::vector<std::string>& args) {
  AppOptions o;
  for (size_t i = 0; i < args.size() && o.error.empty(); ++i) {
    const std::string& a = args[i];
    if (a == "--version" || a == "-v") {
      o.showVersion = true;
      continue;
    }
    if (a == "--help" || a == "-h") {
      o.showHelp = true;
      continue;
    }
    // The updater starts the new build with this one word; it asks nothing.
    if (a == "shot") continue;
    std::string value;
    bool matched = false;
    if (!TakeValue(args, i, "--server", value, matched, o.error)) break;
    if (matched) {
      // The empty value of "--server=" is refused here too.
      if (!IsValidServerAddress(value)) {
        o.error = "invalid server address: " + value;
        break;
      }
      o.server = value;
      continue;
    }
    if (!TakeValue(args, i, "--lang", value, matched, o.error)) break;
    if (matched) {
      if (value == "en")
        o.language = 0;
      else if (value == "fr")
        o.language = 1;
      else
        o.error = "unknown language: " + value + " (en or fr)";
      continue;
    }
    if (!TakeValue(args, i, "--data-dir", value, matched, o.error)) break;
    if (matched) {
      if (value.empty())
        o.error = "--data-dir needs a folder";
      else
        o.dataDir = value;
      continue;
    }
    o.error = "unknown option: " + a;
  }
  return o;
}

std::string UsageText() {
  return std::string(
             "Usage: velmora [options]\n"
             "  --server HOST[:PORT]  the service's server (default: the saved setting, else ") +
         kDefaultServerAddress +
         ")\n"
         "  --lang en|fr          the language of this run (default fr)\n"
         "  --data-dir DIR        the local data folder (downloaded documents, logos, help texts)\n"
         "  --version             print the version and exit\n"
         "  --help                print this text and exit\n";
}

bool IsValidServerAddress(const std::string& address) {
  if (address.empty() || address.size() > 255) return false;
  std::string host = address;
  std::string port;
  if (address.front() == '[') {
    // "[::1]:8080" closes at 4, which leaves ":8080" as the rest and "8080" as the port. A close
    // at 1 is "[]", with no address inside.
    const size_t close = address.find(']');
    if (close == std::string::npos || close == 1) return false;
    for (size_t i = 1; i < close; ++i) {
      const unsigned char c = static_cast<unsigned char>(address[i]);
      if (!std::isxdigit(c) && c != ':' && c != '.') return false;
    }
    const std::string rest = address.substr(close + 1);
    if (!rest.empty()) {
      if (rest[0] != ':') return false;
      port = rest.substr(1);
      if (port.empty()) return false;
    }
    host.clear();
  } else {
    // The first colon splits, so an IPv6 address without brackets fails: "::1" has an empty host,
    // and "fe80::1" leaves ":1" as its port, which is not all digits.
    const size_t colon = address.find(':');
    if (colon != std::string::npos) {
      host = address.substr(0, colon);
      port = address.substr(colon + 1);
      if (port.empty()) return false;
    }
    if (host.empty()) return false;
    for (unsigned char c : host)
      if (!std::isalnum(c) && c != '.' && c != '-' && c != '_') return false;
  }
  if (!port.empty()) {
    // At most five digits keep the number well within an int. "00080" passes as 80; "0" and
    // "70000" fail the range test.
    if (port.size() > 5) return false;
    for (unsigned char c : port)
      if (!std::isdigit(c)) return false;
    int p = 0;
    if (!ReadInteger(port, p) || p < 1 || p > 65535) return false;
  }
  return true;
}

std::string ResolveServerAddress(const std::string& fromCommandLine, const std::string& saved) {
  // An address that fails the test is passed over without a message, and the next choice is tried.
  if (!fromCommandLine.empty() && IsValidServerAddress(fromCommandLine)) return fromCommandLine;
  if (!saved.empty() && IsValidServerAddress(saved)) return saved;
  return kDefaultServerAddress;
}

LoginFields CheckLoginFields(const std::string& user, const std::string& password) {
  LoginFields f;
  f.user = Trim(user);
  f.password = Trim(password);
  f.complete = !f.user.empty() && !f.password.empty();
  return f;
}

std::string UserGuideUrl(const std::string& serverAddress) {
  return "http://" + serverAddress + "/kerbridge/GuideUtilisateur.pdf";
}

}  // namespace velmora
