// velmora-screenshots: writes the screen gallery (tools/gallery.h) against a
// running service. scripts/screenshots starts the demo service and runs it.
//   velmora-screenshots --server HOST:PORT --logins FILE [--out DIR] [--size WxH]
// FILE holds what `velmora-service --demo` printed at start (its logins).
#include <QApplication>
#include <QStandardPaths>

#include <cstdio>
#include <fstream>
#include <string>

#include "shell/folders.h"
#include "tools/gallery.h"
#include "tools/galleryPrint.h"

namespace {

const char* const kUsage =
    "usage: velmora-screenshots --server HOST:PORT --logins FILE [--out DIR] [--size WxH]\n"
    "  FILE: the output of `velmora-service --demo` (its list of logins)\n"
    "  DIR: where the PNGs go (default docs/screenshots)\n";

}  // namespace

int main(int argc, char** argv) {
  // Offscreen unless told otherwise: the gallery must not depend on a display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The window may remember settings: never in the user's own.
  QStandardPaths::setTestModeEnabled(true);
  QApplication app(argc, argv);

  velmora::GalleryOptions options;
  options.outDir = QStringLiteral("docs/screenshots");
  std::string loginsFile;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (i + 1 >= argc) {
      std::fprintf(stderr, "velmora-screenshots: %s needs a value\n%s", a.c_str(), kUsage);
      return 2;
    }
    const std::string value = argv[++i];
    if (a == "--server") {
      options.server = value;
    } else if (a == "--logins") {
      loginsFile = value;
    } else if (a == "--out") {
      options.outDir = QString::fromLocal8Bit(value.c_str());
    } else if (a == "--size") {
      if (std::sscanf(value.c_str(), "%dx%d", &options.width, &options.height) != 2 || options.width < 200 ||
          options.height < 200) {
        std::fprintf(stderr, "velmora-screenshots: --size wants WxH, e.g. 1280x720\n");
        return 2;
      }
    } else {
      std::fprintf(stderr, "velmora-screenshots: unknown option %s\n%s", a.c_str(), kUsage);
      return 2;
    }
  }
  if (options.server.empty() || loginsFile.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::ifstream logins(loginsFile);
  if (!logins) {
    std::fprintf(stderr, "velmora-screenshots: cannot read %s\n", loginsFile.c_str());
    return 2;
  }
  options.logins = velmora::ReadDemoLogins(logins);
  if (options.logins.empty()) {
    std::fprintf(stderr, "velmora-screenshots: no login found in %s\n", loginsFile.c_str());
    return 2;
  }

  options.printedPages = [out = options.outDir](const velmora::Store& store, const QString& login,
                                                QStringList& written, QStringList& problems) {
    velmora::ShootPrintedPages(store, velmora::LocalDataFolder(), out, login, written, problems);
  };
  velmora::ScreenGallery gallery(options);
  QStringList problems;
  const bool ok = gallery.Run(problems);
  for (const QString& path : gallery.written()) std::printf("%s\n", path.toLocal8Bit().constData());
  for (const QString& p : problems) std::fprintf(stderr, "velmora-screenshots: %s\n", p.toLocal8Bit().constData());
  return ok ? 0 : 1;
}
