#pragma once
#include <QDialog>

namespace app {

// The firmware update window: created at start-up, never shown.
class Tupdate_form : public QDialog {
  Q_OBJECT
 public:
  explicit Tupdate_form(QWidget* owner);
};

}  // namespace app
