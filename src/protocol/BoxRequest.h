#pragma once
// What a piece of work started from a window is given when it runs off the
// window's thread: a way to say what it is doing now (the progress window's
// text), a way to run a call on the window's thread (a question to the
// user), and the cancellation that ends it. Work for one box also gets the
// session it was started for.
#include <QString>
#include <functional>

#include "platform/Cancellation.h"
#include "protocol/BoxSession.h"

namespace protocol {

struct WorkRequest {
  std::function<void(const QString &)> progress;
  const platform::Cancellation &cancel;
  // In order with the progress texts; dropped when the window has gone,
  // which also cancels the request.
  std::function<void(std::function<void()>)> onWindow;

  void Say(const QString &text) const {
    if (progress) progress(text);
  }
  // Runs ask on the window's thread, where it puts a question to the user
  // and hands the answer to the function it is given, while this thread
  // waits for that answer or for the cancellation; false when cancelled
  // first (Cancel, or the window closed). Never answers for the user.
  bool Ask(std::function<void(std::function<void(bool)> give)> ask) const;
  // A yes-or-no question in a message box, asked that way.
  bool Confirm(const QString &question) const;

  // Work run right here, with nothing to cancel it and no window thread to
  // reach: for a window used without the main window's requests (its
  // tests), where nothing else runs meanwhile.
  static WorkRequest Here() {
    return WorkRequest{{}, platform::Cancellation::Never(), [](const std::function<void()> &call) { call(); }, true};
  }
  // Set by Here(): this is the window's thread, where a question whose
  // answer does not come at once could never be waited for.
  bool onWindowThread = false;
};

struct BoxRequest : WorkRequest {
  BoxSession &session;
};

}  // namespace protocol
