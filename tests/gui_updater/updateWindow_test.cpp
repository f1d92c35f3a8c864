/*
 * Builds the updater's window on a test folder and looks at it in two stages: as constructed, then
 * after FormCreate(), which changes the waiting text and after which label and bar have names for
 * a screen reader.
 */
#include "updater/update.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>

#include "tests/updater/updaterFolder.h"

namespace velmora {
namespace {

// QApplication keeps a reference to argc and uses argv, so both must outlive it.
int argc = 1;
char arg0[] = "updater_window_test";
char* argv[] = {arg0, nullptr};

TEST(UpdateWindow, BorderlessOnTopWithItsTextsAndNamesAScreenReaderSays) {
  QApplication app(argc, argv);
  testing::UpdaterFolder dir;
  updater::TfrmUpdate w(QString::fromStdString(dir.dir().string()));
  EXPECT_TRUE(w.windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Norvance Update"));

  auto* label = w.findChild<QLabel*>(QStringLiteral("Label1"));
  auto* bar = w.findChild<QProgressBar*>(QStringLiteral("ProgressBar1"));
  ASSERT_TRUE(label && bar);
  EXPECT_EQ(label->text(), QStringLiteral("Please Wait ... "));
  EXPECT_EQ(bar->maximum(), 100);

  w.FormCreate();
  EXPECT_EQ(label->text(), QStringLiteral("Please wait..."));
  EXPECT_EQ(label->accessibleName(), label->text());
  EXPECT_FALSE(bar->accessibleName().isEmpty());
  EXPECT_EQ(bar->value(), 0);
}

}  // namespace
}  // namespace velmora
