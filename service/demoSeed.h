#pragma once
// The demo firm: what `velmora-service --demo` puts in an empty database so
// that the product can be shown, taught and tested on one machine.
#include <string>
#include <vector>

#include "service/serviceCore.h"

namespace velmora {

// The build `--demo-update` announces: one past the client's.
inline constexpr int kDemoUpdateBuild = 206;

struct DemoPasswords {
  std::string superUser = "demo-super";
  std::string manager = "demo-gestion";
  std::string subscriber = "demo-abonne";
};

struct DemoLogin {
  std::string kind;  // "super utilisateur", "gestionnaire", "abonné"
  std::string login;
  std::string password;
  std::string description;
};

// Seeds the demo firm into an empty database. False (and nothing kept)
// when the database already holds accounts or a write fails.
bool SeedDemo(ServiceCore& core, const DemoPasswords& passwords, std::vector<DemoLogin>& logins,
              std::string& error);

// The logins as printed at start, one line each ("  kind login mot de
// passe password description"), the columns aligned by characters, not
// bytes: the kinds and passwords may hold accented letters ("abonné").
std::string DemoLoginLines(const std::vector<DemoLogin>& logins);

// The year the demo's open fiscal period covers; the closed one is the year
// before.
int DemoYear();


// One large subscriber for the benchmark, with its own group and login.
struct LargeSubscriberSize {
  int documents = 20000;
  int bankLines = 50000;
  int journalRows = 100000;
  int contacts = 5000;
  int invoices = 2000;
  int linesPerInvoice = 5;
  int matchLines = 10000;
};
bool SeedLargeSubscriber(ServiceCore& core, const LargeSubscriberSize& size, const std::string& login,
                         const std::string& password, std::string& error);

}  // namespace velmora
