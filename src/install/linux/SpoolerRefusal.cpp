/*
 * Builds the texts shown when the print spooler cannot be reached or refuses to add a printer.
 * SpoolerAdminGroup reads the spooler's configuration to find the group allowed to administer
 * printers. HowToGetTheRights names that group and the current user in its advice. It then uses
 * InGroup to check whether the process already belongs to that group, and if so it puts the
 * refusal down to the spooler's policy.
 */
#include "install/SpoolerRefusal.h"

#include <grp.h>
#include <unistd.h>

#include <QFile>
#include <QStringList>

#include "install/PrinterSetupTexts.h"

namespace install {

namespace {

bool InGroup(const char* group) {
  const struct group* g = getgrnam(group);
  if (!g) return false;
  if (getegid() == g->gr_gid) return true;
  gid_t groups[256];
  // A failing getgroups returns -1, so the loop does not run and only the effective group checked
  // above can match.
  const int n = getgroups(256, groups);
  for (int i = 0; i < n; ++i)
    if (groups[i] == g->gr_gid) return true;
  return false;
}

}  // namespace

QString SpoolerAdminGroup(const QString& serverRoot) {
  // cupsd lets the members of its SystemGroup administer printers; Debian
  // names lpadmin there. The first group named that exists is the one to join.
  const QString root =
      serverRoot.isEmpty() ? qEnvironmentVariable("CUPS_SERVERROOT", QStringLiteral("/etc/cups")) : serverRoot;
  QFile conf(root + QStringLiteral("/cups-files.conf"));
  QFile fallback(root + QStringLiteral("/cupsd.conf"));
  // cups-files.conf is read first; cupsd.conf is read only when the first cannot be opened or has
  // no SystemGroup line with a value.
  for (QFile* f : {&conf, &fallback}) {
    if (!f->open(QIODevice::ReadOnly)) continue;
    // At most 2000 lines of up to 4096 bytes each are read per file.
    for (int n = 0; n < 2000 && !f->atEnd(); ++n) {
      const QStringList words = QString::fromUtf8(f->readLine(4096)).simplified().split(QLatin1Char(' '));
      if (words.size() < 2 || words[0].compare(QLatin1String("SystemGroup"), Qt::CaseInsensitive) != 0) continue;
      for (int i = 1; i < words.size(); ++i) {
        const QByteArray name = words[i].toLocal8Bit();
        if (name != "root" && getgrnam(name.constData())) return words[i];
      }
      // None of the named groups exists except perhaps root, so the first name after the keyword
      // is returned as it stands, root included.
      if (words.size() > 1) return words[1];
    }
  }
  return QStringLiteral("lpadmin");
}

QString SpoolerUnreachableText(const QString& reason) {
  return PrinterSetupTexts::tr(
             "The print spooler is not running, or cannot be reached: %1\n"
             "Start it (sudo systemctl start cups) and try again.")
      .arg(reason);
}

// The group that has the rights, and whether the user is in it already.
QString HowToGetTheRights() {
  const QString group = SpoolerAdminGroup();
  QString text = PrinterSetupTexts::tr(
                     "\nAdding printers needs the right to administer printers. "
                     "Ask an administrator to add your user to the %1 group "
                     "(sudo usermod -aG %1 %2), then log in again.")
                     .arg(group, QString::fromLocal8Bit(qgetenv("USER")));
  if (InGroup(group.toLocal8Bit().constData()))
    text += PrinterSetupTexts::tr("\nYou are in the %1 group already: the spooler's policy refuses it.").arg(group);
  return text;
}

}  // namespace install
