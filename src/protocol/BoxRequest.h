#pragma once
// What a piece of work for one box is given when it runs off the window's
// thread: the session it was started for, a way to say what it is doing
// now (the progress window's text), a way to run a call on the window's
// thread (a question to the user), and the cancellation that ends it.
#include <QString>
#include <functional>

#include "platform/Cancellation.h"
#include "protocol/BoxSession.h"

namespace protocol {

struct BoxRequest {
  BoxSession &session;
  std::function<void(const QString &)> progress;
  const platform::Cancellation &cancel;
  // In order with the progress texts; dropped when the window has gone,
  // which also cancels the request.
  std::function<void(std::function<void()>)> onWindow;

  void Say(const QString &text) const {
    if (progress) progress(text);
  }
};

}  // namespace protocol
