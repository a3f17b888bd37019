// The box's JSON replies as the windows read them: system and network
// information, the WLAN scan, the advanced window's reads and the USB paths,
// what the wizard reads of a box reached by typed address, and what the
// fleet reads of every box's status. A reader may
// refuse a reply (JsonError) but must not crash or hang. The box read from
// a reply must give printer rows.
#include <cstdint>

#include "FuzzInput.h"
#include "fleet/StatusText.h"
#include "install/ui/PrinterRows.h"
#include "protocol/AnnouncementReader.h"
#include "settings/AdvancedValues.h"
#include "settings/NetworkReader.h"
#include "settings/SysInfoReader.h"
#include "settings/WifiPage.h"
#include "util/JsonRead.h"
#include "util/MsgDlg.h"

namespace {

struct Quiet : util::MessagePresenter {
  void Show(int, const QString &, const QString &, util::MsgAnswered answered) override {
    if (answered) answered(util::kMsgResultOk);
  }
};

template <class F>
void Refusable(F &&read) {
  try {
    read();
  } catch (const util::AppError &) {
    // A refused reply is an answer, not a finding.
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static Quiet quiet;
  util::SetMessagePresenter(&quiet);
  const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
  Refusable([&] {
    settings::SystemStatus status;
    settings::ReadSystemStatus(text, status);
  });
  Refusable([&] {
    settings::NetworkSettings network;
    settings::ReadNetworkSettings(text, network);
  });
  Refusable([&] {
    settings::AdvancedSettings advanced;
    settings::ReadAdvancedSettings(text, advanced);
  });
  Refusable([&] {
    settings::AdvancedSettings advanced;
    settings::ReadUsbPaths(text, advanced);
  });
  Refusable([&] {
    // Every network found has a name to list, whatever its SSID bytes.
    for (const settings::WlanNetwork &n : settings::ReadWlanNetworks(text)) fuzz::Check(!n.name.isEmpty());
  });
  Refusable([&] {
    const protocol::BoxAnnouncement server = protocol::ReadSystemInfo(text);
    const auto rows = install::PrinterRows(server, QStringLiteral("192.0.2.1"));
    fuzz::Check(server.name.has_value() && server.count == int(server.printers.size()) && !rows.empty());
    for (const install::PrinterRow &row : rows) fuzz::Check(row.ip == QStringLiteral("192.0.2.1"));
  });
  const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
  fleet::BoxStatus status;
  const std::optional<QString> refused = fleet::ReadSystemInfo(bytes, status);
  fuzz::Check(!refused || !refused->isEmpty());
  fleet::ReadNetworkAddresses(bytes);
  fleet::RefusalIn(bytes);
  return 0;
}
