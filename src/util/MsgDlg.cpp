/*
 * Routes every message box through one replaceable presenter pointer, which starts at a stderr
 * fallback and is never null. Both MSGDLG forms check the kind, give an empty caption the
 * application title and catch what the presenter throws; the answering form turns such failures
 * into -1.
 */
#include "MsgDlg.h"

#include <cstdio>

#include "AppInfo.h"

namespace util {
namespace {

// Without a window system (the CLI, early start-up) a message still reaches
// the user; a question is answered Cancel, since nobody can say OK.
class StderrPresenter final : public MessagePresenter {
 public:
  void Show(int kind, const QString &caption, const QString &text, MsgAnswered answered) override {
    std::fprintf(stderr, "%s: %s\n", caption.toLocal8Bit().constData(), text.toLocal8Bit().constData());
    // A question is answered 2 (Cancel) at once; every other kind is answered 1.
    if (answered) answered(kind == kMsgConfirm ? kMsgResultCancel : kMsgResultOk);
  }
};

StderrPresenter g_stderrPresenter;
MessagePresenter *g_presenter = &g_stderrPresenter;

}  // namespace

MessagePresenter *SetMessagePresenter(MessagePresenter *presenter) {
  MessagePresenter *previous = g_presenter;
  // Null puts the stderr fallback back; the previous pointer is returned so a test can restore it.
  g_presenter = presenter ? presenter : &g_stderrPresenter;
  return previous;
}

MessagePresenter *CurrentMessagePresenter() { return g_presenter; }

bool MSGDLG(int kind, const QString &caption, const QString &text) {
  if (kind < kMsgPlain || kind > kMsgErrorCancel) return false;
  try {
    g_presenter->Show(kind, caption.isEmpty() ? util::AppTitle() : caption, text, {});
    return true;
  } catch (...) {
    return false;
  }
}

void MSGDLG(int kind, const QString &caption, const QString &text, MsgAnswered answered) {
  if (kind < kMsgPlain || kind > kMsgErrorCancel) {
    if (answered) answered(-1);
    return;
  }
  const QString shownCaption = caption.isEmpty() ? util::AppTitle() : caption;
  try {
    g_presenter->Show(kind, shownCaption, text, answered);
  } catch (...) {
    if (answered) answered(-1);
  }
}

void IfConfirmed(const QObject *context, const QString &question, std::function<void()> then) {
  // The QPointer becomes null if context is destroyed before the answer, and then is skipped. A -1
  // answer never runs it either.
  MSGDLG(kMsgConfirm, QString(), question, [guard = QPointer<const QObject>(context), then = std::move(then)](int r) {
    if (r == kMsgResultOk && guard) then();
  });
}

}  // namespace util
