/*
 * Locates a box by the serial it reports. FindBox asks lastHost first, then asks each address
 * announced within the time, and remembers the ones that reported another serial so they are not
 * asked again.
 */
#include "BoxFinder.h"

#include <set>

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
  std::set<std::string> others;  // boxes that reported another serial
  if (!lastHost.empty()) {
    const std::optional<std::string> there = SerialAt(lastHost);
    // A match at lastHost ends the search before any listening.
    if (there == serial) return lastHost;
    if (there) others.insert(lastHost);
  }
  std::optional<std::string> found;
  const bool listened = discovery::ListenForBoxes(
      time,
      [&](const discovery::AnnouncedBox& box) {
        if (others.count(box.address)) return false;
        // One that does not answer yet is asked again at its next announcement.
        const std::optional<std::string> reported = SerialAt(box.address);
        if (reported == serial) found = box.address;
        // Only boxes that answered with another serial are skipped later; returning true stops the
        // listening.
        if (reported && !found) others.insert(box.address);
        return found.has_value();
      },
      error, {}, discovery::Heard::Every);
  if (!listened) return std::nullopt;
  return found;
}

}  // namespace backend
