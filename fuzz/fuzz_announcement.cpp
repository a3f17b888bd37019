// A datagram on the discovery port, all the way to the wizard's rows: the
// announcement decoder, then the one reading of what it says (name, serial,
// printers) and the rows made of that. A payload framed by hand must come
// back unchanged, and so must its bytes read one character per byte.
#include <cstdint>

#include "FuzzInput.h"
#include "HandFrame.h"
#include "install/ui/PrinterRows.h"
#include "protocol/AnnouncementReader.h"
#include "protocol/DiscoveryDatagram.h"

namespace {

void Read(const QByteArray &payload) {
  const protocol::BoxAnnouncement box = protocol::ReadAnnouncement(payload);
  fuzz::Check(box.isObject || (!box.name && box.printers.empty()));
  const std::vector<install::PrinterRow> rows = install::PrinterRows(box, QStringLiteral("192.0.2.1"));
  fuzz::Check(!rows.empty());
  for (const install::PrinterRow &row : rows) fuzz::Check(row.ip == QStringLiteral("192.0.2.1"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const auto payload = protocol::DecodeAnnouncement(data, size);
  if (payload) Read(*payload);

  const QByteArray raw(reinterpret_cast<const char *>(data), qsizetype(size));
  if (raw.size() <= 0xFFFF) {
    const QByteArray framed = testframe::HandFrame(raw, -1, testframe::Magic::Announcement);
    const auto back =
        protocol::DecodeAnnouncement(reinterpret_cast<const uint8_t *>(framed.constData()), size_t(framed.size()));
    fuzz::Check(back && *back == raw);
  }
  Read(raw);
  fuzz::Check(protocol::SentBytes(QString::fromLatin1(raw)) == raw);
  return 0;
}
