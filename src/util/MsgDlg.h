#pragma once
// The one message-box function of the system, and the seam through which it
// is shown. The widget layer installs a presenter that shows real boxes;
// tests install one that answers from a script; the CLI one writes to stderr.
//
// No caller waits for a box: a notice is shown and the caller goes on, and
// a question's answer comes back to a function the caller gives. So nothing
// runs inside a nested event loop while the user reads.
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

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

// Called once, on the thread that showed the box, with 1 (OK) or 2 (Cancel).
using MsgAnswered = std::function<void(int result)>;

class MessagePresenter {
 public:
  virtual ~MessagePresenter() = default;
  // Shows one box of a valid kind (0..5) and returns without waiting for
  // it; caption is never empty here. answered, when set, is called once the
  // user has answered; a box that is never answered (the program quits,
  // the window under it goes) never calls it.
  virtual void Show(int kind, const QString &caption, const QString &text, MsgAnswered answered) = 0;
};

// Installs the presenter used from now on and returns the previous one.
// The caller keeps ownership.
MessagePresenter *SetMessagePresenter(MessagePresenter *presenter);
MessagePresenter *CurrentMessagePresenter();

// Shows a box and returns at once. Kinds outside 0..5 show nothing and give
// false, as does a presenter that throws; an empty caption becomes the
// application title.
bool MSGDLG(int kind, const QString &caption, const QString &text);
// The same box, with its answer handed to answered; a box that cannot be
// shown is answered -1 at once.
void MSGDLG(int kind, const QString &caption, const QString &text, MsgAnswered answered);

// Asks a question (OK + Cancel) and runs then only when the user says OK
// and context still lives.
void IfConfirmed(const QObject *context, const QString &question, std::function<void()> then);

}  // namespace util
