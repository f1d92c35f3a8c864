#pragma once
// The what's-new popup: a floating card over the bottom right of the main
// window with the notes of this version, read from the downloaded file.
#include <QFrame>

class QLabel;
class QTextBrowser;
class QToolButton;

namespace velmora {

class TfrmWhatsNew : public QFrame {
  Q_OBJECT
 public:
  explicit TfrmWhatsNew(QWidget* parent);

  // Reads the file as RTF, or as plain text when it is not RTF (an empty
  // file gives an empty card); false (nothing shown) when it cannot be read.
  bool LoadFile(const QString& path);
  void SetHeader(const QString& header);
  // Shows the card of the given size at `margin` pixels from the parent's
  // right and bottom edges.
  void ShowAt(const QSize& size, int margin);

  QLabel* lblHeader;
  QTextBrowser* RichEdit1;
  QToolButton* btnClose;
};

}  // namespace velmora
