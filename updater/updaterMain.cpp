// velmora-updater newver <build>: replaces the client beside it by the
// downloaded build and starts it again.
#include <QApplication>
#include <QStringList>

#include <string>
#include <vector>

#include "updater/update.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  std::vector<std::string> args;
  for (const QString& a : QApplication::arguments()) args.push_back(a.toStdString());
  // Started by hand or with anything else: nothing to do, nothing to say.
  if (!velmora::UpdaterArgumentsValid(args)) return 0;

  // The client starts us from its own folder, but the current directory is
  // whatever it was started from: the files are beside this executable.
  velmora::updater::TfrmUpdate window(QCoreApplication::applicationDirPath());
  window.FormCreate();
  window.show();
  return QApplication::exec();
}
