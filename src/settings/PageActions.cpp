/*
 * Carries out the settings page's buttons against a PageView and the services given in
 * PageContext. The actions read controls by names built from kind, section prefix and field, check
 * what was typed, confirm the connection and send box commands, some of them under the progress
 * window through ctx.dowork. Failures go to TellFailure and warnings to a message box, and a saved
 * address is reported through ctx.addressSaved.
 */
#include "settings/PageActions.h"

#include <QCoreApplication>
#include <QStringDecoder>
#include <chrono>
#include <thread>

#include "platform/DesktopShell.h"
#include "settings/ReplyFailure.h"
#include "util/Helpers.h"
#include "util/JsonRead.h"
#include "util/MsgDlg.h"

namespace settings {

namespace {

// The context this file's texts are translated in.
struct Tr {
  Q_DECLARE_TR_FUNCTIONS(PageActions)
};

} // namespace

using util::MSGDLG;

namespace {

QString AfterRestartText() {
  return Tr::tr("After the setting is completed, it will take effect after "
                "restarting the print server");
}

void Warn(const QString &text) { MSGDLG(util::kMsgWarning, QString(), text); }

// Builds a control's name as kind, section prefix and field joined by underscores:
// Ctl(Section::Eth1, "edt", "gw") gives "edt_eth1_gw".
QString Ctl(Section s, const char *kind, const char *field) {
  return QStringLiteral("%1_%2_%3")
      .arg(QString::fromLatin1(kind), SectionPrefix(s),
           QString::fromLatin1(field));
}

// The box takes a moment between settings; the pause is short and bounded.
void PauseBetweenCommands() {
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

void ShowSuccessForASecond(PageContext &ctx, const QString &text) {
  ctx.progressText(text);
  util::Delay(1000);
}

} // namespace

QString SectionPrefix(Section s) {
  switch (s) {
  case Section::Eth0:
    return QStringLiteral("eth0");
  case Section::Eth1:
    return QStringLiteral("eth1");
  case Section::Wlan:
    return QStringLiteral("wlan");
  }
  return QString();
}

// Fixed when built; it may be empty, which ScanWifi handles by offering no download.
QString LegacyToolDownloadUrl() { return QStringLiteral(RUZE_LEGACY_TOOL_URL); }

bool ValidateAddresses(const PageView &view, Section s) {
  // Combo index 0 is the fixed-address mode; any other index, including -1 when nothing is chosen,
  // passes unchecked, which is why SaveWifi refuses -1 itself.
  if (view.Index(Ctl(s, "cbb", "dhcp")) != 0)
    return true;
  // The fields are checked in this order and the first bad one warns once and stops.
  for (const char *field : {"ip", "mask", "gw", "dns"}) {
    if (!util::IsLegalIP(view.Text(Ctl(s, "edt", field)))) {
      Warn(Tr::tr(
          "The entered IP/mask/gateway/DNS is incorrect, please re-enter"));
      return false;
    }
  }
  return true;
}

protocol::AddressSettings NetInfoFrom(const PageView &view, Section s) {
  protocol::AddressSettings info;
  // The combo's index is sent as the mode, so -1 reaches the box when nothing is chosen.
  info.dhcp = view.Index(Ctl(s, "cbb", "dhcp"));
  info.ip = view.Text(Ctl(s, "edt", "ip"));
  info.mask = view.Text(Ctl(s, "edt", "mask"));
  info.gateway = view.Text(Ctl(s, "edt", "gw"));
  info.dns = view.Text(Ctl(s, "edt", "dns"));
  return info;
}

void SaveGeneralSettings(PageContext &ctx) {
  if (!ctx.checkConnect())
    return;
  const QString name = ctx.view.Text(QStringLiteral("edt_name"));
  if (name.isEmpty()) {
    Warn(Tr::tr("Device name cannot be empty"));
    return;
  }
  const QString timeoutText = ctx.view.Text(QStringLiteral("edt_recv_timeout"));
  const int restart = ctx.view.Index(QStringLiteral("cbb_restart"));
  const int mdns = ctx.view.Index(QStringLiteral("cbb_mdns"));
  protocol::BoxSession &session = ctx.session();
  ctx.dowork(Tr::tr("Data communication..."), [&ctx, &session, name,
                                               timeoutText, restart, mdns] {
    protocol::Reply reply = protocol::set_system_name(session, name.toUtf8());
    // Each setting goes out only after the one before it; a name the box did not take stops all
    // the rest.
    if (!reply.Ok()) {
      TellFailure(reply, Tr::tr("Failed to set device name"));
      return;
    }
    bool ok = false;
    const int timeout = timeoutText.toInt(&ok, 10);
    // toInt fails on empty or non-decimal text, so "", "12a" and "256" all warn here and stop the
    // sequence.
    if (!ok || timeout < 0 || timeout > 255) {
      Warn(Tr::tr("The timeout time of receiving data is input incorrectly, "
                  "please enter a value between 0 and 255"));
      return;
    }
    PauseBetweenCommands();
    reply = protocol::set_recvtimeout(session, timeout);
    // A box that cannot be reached for one setting will not take the next.
    if (!reply.Ok())
      TellFailure(reply,
                  Tr::tr("Failed to set the timeout time for receiving data"));
    // Only an unreached box ends the sequence here; after any other failure of the timeout, auto
    // restart and mDNS are still sent.
    if (reply.outcome == protocol::Outcome::NotConnected)
      return;
    PauseBetweenCommands();
    reply = protocol::set_autoreboot(session, restart);
    if (!reply.Ok()) {
      TellFailure(reply, Tr::tr("Failed to set auto restart parameters"));
      return;
    }
    PauseBetweenCommands();
    reply = protocol::set_mDNS_enable(session, mdns);
    if (!reply.Ok()) {
      TellFailure(reply,
                  Tr::tr("Failed to set mac OS auto-discovery parameters"));
      return;
    }
    ShowSuccessForASecond(ctx, Tr::tr("The setting is successful, restart the "
                                      "print server to take effect"));
  });
}

void RebootDevice(PageContext &ctx) {
  // The user confirms before the connection is checked, so a declined restart touches nothing.
  if (MSGDLG(util::kMsgConfirm, QString(),
             Tr::tr("Are you sure you want to restart the print server?")) !=
      util::kMsgResultOk)
    return;
  if (!ctx.checkConnect())
    return;
  // A box on its way down may not answer.
  const protocol::Reply reply = protocol::system_reboot(ctx.session());
  // Only a request that could not be sent is reported.
  if (!reply.Sent())
    TellFailure(reply);
}

void SaveEth0(PageContext &ctx) {
  if (!ctx.checkConnect())
    return;
  if (!ValidateAddresses(ctx.view, Section::Eth0))
    return;
  const protocol::AddressSettings info = NetInfoFrom(ctx.view, Section::Eth0);
  protocol::BoxSession &session = ctx.session();
  // Set inside the work and read after dowork returns, which relies on dowork having run the work
  // by then.
  bool saved = false;
  ctx.dowork(Tr::tr("Data communication..."), [&ctx, &session, info, &saved] {
    const protocol::Reply reply = protocol::set_eth0_config(session, info);
    saved = reply.Ok();
    if (saved)
      ShowSuccessForASecond(ctx, Tr::tr("The setting is successful, restart "
                                        "the print server to take effect"));
    else
      TellFailure(reply, Tr::tr("Setup failed, please try again"));
  });
  // addressSaved is optional; when given it is called only after the box took the new settings.
  if (saved && ctx.addressSaved)
    ctx.addressSaved();
}

void SaveEth1(PageContext &ctx) {
  if (!ctx.checkConnect())
    return;
  if (!ValidateAddresses(ctx.view, Section::Eth1))
    return;
  // Sent on the calling thread without the progress window, and the restart notice is shown as a
  // message box rather than as progress text.
  const protocol::Reply reply = protocol::set_eth1_config(
      ctx.session(), NetInfoFrom(ctx.view, Section::Eth1));
  if (reply.Ok()) {
    MSGDLG(util::kMsgInfo, QString(), AfterRestartText());
    if (ctx.addressSaved)
      ctx.addressSaved();
  } else {
    TellFailure(reply, Tr::tr("Setup failed, please try again"));
  }
}

void CheckIpStatus(PageContext &ctx, Section s) {
  const QString address = ctx.view.Text(Ctl(s, "edt", "ip"));
  if (!util::IsLegalIP(address)) {
    Warn(Tr::tr("Please enter the correct IP address"));
    return;
  }
  bool answered = false;
  // answered is read after background returns, so background must have finished the ping by then;
  // without it the ping runs inline.
  const auto ping = [&] { answered = util::PingHost(address); };
  if (ctx.background)
    ctx.background(ping);
  else
    ping();
  // ETH0's check looks for the address being in use, so an answer is a warning; for ETH1 and WLAN
  // an answer means the address is taken and another is asked for.
  if (s == Section::Eth0) {
    if (answered)
      Warn(Tr::tr("The [%1] address you checked is active").arg(address));
    else
      MSGDLG(util::kMsgPlain, QString(),
             Tr::tr("The IP address is not connected or is not occupied"));
  } else {
    if (answered)
      Warn(Tr::tr("The IP address is occupied, please re-enter a new IP"));
    else
      MSGDLG(util::kMsgPlain, QString(), Tr::tr("IP address is not occupied"));
  }
}

void OpenPingConsole(PageContext &ctx, Section s) {
  const QString address = ctx.view.Text(Ctl(s, "edt", "ip"));
  if (!util::IsLegalIP(address))
    return;
  QString reason;
  if (!platform::Shell().StartPingConsole(address, &reason))
    Warn(reason);
}

QString DecodeSsid(const QString &hex) {
  QByteArray bytes;
  util::HexToTBytes(hex, bytes);
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString name = utf8(bytes);
  // The whole buffer is decoded at once: one invalid sequence, such as a lone byte 0xE9, turns the
  // whole name into one character per byte, here "é".
  if (utf8.hasError())
    name = QString::fromLatin1(bytes);
  return name.isEmpty() ? QStringLiteral("unknown") : name;
}

bool FillApLists(const QString &reply, ApLists &lists) {
  const Json::JNode doc = Json::JNode::Parse(reply);
  const Json::JNode ap = doc.AsObject().Field("ap").AsList();
  const int count = ap.Count();
  // The lists are emptied before the count is looked at, so an empty scan leaves them empty rather
  // than holding an earlier scan.
  for (auto &l : lists)
    l.clear();
  if (count == 0) {
    Warn(Tr::tr("No nearby WIFI hotspots found, please try again."));
    return false;
  }
  for (int i = 0; i < count; ++i) {
    const Json::JNode entry = ap.Child(i).AsObject();
    const QString ssid = entry.Text("ssid");
    const QString mac = entry.Text("mac");
    const QString signal = entry.Text("signal");
    // Every entry appends to all four lists, so one index names the same network in each; lists[0]
    // keeps the raw hex that SaveWifi sends.
    lists[0].append(ssid);
    lists[1].append(mac);
    lists[2].append(signal);
    lists[3].append(QStringLiteral("%1 (%2)").arg(DecodeSsid(ssid), mac));
  }
  return true;
}

bool ScanWifi(PageContext &ctx, ApLists &lists) {
  // A box whose version text contains this build is sent to the older tool instead of being
  // scanned, and false is returned so the caller shows no list.
  if (ctx.view.Text(QStringLiteral("edt_version"))
          .contains(QStringLiteral("20220331.1"))) {
    const QString url = LegacyToolDownloadUrl();
    if (url.isEmpty()) {
      // Nowhere to download it from: name the tool and offer nothing.
      Warn(Tr::tr("The product software version is relatively low, please use "
                  "the veru2 configuration tool to set."));
      return false;
    }
    const int answer =
        MSGDLG(util::kMsgConfirm, QString(),
               Tr::tr("The product software version is relatively low, please "
                      "use the veru2 configuration tool to "
                      "set, \r Do you need to download it now?"));
    if (answer == util::kMsgResultOk)
      platform::Shell().OpenUrl(QUrl(url));
    return false;
  }
  if (!ctx.checkConnect())
    return false;
  protocol::BoxSession &session = ctx.session();
  ctx.dowork(Tr::tr("Searching for WIFI hotspots..."), [&lists, &session] {
    protocol::Reply reply = protocol::get_wlan_ap_by_iwlist(session);
    // A successful reply with no text is treated as a bad reply, so it is reported rather than
    // parsed.
    if (reply.Ok() && reply.text.isEmpty())
      reply.outcome = protocol::Outcome::BadReply;
    if (!reply.Ok()) {
      TellFailure(
          reply,
          Tr::tr("Failed to scan nearby WIFI hotspots, please try again."));
      return;
    }
    // On a failed reply FillApLists is not called and the lists keep what they held; true is still
    // returned because the work ran.
    FillApLists(reply.Text(), lists);
  });
  return true;
}

void SaveWifi(PageContext &ctx, const ApLists &lists, int selected,
              int apCount) {
  if (apCount == 0) {
    Warn(Tr::tr("Please click \"Scan nearby WIFI\" and select the name of the "
                "WIFI you need to connect to"));
    return;
  }
  // Before any Refresh the list shows no choice; sending dhcp -1 would leave
  // the box's WLAN with an undefined address mode.
  if (ctx.view.Index(QStringLiteral("cbb_wlan_dhcp")) < 0) {
    Warn(Tr::tr(
        "Please select how to obtain an IP address for the WIFI connection"));
    return;
  }
  if (!ValidateAddresses(ctx.view, Section::Wlan))
    return;
  if (!ctx.checkConnect())
    return;
  // selected indexes both lists[0] and lists[1], so it must lie within each; -1 from a list with
  // no choice is refused here.
  if (selected < 0 || selected >= lists[0].size() ||
      selected >= lists[1].size()) {
    Warn(Tr::tr("Please click \"Scan nearby WIFI\" and select the name of the "
                "WIFI you need to connect to"));
    return;
  }
  const protocol::AddressSettings info = NetInfoFrom(ctx.view, Section::Wlan);
  // The box restarts its WLAN and may not answer: a request that went out
  // counts.
  const protocol::Reply reply = protocol::set_wlan_config(
      ctx.session(), true, lists[0][selected],
      ctx.view.Text(QStringLiteral("edt_wlan_pwd")), lists[1][selected], info);
  // Ok is not required: a sent request counts as saved and the window is told through
  // addressSaved.
  if (reply.Sent()) {
    MSGDLG(util::kMsgInfo, QString(), AfterRestartText());
    if (ctx.addressSaved)
      ctx.addressSaved();
  } else {
    TellFailure(reply, Tr::tr("Setup failed, please try again"));
  }
}

void RestartWifi(PageContext &ctx) {
  if (MSGDLG(util::kMsgConfirm, QString(),
             Tr::tr("This function is only for checking, are you sure you want "
                    "to restart WIFI?")) != util::kMsgResultOk)
    return;
  if (!ctx.checkConnect())
    return;
  protocol::BoxSession &session = ctx.session();
  protocol::Reply reply;
  ctx.dowork(Tr::tr("Data communication..."), [&session, &reply] {
    reply = protocol::set_wlan_restart(session);
  });
  // As with the reboot, only a request that could not be sent is reported.
  if (!reply.Sent())
    TellFailure(reply);
}

} // namespace settings
