/*
 * Holds the table of colour styles and turns one entry into what Qt paints with. ApplyStyle is the
 * way in: it corrects the index, records it in g_current, builds a palette for the whole
 * application and, given a main window, a style sheet for the ribbon, the status bar and the login
 * card. The position in the table is the style's identity throughout: StyleNames lists the names
 * in that order, and StyleAt and CurrentStyleIndex use the same numbers. The table is built on
 * first use and does not change afterwards; g_current is the only state that does.
 */
#include "shell/styles.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

#include <array>

namespace velmora {

namespace {

// Nearly all parameters are strings of one type, so two swapped colours compile without complaint;
// the order must match the key at the head of the table. A string that QColor cannot parse leaves
// an invalid colour in the style.
ShellStyle Make(const char* name, bool dark, const char* window, const char* base, const char* text,
                const char* tabStrip, const char* tabText, const char* pageTop, const char* pageBottom,
                const char* border, const char* groupCaption, const char* hover, const char* hoverBorder,
                const char* checked, const char* checkedBorder, const char* statusBar, const char* statusText,
                const char* accent, const char* iconStroke, const char* iconAccent) {
  ShellStyle s;
  s.name = QString::fromUtf8(name);
  s.dark = dark;
  s.window = QColor(QLatin1String(window));
  s.base = QColor(QLatin1String(base));
  s.text = QColor(QLatin1String(text));
  s.tabStrip = QColor(QLatin1String(tabStrip));
  s.tabText = QColor(QLatin1String(tabText));
  s.pageTop = QColor(QLatin1String(pageTop));
  s.pageBottom = QColor(QLatin1String(pageBottom));
  s.border = QColor(QLatin1String(border));
  s.groupCaption = QColor(QLatin1String(groupCaption));
  s.hover = QColor(QLatin1String(hover));
  s.hoverBorder = QColor(QLatin1String(hoverBorder));
  s.checked = QColor(QLatin1String(checked));
  s.checkedBorder = QColor(QLatin1String(checkedBorder));
  s.statusBar = QColor(QLatin1String(statusBar));
  s.statusText = QColor(QLatin1String(statusText));
  s.accent = QColor(QLatin1String(accent));
  s.iconStroke = QColor(QLatin1String(iconStroke));
  s.iconAccent = QColor(QLatin1String(iconAccent));
  return s;
}

// Built on the first call and kept until the program ends, which is why StyleAt can hand out
// references. The order is a contract: kDefaultStyle is 7, so an entry inserted before "AOffice
// 2003 Classic" would shift the default to another style. More entries than kStyleCount do not
// compile, but fewer do, and leave a style with no name and invalid colours at the end. Only the
// last entry is marked dark; Obsidian has a dark strip and page, yet its lists are light.
const std::array<ShellStyle, kStyleCount>& Styles() {
  // name, dark, window, base, text, tabStrip, tabText, pageTop, pageBottom, border,
  // groupCaption, hover, hoverBorder, checked, checkedBorder, statusBar, statusText,
  // accent, iconStroke, iconAccent
  static const std::array<ShellStyle, kStyleCount> styles = {
      Make("AOffice 2007 Luna", false, "#eef3fa", "#ffffff", "#15283f", "#bfd4ee", "#15428b", "#f5f9fe",
           "#d5e3f4", "#8db2e3", "#3e6aaa", "#fff1c4", "#f2c66d", "#ffd27a", "#c2852a", "#c9dbf2", "#15428b",
           "#2f6fd0", "#1f3f6b", "#e29a26"),
      Make("AOffice 2007 Obsidian", false, "#eceef0", "#ffffff", "#1f2328", "#33373d", "#f2f2f2", "#5a5f66",
           "#43474d", "#2a2d31", "#d6d9dd", "#6e7680", "#a9b1bb", "#e9b64d", "#f6d37e", "#33373d", "#eceef0",
           "#d9942b", "#f4f5f6", "#f0b445"),
      Make("AOffice 2003 Blue", false, "#e8f0fb", "#ffffff", "#0f2447", "#9ebef5", "#0b2a66", "#e3efff",
           "#b8d2f7", "#6591cd", "#1b3f7c", "#ffeec2", "#f0b44c", "#ffc46b", "#b9721f", "#a9c6f2", "#0b2a66",
           "#316ac5", "#153a78", "#f59b2c"),
      Make("AOffice 2003 Olive", false, "#f3f5e8", "#ffffff", "#2b3318", "#c9d4a3", "#3a4a12", "#f4f7e6",
           "#d9e3b6", "#98a86a", "#56672a", "#fff0c2", "#e6b34c", "#ffd07a", "#b5812d", "#cfd9ab", "#3a4a12",
           "#7a9a2e", "#3d4f1a", "#d99a2b"),
      Make("AOffice 2003 Silver", false, "#f1f1f5", "#ffffff", "#26263a", "#cfcfde", "#3b3b58", "#f6f6fa",
           "#dcdce8", "#a5a5bf", "#55557a", "#fff0c4", "#e8b452", "#ffcf7a", "#b4822e", "#d6d6e3", "#3b3b58",
           "#6b6ba8", "#3d3d5c", "#d99a2b"),
      Make("AOffice XP", false, "#f4f3ee", "#ffffff", "#222222", "#dbd8d1", "#222222", "#faf9f6",
           "#ebe8e0", "#aca899", "#5f5b50", "#c1d2ee", "#316ac5", "#98b5e2", "#316ac5", "#e2dfd6", "#222222",
           "#316ac5", "#3a3a3a", "#316ac5"),
      Make("AOffice 2007 Silver", false, "#f1f3f6", "#ffffff", "#1f2a36", "#d9dee5", "#3c4a5c", "#fafbfc",
           "#e3e7ed", "#a8b2c0", "#5c6a7d", "#fff1c7", "#eec16a", "#ffd483", "#c08a35", "#dde2e9", "#3c4a5c",
           "#4a7cc0", "#34414f", "#e0992c"),
      Make("AOffice 2003 Classic", false, "#f3f4f6", "#ffffff", "#1d2733", "#e2e6ec", "#243447", "#ffffff",
           "#eef1f5", "#c3cad4", "#5d6b7c", "#e4eefb", "#8fb3e6", "#cfe0f7", "#4a86d4", "#e2e6ec", "#243447",
           "#2f6fd0", "#2a3b52", "#2f78d6"),
      Make("AWindows Vista", false, "#eef4f8", "#ffffff", "#1c2b36", "#2b4150", "#e9f1f6", "#f7fbfd",
           "#d6e6f0", "#8fb0c4", "#3f6479", "#e5f3fb", "#7ec4e8", "#c4e5f6", "#3c9ad0", "#2b4150", "#e9f1f6",
           "#1f8ac0", "#243a48", "#18a0d8"),
      Make("AWindows 7", false, "#f0f5fb", "#ffffff", "#1e395b", "#dae6f4", "#1e395b", "#fbfdff",
           "#e0ebf7", "#a6bfdc", "#4a6a93", "#e4f0fc", "#8dbbe8", "#cde4fb", "#5b9ade", "#dae6f4", "#1e395b",
           "#3a86d8", "#1e395b", "#2c8be0"),
      Make("AOffice 2010 Blue", false, "#eef3fa", "#ffffff", "#1e395b", "#cfdded", "#1e395b", "#f8fbfe",
           "#dbe6f4", "#9fb6d3", "#4d6b90", "#fde8a6", "#f2c55c", "#fcd878", "#c79a3a", "#cfdded", "#1e395b",
           "#2a5699", "#1e395b", "#2a6dc9"),
      Make("AOffice 2010 Silver", false, "#f5f6f7", "#ffffff", "#2b2b2b", "#e9ebee", "#3b3b3b", "#ffffff",
           "#eef0f2", "#c5c9cf", "#656a71", "#fde8a6", "#f2c55c", "#fcd878", "#c79a3a", "#e9ebee", "#3b3b3b",
           "#4a78b5", "#3a3d42", "#d98b1f"),
      Make("AOffice 2010 Black", true, "#2b2d31", "#1f2124", "#e6e6e6", "#18191b", "#d8d8d8", "#3a3d42",
           "#303236", "#4a4d53", "#a3a7ad", "#4a4f57", "#6d737d", "#58657a", "#8aa2c8", "#18191b", "#d8d8d8",
           "#5b8fd6", "#e4e6ea", "#f0b445"),
  };
  return styles;
}

// Written by ApplyStyle alone, after the range check, so it is always a valid table index.
int g_current = kDefaultStyle;

// Gives the #rrggbb form, which drops any transparency.
QString Css(const QColor& c) { return c.name(QColor::HexRgb); }

// Selects widgets mostly by object name, so renaming a widget silently loses its look. States of
// equal weight are settled by order, the later rule winning: hover comes before checked, so a
// checked tab or button keeps its checked fill under the mouse, and disabled comes last to set the
// text colour.
QString StyleSheetFor(const ShellStyle& s) {
  QString css;
  css += QStringLiteral("#Ribbon { background: %1; }").arg(Css(s.tabStrip));
  css += QStringLiteral("QWidget#pnlMain { background: %1; }").arg(Css(s.window));
  css += QStringLiteral("#RibbonTabStrip { background: %1; }").arg(Css(s.tabStrip));
  css += QStringLiteral("#RibbonCaption { color: %1; font-weight: 600; }").arg(Css(s.tabText));
  // The transparent border reserves its pixel in advance, so a tab does not change size when the
  // checked rule colours it.
  css += QStringLiteral(
             "QToolButton#RibbonTab { color: %1; background: transparent; border: 1px solid transparent;"
             " border-bottom: none; border-top-left-radius: 4px; border-top-right-radius: 4px;"
             " padding: 4px 14px; margin-top: 2px; }")
             .arg(Css(s.tabText));
  css += QStringLiteral("QToolButton#RibbonTab:hover { background: %1; }").arg(Css(s.hover));
  // Filled with pageTop, the colour the page gradient starts with, so the open tab matches the top
  // of its page.
  css += QStringLiteral(
             "QToolButton#RibbonTab:checked { background: %1; color: %2; border-color: %3; font-weight: 600; }")
             .arg(Css(s.pageTop), Css(s.text), Css(s.border));
  // A dark style derives the grey from its own tab text: darker(190) divides the brightness by
  // 1.9, so #d8d8d8 (216) falls to about 114. The light styles share one fixed grey.
  css += QStringLiteral("QToolButton#RibbonTab:disabled { color: %1; }")
             .arg(Css(s.dark ? s.tabText.darker(190) : QColor(0xa3, 0xaa, 0xb3)));
  // The border colour %3 stands twice in the text, and one arg call fills both places.
  css += QStringLiteral(
             "#RibbonPages { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2);"
             " border-top: 1px solid %3; border-bottom: 1px solid %3; }")
             .arg(Css(s.pageTop), Css(s.pageBottom), Css(s.border));
  // Transparent, or each page would hide the gradient drawn by #RibbonPages behind it.
  css += QStringLiteral("#RibbonPage { background: transparent; }");
  css += QStringLiteral("#RibbonGroupSeparator { background: %1; }").arg(Css(s.border));
  css += QStringLiteral("QLabel#RibbonGroupCaption { color: %1; }").arg(Css(s.groupCaption));
  css += QStringLiteral(
             "QToolButton#RibbonButton, QToolButton#RibbonSmallButton, QToolButton#RibbonHelp,"
             " QToolButton#RibbonMenuButton { color: %1; background: transparent;"
             " border: 1px solid transparent; border-radius: 4px; padding: 2px; }")
             .arg(Css(s.text));
  css += QStringLiteral(
             "QToolButton#RibbonButton:hover, QToolButton#RibbonSmallButton:hover, QToolButton#RibbonHelp:hover,"
             " QToolButton#RibbonMenuButton:hover { background: %1; border-color: %2; }")
             .arg(Css(s.hover), Css(s.hoverBorder));
  // A menu button takes the checked look through its dynamic property "opaque". Qt does not
  // reevaluate such a selector when the property changes, so the button must be polished again for
  // the new look to show.
  css += QStringLiteral(
             "QToolButton#RibbonButton:checked, QToolButton#RibbonSmallButton:checked,"
             " QToolButton#RibbonMenuButton[opaque=\"true\"] { background: %1; border-color: %2; }")
             .arg(Css(s.checked), Css(s.checkedBorder));
  // The same disabled grey is written out again for the radio buttons below and for the palette in
  // ApplyStyle; change the three together.
  css += QStringLiteral(
             "QToolButton#RibbonButton:disabled, QToolButton#RibbonSmallButton:disabled,"
             " QToolButton#RibbonMenuButton:disabled { color: %1; }")
             .arg(Css(s.dark ? s.text.darker(170) : QColor(0x9a, 0xa0, 0xa8)));
  css += QStringLiteral("QToolButton#RibbonMenuButton::menu-indicator { subcontrol-position: right center; }");
  css += QStringLiteral("#Ribbon QRadioButton { color: %1; } #Ribbon QRadioButton:disabled { color: %2; }")
             .arg(Css(s.text), Css(s.dark ? s.text.darker(170) : QColor(0x9a, 0xa0, 0xa8)));
  css += QStringLiteral("QStatusBar { background: %1; color: %2; border-top: 1px solid %3; }")
             .arg(Css(s.statusBar), Css(s.statusText), Css(s.border));
  css += QStringLiteral("QStatusBar QLabel { color: %1; padding: 0 6px; }").arg(Css(s.statusText));
  // The order inside the rule matters: border: none removes the frame of the item, then
  // border-left puts back one line as a divider.
  css += QStringLiteral("QStatusBar::item { border: none; border-left: 1px solid %1; }").arg(Css(s.border));
  // The groove stays close to its surroundings, the list colour in a dark style or a slightly
  // lighter status bar in a light one, so that the accent chunk stands out.
  css += QStringLiteral(
             "QProgressBar#StatusProgress { border: 1px solid %1; border-radius: 3px; background: %2; }"
             " QProgressBar#StatusProgress::chunk { background: %3; border-radius: 2px; }")
             .arg(Css(s.border), Css(s.dark ? s.base : s.statusBar.lighter(104)), Css(s.accent));
  // The login card is drawn in the edits' own colour: they get a frame and a
  // fill of their own, or a dark style would leave them invisible.
  css += QStringLiteral(
             "QFrame#Panel1 QLineEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 3px;"
             " padding: 2px 6px; } QFrame#Panel1 QLineEdit:focus { border-color: %4; }")
             .arg(Css(s.dark ? s.window.lighter(115) : s.base), Css(s.text),
                  Css(s.dark ? s.border.lighter(150) : s.border.darker(115)), Css(s.accent));
  css += QStringLiteral("QLabel#lblActiveSubscriber { color: %1; font-weight: 600; padding: 0 10px; }")
             .arg(Css(s.tabText));
  return css;
}

}  // namespace

// The position in the result is the index that StyleAt and ApplyStyle take.
QStringList StyleNames() {
  QStringList names;
  for (const auto& s : Styles()) names << s.name;
  return names;
}

const ShellStyle& StyleAt(int index) {
  // Checked while still signed: -1, as a combo box without a selection gives, would become a huge
  // array index after the cast. Both -1 and 13 end up at 7.
  if (index < 0 || index >= kStyleCount) index = kDefaultStyle;
  return Styles()[static_cast<size_t>(index)];
}

int CurrentStyleIndex() { return g_current; }

void ApplyStyle(QWidget* mainWindow, int index) {
  // Repeated here although StyleAt does it too, since g_current must store the corrected index and
  // not the one passed in.
  if (index < 0 || index >= kStyleCount) index = kDefaultStyle;
  // Set before the palette, so code that reacts to the palette change already reads the new index.
  g_current = index;
  const ShellStyle& s = StyleAt(index);

  QPalette p;
  // setColor without a group sets the active, inactive and disabled colours together, so the
  // disabled greys further down must come after these lines.
  p.setColor(QPalette::Window, s.window);
  p.setColor(QPalette::WindowText, s.text);
  p.setColor(QPalette::Base, s.base);
  // Alternate rows must differ only a little from base: a dark style lifts it by 15 percent
  // (#1f2124, brightness 36, goes to about 41), a light one borrows the window colour.
  p.setColor(QPalette::AlternateBase, s.dark ? s.base.lighter(115) : s.window);
  p.setColor(QPalette::Text, s.text);
  p.setColor(QPalette::Button, s.dark ? s.window.lighter(120) : s.window);
  p.setColor(QPalette::ButtonText, s.text);
  p.setColor(QPalette::Highlight, s.accent);
  // White in every style, so the accent of a new style must be dark enough to carry white text.
  p.setColor(QPalette::HighlightedText, QColor(Qt::white));
  p.setColor(QPalette::ToolTipBase, s.dark ? s.base : QColor(0xff, 0xff, 0xf2));
  p.setColor(QPalette::ToolTipText, s.text);
  p.setColor(QPalette::PlaceholderText, s.dark ? s.text.darker(150) : QColor(0x80, 0x86, 0x8e));
  p.setColor(QPalette::Link, s.accent);
  p.setColor(QPalette::Mid, s.border);
  p.setColor(QPalette::Dark, s.border.darker(130));
  p.setColor(QPalette::Light, s.dark ? s.window.lighter(140) : QColor(Qt::white));
  const QColor disabledText = s.dark ? s.text.darker(170) : QColor(0x9a, 0xa0, 0xa8);
  p.setColor(QPalette::Disabled, QPalette::Text, disabledText);
  p.setColor(QPalette::Disabled, QPalette::WindowText, disabledText);
  p.setColor(QPalette::Disabled, QPalette::ButtonText, disabledText);
  QApplication::setPalette(p);
  // Without a window only the application palette changes.
  if (mainWindow) {
    // A palette set on a widget wins over the application's. After the first call the window has
    // one of its own, so it must be set anew each time or the former colours would stay.
    mainWindow->setPalette(p);
    // Replaces the whole former sheet, so no rule of the previous style lingers.
    mainWindow->setStyleSheet(StyleSheetFor(s));
  }
}

}  // namespace velmora
