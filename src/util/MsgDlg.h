#pragma once
// The one message-box function of the system, and the seam through which it
// is shown. The widget layer installs a presenter that shows real boxes;
// tests install one that answers from a script; the CLI one writes to stderr.
#include <QString>

namespace util {

enum MsgKind : int {
  kMsgPlain = 0,        // no icon, OK
  kMsgInfo = 1,         // information, OK
  kMsgConfirm = 2,      // question, OK + Cancel, Cancel is the default
  kMsgWarning = 3,      // warning, OK
  kMsgError = 4,        // stop, OK
  kMsgErrorCancel = 5,  // stop, OK + Cancel, OK is the default
};

constexpr int kMsgResultOk = 1;
constexpr int kMsgResultCancel = 2;

class MessagePresenter {
 public:
  virtual ~MessagePresenter() = default;
  // Shows one modal box of a valid kind (0..5) and returns 1 (OK) or
  // 2 (Cancel); caption is never empty here.
  virtual int Show(int kind, const QString &caption, const QString &text) = 0;
};

// Installs the presenter used from now on and returns the previous one.
// The caller keeps ownership.
MessagePresenter *SetMessagePresenter(MessagePresenter *presenter);
MessagePresenter *CurrentMessagePresenter();

// Kinds outside 0..5 show nothing and give -1; an empty caption becomes the
// application title; a presenter that throws gives -1.
int MSGDLG(int kind, const QString &caption, const QString &text);

}  // namespace util
