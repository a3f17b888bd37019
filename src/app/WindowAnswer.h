#pragma once
// A question a request asks the user on its way (the address follow's "restart
// it now?"): asked in a message box on the window's thread while the request
// waits on its own thread for the answer, or for its cancellation.
#include <functional>

#include "protocol/BoxRequest.h"

namespace app {

// Runs ask on the window's thread and returns what it returned; false when
// the request was cancelled first (its window closed, or Cancel).
bool AskOnWindow(const protocol::BoxRequest &request, std::function<bool()> ask);

}  // namespace app
