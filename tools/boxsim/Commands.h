#pragma once
// Turns one request text into its reply document and applies set_ commands
// to the box state.
#include <functional>
#include <string>
#include <string_view>

#include "BoxState.h"

namespace boxsim {

struct Reply {
  std::string cmd;   // the request's command name; empty when unreadable
  std::string text;  // the reply document
};

// The request's command name; empty when the request is unreadable.
std::string CommandNameOf(std::string_view request);

class CommandHandler {
 public:
  explicit CommandHandler(BoxState& state) : state_(state) {}

  Reply Handle(std::string_view request);

  // Called after set_usb_port changed a printer's TCP port.
  std::function<void()> onPortsChanged;

 private:
  std::string Run(const std::string& cmd, const nlohmann::json& req);

  BoxState& state_;
};

// The reply documents, built from the state.
std::string SystemInfoDocument(const BoxState& s);
std::string NetworkInfoDocument(const BoxState& s);
std::string WlanScanDocument(const BoxState& s);
std::string UsbPathDocument(const BoxState& s);
std::string StatusDocument(int ret, const std::string& error = {});

}  // namespace boxsim
