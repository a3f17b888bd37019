/*
 * Paints one connection picture into a transparent pixmap of the given size: a computer on the
 * left, a dark box on the right, and a link between them whose shape shows the kind: dashed for
 * Network, an arc with a circle for Internet, otherwise a solid line.
 */
#include "discovery/ui/Illustration.h"

#include <QPainter>
#include <QPainterPath>

namespace discovery {

QPixmap DrawIllustration(Picture which, int w, int h) {
  QPixmap pm(w, h);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor accent(255, 128, 64);
  const QColor dark(60, 60, 60);

  // The computer on the left, the box on the right, the link between them.
  const QRectF screen(w * 0.05, h * 0.22, w * 0.30, h * 0.40);
  p.setPen(QPen(dark, 2));
  p.setBrush(QColor(230, 240, 250));
  p.drawRoundedRect(screen, 4, 4);
  p.drawLine(QPointF(screen.center().x(), screen.bottom()), QPointF(screen.center().x(), screen.bottom() + h * 0.1));
  p.drawLine(QPointF(screen.center().x() - w * 0.07, screen.bottom() + h * 0.1),
             QPointF(screen.center().x() + w * 0.07, screen.bottom() + h * 0.1));

  // All sizes are fractions of w and h: at 360 by 120 the box is 97.2 by 26.4 at (244.8, 45.6).
  const QRectF box(w * 0.68, h * 0.38, w * 0.27, h * 0.22);
  p.setBrush(QColor(40, 40, 40));
  p.drawRoundedRect(box, 4, 4);
  // Four accent lights sit along the box's foot, a quarter of the inner width apart (21.3 at 360
  // wide) and a sixth of it wide.
  for (int i = 0; i < 4; ++i)
    p.fillRect(QRectF(box.left() + 6 + i * (box.width() - 12) / 4, box.bottom() - 7, (box.width() - 12) / 6, 4),
               accent);

  const QPointF a(screen.right() + 4, screen.center().y());
  const QPointF b(box.left() - 4, box.center().y());
  QPen link(accent, 3);
  if (which == Picture::Network) link.setStyle(Qt::DashLine);
  p.setPen(link);
  p.setBrush(Qt::NoBrush);
  if (which == Picture::Internet) {
    // The arc's control point is midway across and near the top; the circle drawn beside it has
    // radius h * 0.08.
    const QPointF top((a.x() + b.x()) / 2, h * 0.12);
    QPainterPath path(a);
    path.quadTo(top, b);
    p.drawPath(path);
    p.setPen(QPen(dark, 2));
    p.drawEllipse(top + QPointF(-h * 0.08, h * 0.02), h * 0.08, h * 0.08);
  } else {
    p.drawLine(a, b);
  }
  return pm;
}

}  // namespace discovery
