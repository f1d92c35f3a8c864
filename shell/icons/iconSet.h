#pragma once
// The shell's icons: line drawings in SVG whose stroke and accent colours
// come from the current style, so one set stays readable on light and dark
// ribbons alike.
#include <QIcon>
#include <QString>

namespace velmora {

struct ShellStyle;

// The icon of the given name (shell/icons/<name>.svg) in the style's colours,
// with a greyed rendering for the disabled state. A missing name gives a
// null icon.
QIcon ShellIcon(const QString& name, const ShellStyle& style);
// The same drawing in fixed colours (the warnings panel's level icons).
QIcon ShellIcon(const QString& name);

}  // namespace velmora
