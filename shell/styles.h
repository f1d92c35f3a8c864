#pragma once
// The thirteen colour styles of the window: each one a whole palette for the
// ribbon, the status bar and the screens, so that a dark style is dark
// everywhere and lists stay readable in every one.
#include <QColor>
#include <QString>
#include <QStringList>

class QWidget;

namespace velmora {

inline constexpr int kStyleCount = 13;
// "AOffice 2003 Classic", the style a run starts with.
inline constexpr int kDefaultStyle = 7;

struct ShellStyle {
  QString name;
  bool dark = false;
  QColor window;       // background of dialogs and screens
  QColor base;         // lists and edits
  QColor text;
  QColor tabStrip;     // the ribbon's top strip with the page tabs
  QColor tabText;
  QColor pageTop;      // the ribbon page, gradient top to bottom
  QColor pageBottom;
  QColor border;
  QColor groupCaption;
  QColor hover;
  QColor hoverBorder;
  QColor checked;
  QColor checkedBorder;
  QColor statusBar;
  QColor statusText;
  QColor accent;       // selection and focus
  QColor iconStroke;
  QColor iconAccent;
};

// The captions of the settings dialog's style list, index 0..12.
QStringList StyleNames();
// The style of an index; an index outside 0..12 gives the default style.
const ShellStyle& StyleAt(int index);
// Applies the style to the application palette and to the main window's
// ribbon and status bar (their style sheet); icons follow through the ribbon.
void ApplyStyle(QWidget* mainWindow, int index);
// The style applied last (the default before any).
int CurrentStyleIndex();

}  // namespace velmora
