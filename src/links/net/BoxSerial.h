#pragma once
// The serial number a box reports (get_system_info: mqtt.dvsno), asked over
// its own TCP connection: the box's name for itself, the same whatever
// address DHCP gives it.
#include <QString>
#include <optional>

namespace links {

// nullopt when nothing at host answers as a box (every step bounded by the
// TCP link's own limits) or the box reports no serial number. Nothing is
// shown to the user either way. Blocks the calling thread for at most the
// TCP link's bounds (about 13 s).
std::optional<QString> AskBoxSerial(const QString& host);

}  // namespace links
