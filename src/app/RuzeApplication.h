#pragma once
#include <QApplication>

namespace app {

// The last line of defence: an exception that a handler let through is
// reported here instead of unwinding through Qt.
class RuzeApplication : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* e) override;
};

}  // namespace app
