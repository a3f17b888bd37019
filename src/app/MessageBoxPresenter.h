#pragma once
#include "util/MsgDlg.h"

namespace app {

// Shows message boxes with the icon, buttons and default button of each
// kind; the box stands over the active window.
class MessageBoxPresenter : public util::MessagePresenter {
 public:
  int Show(int kind, const QString &caption, const QString &text) override;
};

}  // namespace app
