#pragma once
// How the fleet names the way to a box in one string: its address or host
// name (asked over TCP), or "@" and its serial number (asked through the
// broker). No address or host name starts with "@", so the two never meet.
#include <QString>
#include <optional>

#include "fleet/BoxRow.h"

namespace fleet {

inline QString SerialTarget(const QString& serial) { return QLatin1Char('@') + serial; }

// The serial of a target through the broker; nothing for an address.
inline std::optional<QString> SerialOf(const QString& target) {
  if (!target.startsWith(QLatin1Char('@'))) return std::nullopt;
  return target.mid(1);
}

// The target a row is asked by.
inline QString TargetOf(const BoxRow& row) {
  return row.link == protocol::LinkKind::Internet ? SerialTarget(row.serial) : row.address;
}

}  // namespace fleet
