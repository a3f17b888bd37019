#pragma once
#include <QStringList>

namespace platform {

// This computer's IPv4 addresses as dotted text, in the order the system
// lists its interfaces.
QStringList LocalIPv4Addresses();

}  // namespace platform
