#pragma once
// Small helpers shared by the MQTT tests.
#include <QByteArray>
#include <initializer_list>
#include <string>

namespace mqtttest {

inline QByteArray Bytes(std::initializer_list<int> b) {
  QByteArray out;
  for (int v : b) out.append(char(v));
  return out;
}

inline std::string Hex(const QByteArray& b) { return b.toHex(' ').toUpper().toStdString(); }

}  // namespace mqtttest
