/*
 * Keeps the broker settings in an INI file under [broker]. Reading starts from the built-in
 * defaults and takes only the keys present. Writing puts every field back and restricts the file
 * to its owner.
 */
#include "fleet/BrokerFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace fleet {

QString DefaultBrokerFile() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/ruze3/broker.conf");
}

links::BrokerSettings ReadBrokerFile(const QString& path) {
  links::BrokerSettings out = links::DefaultBrokerSettings();
  // A missing file gives the defaults unchanged.
  if (!QFileInfo::exists(path)) return out;
  QSettings file(path, QSettings::IniFormat);
  file.beginGroup(QStringLiteral("broker"));
  out.host = file.value(QStringLiteral("host"), out.host).toString();
  const uint port = file.value(QStringLiteral("port"), out.port).toUInt();
  // A port that is 0, out of range or not a number keeps the default.
  if (port >= 1 && port <= 65535) out.port = static_cast<uint16_t>(port);
  // ca_file has no default: when absent it reads as empty.
  out.caFile = file.value(QStringLiteral("ca_file")).toString();
  // A user without a password, or the other way round, is no account:
  // the two come from the file together or not at all.
  if (file.contains(QStringLiteral("user")) && file.contains(QStringLiteral("password"))) {
    out.user = file.value(QStringLiteral("user")).toString().toUtf8();
    out.password = file.value(QStringLiteral("password")).toString().toUtf8();
  }
  return out;
}

bool WriteBrokerFile(const QString& path, const links::BrokerSettings& settings) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QSettings file(path, QSettings::IniFormat);
  file.beginGroup(QStringLiteral("broker"));
  file.setValue(QStringLiteral("host"), settings.host);
  // Port 0 writes no key, so a later read falls back to the default port.
  if (settings.port != 0)
    file.setValue(QStringLiteral("port"), settings.port);
  else
    file.remove(QStringLiteral("port"));
  file.setValue(QStringLiteral("user"), QString::fromUtf8(settings.user));
  file.setValue(QStringLiteral("password"), QString::fromUtf8(settings.password));
  if (settings.UsesTls())
    file.setValue(QStringLiteral("ca_file"), settings.caFile);
  else
    file.remove(QStringLiteral("ca_file"));
  file.endGroup();
  file.sync();
  // The password is in there: for its owner's eyes only.
  QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  // False when the sync could not write the file.
  return file.status() == QSettings::NoError;
}

}  // namespace fleet
