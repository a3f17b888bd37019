#include "MsgDlg.h"

#include <cstdio>

#include "AppInfo.h"

namespace util {
namespace {

// Without a window system (the CLI, early start-up) a message still reaches
// the user.
class StderrPresenter final : public MessagePresenter {
 public:
  int Show(int kind, const QString &caption, const QString &text) override {
    std::fprintf(stderr, "%s: %s\n", caption.toLocal8Bit().constData(), text.toLocal8Bit().constData());
    return kind == kMsgConfirm ? kMsgResultCancel : kMsgResultOk;
  }
};

StderrPresenter g_stderrPresenter;
MessagePresenter *g_presenter = &g_stderrPresenter;

}  // namespace

MessagePresenter *SetMessagePresenter(MessagePresenter *presenter) {
  MessagePresenter *previous = g_presenter;
  g_presenter = presenter ? presenter : &g_stderrPresenter;
  return previous;
}

MessagePresenter *CurrentMessagePresenter() { return g_presenter; }

int MSGDLG(int kind, const QString &caption, const QString &text) {
  if (kind < kMsgPlain || kind > kMsgErrorCancel) return -1;
  const QString shownCaption = caption.isEmpty() ? util::AppTitle() : caption;
  try {
    return g_presenter->Show(kind, shownCaption, text);
  } catch (...) {
    return -1;
  }
}

}  // namespace util
