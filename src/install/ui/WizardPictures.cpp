/*
 * Draws the wizard's list pictures into a transparent 32 by 32 pixmap and returns it as a QIcon.
 * Every picture starts from the same grey box with white paper trays above and below. It then gets
 * one overlay per WizardPicture value: a green dot, an orange disc with "?", or a blue tag reading
 * "IP".
 */
#include "WizardPictures.h"

#include <QPainter>
#include <QPixmap>

namespace install {

QIcon PictureIcon(WizardPicture which) {
  QPixmap pm(32, 32);
  // The transparent fill lets the list's own background show around the drawn shapes.
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  // A small box with its paper tray: the print server or the printer.
  p.setPen(QPen(QColor(60, 60, 60), 1.2));
  p.setBrush(QColor(225, 228, 232));
  p.drawRoundedRect(QRectF(3.5, 10.5, 25, 14), 2, 2);
  p.setBrush(Qt::white);
  p.drawRect(QRectF(8.5, 4.5, 15, 6));
  p.drawRect(QRectF(8.5, 24.5, 15, 5));
  // Overlays are filled without the grey outline. The two text cases set a white pen again just
  // for their glyph.
  p.setPen(Qt::NoPen);
  switch (which) {
    case WizardPicture::Found:
      p.setBrush(QColor(0, 160, 60));
      p.drawEllipse(QRectF(22, 14, 4, 4));
      break;
    case WizardPicture::Unknown: {
      p.setBrush(QColor(230, 140, 0));
      p.drawEllipse(QRectF(14, 12, 14, 14));
      p.setPen(Qt::white);
      QFont f = p.font();
      f.setPixelSize(11);
      f.setBold(true);
      p.setFont(f);
      p.drawText(QRectF(14, 12, 14, 14), Qt::AlignCenter, QStringLiteral("?"));
      break;
    }
    case WizardPicture::TypedServer: {
      p.setBrush(QColor(0, 90, 170));
      p.drawRoundedRect(QRectF(13, 13, 17, 11), 2, 2);
      p.setPen(Qt::white);
      QFont f = p.font();
      f.setPixelSize(8);
      f.setBold(true);
      p.setFont(f);
      p.drawText(QRectF(13, 13, 17, 11), Qt::AlignCenter, QStringLiteral("IP"));
      break;
    }
  }
  // The painter has to finish with pm before the pixmap is handed to QIcon.
  p.end();
  return QIcon(pm);
}

}  // namespace install
