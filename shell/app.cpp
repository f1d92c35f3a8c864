// The program: reads its command line, finds its server and folders, and
// runs the main window.
//
//   velmora [--server HOST[:PORT]] [--lang en|fr] [--data-dir DIR] [--version] [--help]
//
// The server is the one named by --server, else the one saved after the last
// successful login, else the local service at 127.0.0.1:8080.
#include <QApplication>
#include <QLocale>
#include <QMessageBox>

#include <cstdio>
#include <string>
#include <vector>

#include "shell/appRules.h"
#include "shell/folders.h"
#include "shell/main.h"
#include "shell/userSettings.h"

int main(int argc, char* argv[]) {
  using namespace velmora;
  CaptureProgramFolder();

  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  const AppOptions opts = ParseCommandLine(args);
  if (!opts.error.empty()) {
    std::fprintf(stderr, "velmora: %s\n\n%s", opts.error.c_str(), UsageText().c_str());
    return 2;
  }
  if (opts.showHelp) {
    std::fputs(UsageText().c_str(), stdout);
    return 0;
  }
  if (opts.showVersion) {
    std::printf("Kerbridge Velmora 2.05 (build %d)\n", VELMORA_BUILD);
    return 0;
  }

  QApplication app(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("Kerbridge"));
  QApplication::setApplicationName(QStringLiteral("Velmora"));
  QApplication::setApplicationVersion(QStringLiteral("2.05"));
  // Amounts are written with "." and dates as dd/mm/yyyy in the whole
  // program, whatever the system's locale: the core formats both itself, and
  // Qt's own widgets (spin boxes, date edits) follow a locale that agrees.
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));

  if (!opts.dataDir.empty()) SetFolderOverride(FolderKind::LocalData, opts.dataDir);

  MainOptions mainOptions;
  mainOptions.serverAddress = ResolveServerAddress(opts.server, UserSettings().serverAddress().toStdString());

  TfrmMain window(mainOptions);
  std::string error;
  if (!window.Startup(error)) {
    QMessageBox::critical(nullptr, QString::fromUtf8(kApplicationTitle), QString::fromStdString(error));
    return 1;
  }
  if (opts.language >= 0) window.SetLanguage(opts.language);
  window.show();
  return app.exec();
}
