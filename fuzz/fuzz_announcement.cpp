// A datagram on the discovery port, all the way to the wizard's rows: the
// announcement decoder, then the reading of its text (server name, printer
// rows). A payload framed by hand must come back unchanged.
#include <cstdint>

#include "FuzzInput.h"
#include "HandFrame.h"
#include "install/ui/PrinterListText.h"
#include "protocol/DiscoveryDatagram.h"

namespace {

void ReadText(const QString& text) {
  (void)install::AnnouncedName(text);
  for (const install::TPrinterRow& row : install::PrinterRows(text, QStringLiteral("192.0.2.1"))) {
    fuzz::Check(row.ip == QStringLiteral("192.0.2.1"));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto payload = ComPacket::DecodeAnnouncement(data, size);
  // The listener keeps the bytes as they came, one character per byte.
  if (payload) ReadText(QString::fromLatin1(*payload));

  const QByteArray raw(reinterpret_cast<const char*>(data), qsizetype(size));
  if (raw.size() <= 0xFFFF) {
    const QByteArray framed = testframe::HandFrame(raw, -1, testframe::Magic::Announcement);
    const auto back = ComPacket::DecodeAnnouncement(reinterpret_cast<const uint8_t*>(framed.constData()),
                                                    size_t(framed.size()));
    fuzz::Check(back && *back == raw);
  }
  ReadText(QString::fromUtf8(raw));
  return 0;
}
