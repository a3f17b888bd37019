#pragma once
// The few services of the main window the page actions use, so that they
// run the same in the tool and in tests.
#include <QString>
#include <functional>

#include "protocol/BoxSession.h"

namespace settings {

struct PageContext {
  std::function<bool()> checkConnect;  // the main window's connection check (warns itself)
  // The session with the box of the moment (valid after checkConnect).
  std::function<protocol::BoxSession&()> session;
  // Runs work under the modal progress window with the given text.
  std::function<void(const QString&, std::function<void()>)> runWithProgress;
  // Sets the progress window's text and repaints it at once.
  std::function<void(const QString&)> progressText;
  // Runs a probe (a ping) off the window's thread; inline when not given.
  std::function<void(const std::function<void()>&)> background;
};

}  // namespace settings
