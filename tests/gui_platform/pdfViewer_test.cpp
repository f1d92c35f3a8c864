// The PDF preview: placing it in a panel, loading, paging and zooming.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include "platform/pdfViewer.h"

namespace velmora {
namespace {

// Function-local statics build one QApplication on the first call and return the same one to later
// tests, since Qt allows a single application object at a time. argc and argv are static as well
// because QApplication keeps using them for as long as it lives.
QApplication& App() {
  static int argc = 1;
  static char name[] = "gui_platform_tests";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
  return app;
}

// The writer's first page is open as soon as painting begins, so newPage runs pages - 1 times:
// twice for three pages.
QString MakePdf(const QTemporaryDir& dir, const QString& name, int pages) {
  const QString path = dir.filePath(name);
  QPdfWriter writer(path);
  writer.setPageSize(QPageSize(QPageSize::A4));
  QPainter painter(&writer);
  for (int i = 0; i < pages; ++i) {
    if (i > 0) writer.newPage();
    painter.drawText(100, 100, QStringLiteral("Page %1").arg(i + 1));
  }
  painter.end();
  return path;
}

// Member order matters. app_ is initialised first, because a QWidget cannot be built without an
// application. Destruction runs backwards: panel_ goes first and takes its child viewer with it,
// then dir_ removes the PDFs.
class PdfViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    panel_.resize(400, 600);
    // A child widget counts as visible only when its ancestors are shown, so the isVisible checks
    // after Show() need the panel on screen.
    panel_.show();
  }
  QApplication& app_ = App();  // before any widget
  QTemporaryDir dir_;
  QWidget panel_;
};

TEST_F(PdfViewerTest, CreatedInAPanelItFillsIt) {
  bool missing = false;
  PdfViewer* viewer = PdfViewer::CreateIn(&panel_, missing);
  ASSERT_NE(viewer, nullptr);
  EXPECT_FALSE(missing);
  EXPECT_EQ(viewer->parentWidget(), &panel_);
  ASSERT_NE(panel_.layout(), nullptr);
  // indexOf returns -1 for a widget the layout does not manage, so being a child of the panel
  // would not be enough.
  EXPECT_GE(panel_.layout()->indexOf(viewer), 0);
}

TEST_F(PdfViewerTest, WithoutAPanelTheViewerIsReportedMissing) {
  bool missing = false;
  EXPECT_EQ(PdfViewer::CreateIn(nullptr, missing), nullptr);
  EXPECT_TRUE(missing);
}

// Page numbers count from 0 while PageText counts from 1, so CurrentPage 1 of three pages reads "2
// / 3". Out-of-range requests are clamped at both ends: past the last page stays on 2, and -5
// gives 0.
TEST_F(PdfViewerTest, LoadsAndPagesThroughADocument) {
  bool missing = false;
  PdfViewer* viewer = PdfViewer::CreateIn(&panel_, missing);
  ASSERT_NE(viewer, nullptr);
  const QString path = MakePdf(dir_, QStringLiteral("three.pdf"), 3);
  ASSERT_TRUE(viewer->Load(path));
  EXPECT_EQ(viewer->FileName(), path);
  EXPECT_EQ(viewer->PageCount(), 3);
  EXPECT_EQ(viewer->CurrentPage(), 0);
  EXPECT_EQ(viewer->PageText(), QStringLiteral("1 / 3"));
  EXPECT_FALSE(viewer->PreviousAction()->isEnabled());
  EXPECT_TRUE(viewer->IsFitWidth());

  viewer->NextAction()->trigger();
  EXPECT_EQ(viewer->CurrentPage(), 1);
  EXPECT_EQ(viewer->PageText(), QStringLiteral("2 / 3"));
  viewer->NextAction()->trigger();
  viewer->NextPage();  // past the last page stays there
  EXPECT_EQ(viewer->CurrentPage(), 2);
  EXPECT_FALSE(viewer->NextAction()->isEnabled());
  viewer->PreviousAction()->trigger();
  EXPECT_EQ(viewer->CurrentPage(), 1);
  viewer->GoToPage(-5);
  EXPECT_EQ(viewer->CurrentPage(), 0);

  // Taken while fit-to-width is still on, so it is the fitted factor. One step in must exceed it,
  // and two steps out from there must end below it.
  const qreal before = viewer->ZoomFactor();
  viewer->ZoomInAction()->trigger();
  EXPECT_FALSE(viewer->IsFitWidth());
  EXPECT_GT(viewer->ZoomFactor(), before);
  viewer->ZoomOutAction()->trigger();
  viewer->ZoomOutAction()->trigger();
  EXPECT_LT(viewer->ZoomFactor(), before);
  for (int i = 0; i < 50; ++i) viewer->ZoomOut();
  EXPECT_GT(viewer->ZoomFactor(), 0.0) << "zoom stays within bounds";
  viewer->FitWidthAction()->trigger();
  EXPECT_TRUE(viewer->IsFitWidth());

  viewer->Hide();
  EXPECT_FALSE(viewer->isVisible());
  viewer->Show();
  EXPECT_TRUE(viewer->isVisible());
}

TEST_F(PdfViewerTest, AnotherFileReplacesTheDocumentAndABadOneShowsNothing) {
  bool missing = false;
  PdfViewer* viewer = PdfViewer::CreateIn(&panel_, missing);
  ASSERT_NE(viewer, nullptr);
  ASSERT_TRUE(viewer->Load(MakePdf(dir_, QStringLiteral("three.pdf"), 3)));
  // Leaving page 0 first lets the later CurrentPage check show that loading another file resets
  // the position.
  viewer->NextPage();
  const QString one = MakePdf(dir_, QStringLiteral("one.pdf"), 1);
  ASSERT_TRUE(viewer->Load(one.toStdString()));
  EXPECT_EQ(viewer->PageCount(), 1);
  EXPECT_EQ(viewer->CurrentPage(), 0);
  EXPECT_EQ(viewer->PageText(), QStringLiteral("1 / 1"));

  // The file is not held open: the program may replace it while it is shown.
  EXPECT_TRUE(QFile::remove(one));

  QFile text(dir_.filePath(QStringLiteral("error.pdf")));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("<html>Erreur 404</html> and more bytes than nine");
  text.close();
  // Three ways to fail: a file with a PDF name but other content, a path that does not exist, and
  // an empty path. Each must return false and leave no pages, name or page text behind.
  const QString bad[] = {text.fileName(), dir_.filePath(QStringLiteral("absent.pdf")), QString()};
  for (const QString& path : bad) {
    EXPECT_FALSE(viewer->Load(path)) << path.toStdString();
    EXPECT_EQ(viewer->PageCount(), 0);
    EXPECT_TRUE(viewer->FileName().isEmpty());
    EXPECT_TRUE(viewer->PageText().isEmpty());
    EXPECT_FALSE(viewer->NextAction()->isEnabled());
  }

  // A valid file must load again after the failures, which also gives Clear something to remove.
  ASSERT_TRUE(viewer->Load(MakePdf(dir_, QStringLiteral("again.pdf"), 2)));
  viewer->Clear();
  EXPECT_EQ(viewer->PageCount(), 0);
}

}  // namespace
}  // namespace velmora
