#pragma once
// The values a box takes for each setting with a limit, as the windows
// offer them: the system page, the advanced window, the fleet and ruze3-cli
// all refuse the same values, with the same range in their message.
#include <QString>
#include <cstdint>
#include <optional>
#include <string_view>

namespace protocol {

struct SettingLimit {
  int32_t min = 0, max = 0;

  bool Holds(int64_t value) const { return value >= min && value <= max; }
  // "0..255", for messages.
  QString Range() const { return QStringLiteral("%1..%2").arg(min).arg(max); }
};

inline constexpr SettingLimit kReceiveTimeoutSeconds{0, 255};
inline constexpr SettingLimit kAutoRestartChoice{0, 7};  // never, or after 1..7 days
inline constexpr SettingLimit kOnOffChoice{0, 1};        // mDNS, heartbeat
inline constexpr SettingLimit kPrintModeChoice{0, 2};
inline constexpr SettingLimit kTcpPort{1, 65535};  // each USB port's TCP port

// The limit of each number a command takes ("set_recvtimeout",
// "set_usb_port"); nothing for a command whose numbers have none.
std::optional<SettingLimit> LimitOf(std::string_view command);

// The number in text (decimal, surrounding blanks allowed) when it is
// within the limit.
std::optional<int32_t> NumberWithin(const QString& text, const SettingLimit& limit);

}  // namespace protocol
