#include "settings/NetworkReader.h"

#include <QCoreApplication>

#include "util/JsonRead.h"

namespace settings {

namespace {

// The context this file's texts are translated in.
struct Tr {
  Q_DECLARE_TR_FUNCTIONS(NetworkReader)
};

}  // namespace

using Json::JNode;

namespace {

void FillSection(const JNode& iface, const QString& prefix, PageView& view) {
  const JNode obj = iface.AsObject();
  view.SetIndex(QStringLiteral("cbb_%1_dhcp").arg(prefix), obj.Field("dhcp").Value().ToInt());
  view.SetText(QStringLiteral("edt_%1_ip").arg(prefix), obj.Field("ip").Value().ToText());
  view.SetText(QStringLiteral("edt_%1_mask").arg(prefix), obj.Field("mask").Value().ToText());
  view.SetText(QStringLiteral("edt_%1_gw").arg(prefix), obj.Field("gateway").Value().ToText());
  view.SetText(QStringLiteral("edt_%1_dns").arg(prefix), view.Text(QStringLiteral("edt_%1_gw").arg(prefix)));
}

}  // namespace

void Set_Network_Value(const QString& text, PageView& view) {
  const JNode doc = JNode::Parse(text);
  if (doc.IsNothing()) throw Json::JsonError(Tr::tr("The print server's network reply is not valid JSON"));
  const JNode root = doc.AsObject();
  FillSection(root.Field("eth0"), QStringLiteral("eth0"), view);
  const JNode eth1 = root.Field("eth1");
  if (!eth1.IsAbsent()) FillSection(eth1, QStringLiteral("eth1"), view);
  FillSection(root.Field("wlan"), QStringLiteral("wlan"), view);
}

}  // namespace settings
