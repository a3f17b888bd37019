#include "BoxFinder.h"

#include "discovery/AnnouncementWait.h"
#include "links/net/BoxSerial.h"

namespace backend {

std::optional<std::string> SerialAt(const std::string& host) {
  const std::optional<QString> serial = links::AskBoxSerial(QString::fromStdString(host));
  if (!serial) return std::nullopt;
  return serial->toStdString();
}

std::optional<std::string> FindBox(const std::string& serial, const std::string& lastHost,
                                   std::chrono::milliseconds time, std::string* error) {
  if (!lastHost.empty() && SerialAt(lastHost) == serial) return lastHost;
  std::optional<std::string> found;
  const bool listened = discovery::ListenForBoxes(
      time,
      [&](const discovery::AnnouncedBox& box) {
        if (box.address != lastHost && SerialAt(box.address) == serial) found = box.address;
        return found.has_value();
      },
      error);
  if (!listened) return std::nullopt;
  return found;
}

}  // namespace backend
