#pragma once
#include <QLabel>
#include <QMouseEvent>

namespace app {

// A page button of the header: a panel with a centred caption.
class ClickPanel : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;
  void SetActive(bool active) {
    setStyleSheet(active ? QStringLiteral("background: rgb(255,128,64); color: black;")
                         : QStringLiteral("background: black; color: white;"));
  }
 Q_SIGNALS:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) Q_EMIT clicked();
  }
};

}  // namespace app
