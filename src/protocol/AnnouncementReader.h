#pragma once
// Reading what a box says about itself: the text of its announcement on the
// discovery port, or its get_system_info reply when it was reached by a
// typed address. Both give the same record, so the windows, ruze3-cli and
// the spooler's backend read a box one way whichever way it was found.
// Plain functions: no sockets, no windows.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace protocol {

struct AnnouncedPrinter {
  QString ieee1284;  // the printer's IEEE 1284 device id; empty when not given as text
  QString port;      // the box's TCP port for it, as text ("9100"); empty when not given as text

  // The port as a number, when it is one from 1 to 65535.
  std::optional<uint16_t> PortNumber() const;
};

struct BoxAnnouncement {
  // The text is a JSON object (what boxes send). When false nothing else is set.
  bool isObject = false;
  // "name" when it reads as text (a string or a number).
  std::optional<QString> name;
  // The serial number (mqtt.dvsno) where the box gives it; empty otherwise.
  QString serial;
  // "count" when it is a number or a numeric string. Without it the printer
  // list is not to be trusted: the wizard then offers one "unknown" printer.
  std::optional<int> count;
  // Entries 0..count-1 of "printer" (all of them without a count; no more
  // than the list holds) that are objects, in their order.
  std::vector<AnnouncedPrinter> printers;
};

// An announcement's payload, taken one character per byte (as the windows
// have always shown it: it is not decoded as UTF-8). Never throws: text
// that is not JSON gives a record with isObject false.
BoxAnnouncement ReadAnnouncement(const QByteArray& payload);

// A get_system_info reply: the name, the serial, and one printer per USB
// port usb0..usb3 whose "info" (its device id) is not empty, with that
// port's "port"; count is the number of such printers. A reply that is not
// a JSON object with a name raises util::json::JsonError.
BoxAnnouncement ReadSystemInfo(const QString& reply);

// A text of the record as the box sent its bytes, for programs that print
// them (ruze3-cli, the spooler's backend): each character up to 0xFF is
// that byte again, any other (from a \u escape) its UTF-8 bytes.
QByteArray SentBytes(const QString& text);

}  // namespace protocol
