/*
 * Maps command names to their numeric range and checks text typed by the user against a range.
 */
#include "protocol/SettingLimits.h"

namespace protocol {

std::optional<SettingLimit> LimitOf(std::string_view command) {
  struct Entry {
    std::string_view command;
    SettingLimit limit;
  };
  static constexpr Entry kLimits[] = {
      {"set_recvtimeout", kReceiveTimeoutSeconds},
      {"set_autoreboot", kAutoRestartChoice},
      {"set_mDNS_enable", kOnOffChoice},
      {"set_printmode", kPrintModeChoice},
      {"set_heartbeat", kOnOffChoice},
      {"set_usb_port", kTcpPort},
  };
  // A linear search of the table; a name that is not in it, such as "set_system_name", gives no
  // limit.
  for (const Entry& e : kLimits)
    if (e.command == command) return e.limit;
  return std::nullopt;
}

std::optional<int32_t> NumberWithin(const QString& text, const SettingLimit& limit) {
  bool ok = false;
  // The text is parsed as 64-bit before the range check, so "99999999999" fails the limit instead
  // of wrapping.
  const qlonglong v = text.trimmed().toLongLong(&ok, 10);
  if (!ok || !limit.Holds(v)) return std::nullopt;
  return int32_t(v);
}

}  // namespace protocol
