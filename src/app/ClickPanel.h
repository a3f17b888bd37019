#pragma once
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

namespace app {

// A page button of the header: a panel with a centred caption. It takes the
// keyboard focus in its turn and Space or Enter press it, as on a button.
class ClickPanel : public QLabel {
  Q_OBJECT
 public:
  ClickPanel(const QString& caption, QWidget* parent) : QLabel(caption, parent) { setFocusPolicy(Qt::StrongFocus); }
  void SetActive(bool active) {
    setStyleSheet((active ? QStringLiteral("QLabel { background: rgb(255,128,64); color: black; }")
                          : QStringLiteral("QLabel { background: black; color: white; }")) +
                  QStringLiteral(" QLabel:focus { border: 2px solid rgb(90,170,255); }"));
  }
 Q_SIGNALS:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) Q_EMIT clicked();
  }
  void keyPressEvent(QKeyEvent* e) override {
    switch (e->key()) {
      case Qt::Key_Space:
      case Qt::Key_Return:
      case Qt::Key_Enter:
      case Qt::Key_Select:
        Q_EMIT clicked();
        return;
      default:
        QLabel::keyPressEvent(e);
    }
  }
};

}  // namespace app
