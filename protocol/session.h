#pragma once
// What one signed-in session sends with every request. The group of the
// signed-in account and the current fiscal period live in the Store, beside
// the records the login answer brought.
#include <string>

namespace velmora {

struct Session {
  std::string loginName;
  std::string loginPassword;  // mixed into every signature, never sent itself
  std::string serverAddress;  // host[:port], a setting; scheme and path are fixed

  // The command endpoint: "http://" + serverAddress + "/vesk/index_v200.php".
  std::string ServiceUrl() const { return "http://" + serverAddress + "/vesk/index_v200.php"; }

  int activeSubscriberId = 0;  // a manager's chosen subscriber; 0 = none
  bool signedIn = false;
  int lastCommand = 0;  // the command whose answer is awaited
};

}  // namespace velmora
