#pragma once
// The screen gallery: the real main window, signed in through its login
// panel against a running service with each login given, every screen the
// ribbon opens for that login and the window's own states (login panel,
// settings dialog, warnings panel, dark style) and the states a screen
// offers (GalleryState), each grabbed to a PNG.
// Driven by velmora-screenshots (scripts/screenshots); needs a
// QApplication, and runs offscreen as well as on a display.
#include <QString>
#include <QStringList>

#include <functional>
#include <istream>
#include <string>
#include <vector>

class QWidget;

namespace velmora {

class MemoryDisplayedVersionStore;
class Store;
class TfrmBase;
class TfrmMain;

struct GalleryLogin {
  std::string kind;  // as the service prints it: "abonné", "gestionnaire", ...
  std::string login;
  std::string password;
};

// The logins `velmora-service --demo` prints at start, one a line:
// "  <kind> <login> mot de passe <password> <description>".
std::vector<GalleryLogin> ReadDemoLogins(std::istream& in);

struct GalleryOptions {
  std::string server;  // HOST:PORT of the service
  QString outDir;
  std::vector<GalleryLogin> logins;
  // Logins whose ribbon pages and screens are also shot in English (the
  // first subscriber and the first manager when empty).
  std::vector<std::string> englishLogins;
  int width = 1280;
  int height = 720;
  // Pictures of the printed documents of the first subscriber signed in,
  // named after its login; none when the program cannot print.
  std::function<void(const Store&, const QString& login, QStringList& written, QStringList& problems)> printedPages;
};

class ScreenGallery {
 public:
  explicit ScreenGallery(GalleryOptions options);

  // Writes every picture; false when a picture could not be written or a
  // login could not sign in (the others are still written). `problems`
  // says what went wrong, one line each.
  bool Run(QStringList& problems);
  // The files written, in order.
  const QStringList& written() const { return written_; }

 private:
  void Shot(QWidget& widget, const QString& name);
  void ShotWindow(const QString& name);
  bool SignIn(const GalleryLogin& login);
  void LoginStates();
  void SessionStates(const GalleryLogin& login, bool pages, bool english);
  void Screens(const QString& prefix, const QString& language);
  void Pages(const QString& prefix, const QString& language);
  void ScreenStates(TfrmBase& screen, const QString& name, const QString& language);
  void WindowStates(const QString& prefix);
  // The dialogs registered with RegisterGalleryState.
  void RegisteredStates(const QString& prefix);
  // False when this login cannot open the catalogue.
  bool CatalogueStates(const QString& prefix);
  void EnvelopeStates(QWidget& screen, const QString& name, const QString& language);
  void UnreachedScreens();
  bool IsEnglishLogin(const GalleryLogin& login) const;

  GalleryOptions options_;
  TfrmMain* window_ = nullptr;
  MemoryDisplayedVersionStore* shownVersion_ = nullptr;
  QStringList written_;
  QStringList problems_;
  QStringList messages_;
  std::vector<const void*> shownScreens_;
};

// Runs `done` against the event loop until it holds or `ms` pass.
bool WaitUntil(const std::function<bool()>& done, int ms);

}  // namespace velmora
