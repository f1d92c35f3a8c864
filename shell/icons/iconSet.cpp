/*
 * Turns SVG drawings from the resources into icons in the wanted colours. Source reads and caches
 * the uncoloured text, Colour fills in its colour placeholders, and Build renders a normal and a
 * disabled pixmap for each size. Only the SVG text is cached, so each call renders again and
 * follows the style it is given.
 */
#include "shell/icons/iconSet.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include "shell/styles.h"

// The icons live in a static library: its resources are registered by hand,
// once, before the first icon is read.
static void InitShellResources() { Q_INIT_RESOURCE(shell); }

namespace velmora {

namespace {

QByteArray Source(const QString& name) {
  static const bool registered = (InitShellResources(), true);
  (void)registered;
  static QHash<QString, QByteArray> cache;
  auto it = cache.find(name);
  if (it != cache.end()) return *it;
  QFile f(QStringLiteral(":/icons/") + name + QStringLiteral(".svg"));
  QByteArray data;
  if (f.open(QIODevice::ReadOnly)) data = f.readAll();
  // A missing file is cached as empty data too, so it is looked up once; Build turns it into a
  // null icon.
  cache.insert(name, data);
  return data;
}

QPixmap Render(const QByteArray& svg, int size) {
  QSvgRenderer renderer(svg);
  QPixmap pm(size, size);
  pm.fill(Qt::transparent);
  // Unreadable SVG gives a transparent pixmap, not a null one.
  if (!renderer.isValid()) return pm;
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  renderer.render(&p, QRectF(0, 0, size, size));
  return pm;
}

// Works on the SVG as text: name() yields the form "#2a3b52", which drops any alpha.
QByteArray Colour(QByteArray svg, const QColor& stroke, const QColor& accent, const QColor& base) {
  svg.replace("STROKE", stroke.name().toLatin1());
  svg.replace("ACCENT", accent.name().toLatin1());
  svg.replace("BASE", base.name().toLatin1());
  return svg;
}

QIcon Build(const QByteArray& src, const QColor& stroke, const QColor& accent, const QColor& base,
            const QColor& disabled) {
  QIcon icon;
  if (src.isEmpty()) return icon;
  const QByteArray normal = Colour(src, stroke, accent, base);
  // Stroke and accent share one grey, while the base keeps its colour.
  const QByteArray grey = Colour(src, disabled, disabled, base);
  for (int size : {16, 20, 24, 32, 40, 48, 64}) {
    icon.addPixmap(Render(normal, size), QIcon::Normal);
    icon.addPixmap(Render(grey, size), QIcon::Disabled);
  }
  return icon;
}

}  // namespace

QIcon ShellIcon(const QString& name, const ShellStyle& style) {
  // darker(220) divides the brightness by 2.2, so a light stroke of value 220 drops to 100.
  const QColor disabled = style.dark ? style.iconStroke.darker(220) : QColor(0xb4, 0xba, 0xc2);
  return Build(Source(name), style.iconStroke, style.iconAccent, style.pageTop, disabled);
}

QIcon ShellIcon(const QString& name) {
  return Build(Source(name), QColor(0x2a, 0x3b, 0x52), QColor(0x2f, 0x78, 0xd6), QColor(Qt::white),
               QColor(0xb4, 0xba, 0xc2));
}

}  // namespace velmora
