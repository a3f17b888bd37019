/*
 * Turns the text of a list file into entries and bad lines. Each non-blank line, with its "#"
 * comment cut off, is checked as an IPv4 address or host name, or as a serial number. It is then
 * kept once in file order, or recorded with its line number and reason. The file readers bound the
 * size before parsing, and SortAddresses orders entries by AddressOrderKey, with numeric addresses
 * first.
 */
#include "fleet/AddressList.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace fleet {

namespace {

// Gives these free functions tr() under the fleet::AddressList context.
struct Tr {
  Q_DECLARE_TR_FUNCTIONS(fleet::AddressList)
};

bool IsIPv4(const QString& s) {
  const QStringList parts = s.split(QLatin1Char('.'));
  if (parts.size() != 4) return false;
  for (const QString& p : parts) {
    bool ok = false;
    const int v = p.toInt(&ok);
    // The first-character digit check rejects signs such as "+1" that toInt accepts; leading zeros
    // pass, so "010" reads as 10.
    if (!ok || p.isEmpty() || p.size() > 3 || v < 0 || v > 255 || !p.at(0).isDigit()) return false;
  }
  return true;
}

bool IsHostName(const QString& s) {
  static const QRegularExpression label(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?$"));
  // Each dot-separated label must be 1 to 63 letters, digits or hyphens and may not start or end
  // with a hyphen, so ".." or a trailing dot fails.
  if (s.isEmpty() || s.size() > 253) return false;
  // All digits and dots is a mistyped address, not a name.
  static const QRegularExpression numeric(QStringLiteral("^[0-9.]+$"));
  if (numeric.match(s).hasMatch()) return false;
  for (const QString& l : s.split(QLatin1Char('.')))
    if (!label.match(l).hasMatch()) return false;
  return true;
}

bool IsSerial(const QString& s) {
  // The range ! to ~ is printable ASCII without the space; a "#" never reaches here because
  // ReadList cuts comments first.
  static const QRegularExpression serial(QStringLiteral("^[!-~]+$"));
  return s.size() <= kMaxSerialLength && serial.match(s).hasMatch() && !s.contains(QLatin1Char('/')) &&
         !s.contains(QLatin1Char('+'));
}

// The lines of a list: each entry once, in file order, or why not.
template <class Check>
AddressList ReadList(const QString& text, const QString& onePerLine, Check check) {
  AddressList out;
  QSet<QString> seen;
  const QStringList lines = text.split(QLatin1Char('\n'));
  for (qsizetype n = 0; n < lines.size(); ++n) {
    QString line = lines[n];
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    // With no "#", indexOf gives -1 and left keeps the whole line.
    const QString entry = line.left(line.indexOf(QLatin1Char('#'))).trimmed();
    if (entry.isEmpty()) continue;
    const int number = static_cast<int>(n + 1);
    static const QRegularExpression blank(QStringLiteral("\\s"));
    // A blank inside the entry means more than one entry on the line, so the line is reported with
    // the one-per-line reason.
    if (entry.contains(blank)) {
      out.bad.push_back({number, line, onePerLine});
    } else if (const QString why = check(entry); !why.isEmpty()) {
      out.bad.push_back({number, line, why});
    } else if (!seen.contains(entry)) {
      seen.insert(entry);
      out.addresses << entry;
    }
  }
  return out;
}

bool ReadListFile(const QString& path, AddressList& out, QString& error, AddressList (*read)(const QString&)) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    error = Tr::tr("%1 cannot be read: %2").arg(path, file.errorString());
    return false;
  }
  if (file.size() > kMaxListBytes) {
    error = Tr::tr("%1 is too big for a list of addresses (more than %2 bytes)").arg(path).arg(kMaxListBytes);
    return false;
  }
  // Reading at most one byte past the bound catches a file that yields more than its reported size
  // suggested.
  const QByteArray bytes = file.read(kMaxListBytes + 1);
  if (bytes.size() > kMaxListBytes) {
    error = Tr::tr("%1 is too big for a list of addresses (more than %2 bytes)").arg(path).arg(kMaxListBytes);
    return false;
  }
  out = read(QString::fromUtf8(bytes));
  return true;
}

}  // namespace

AddressList ReadAddressList(const QString& text) {
  return ReadList(text, Tr::tr("one address per line"), [](const QString& entry) {
    return IsIPv4(entry) || IsHostName(entry) ? QString() : Tr::tr("not an IPv4 address or host name");
  });
}

AddressList ReadSerialList(const QString& text) {
  return ReadList(text, Tr::tr("one serial number per line"),
                  [](const QString& entry) { return IsSerial(entry) ? QString() : Tr::tr("not a serial number"); });
}

bool ReadAddressFile(const QString& path, AddressList& out, QString& error) {
  return ReadListFile(path, out, error, &ReadAddressList);
}

bool ReadSerialFile(const QString& path, AddressList& out, QString& error) {
  return ReadListFile(path, out, error, &ReadSerialList);
}

QString DescribeBadLines(const std::vector<BadLine>& bad) {
  QStringList lines;
  for (const BadLine& b : bad) lines << Tr::tr("line %1: \"%2\": %3").arg(b.line).arg(b.text.trimmed(), b.why);
  return lines.join(QLatin1Char('\n'));
}

QString AddressOrderKey(const QString& address) {
  const QStringList octets = address.split(QLatin1Char('.'));
  bool dotted = octets.size() == 4;
  QString key;
  for (const QString& o : octets) {
    bool ok = false;
    const uint v = o.toUInt(&ok);
    dotted = dotted && ok && v <= 255 && o.size() <= 3;
    key += o.rightJustified(3, QLatin1Char('0'));
  }
  // Dotted addresses first ("0"), names after them ("1").
  return dotted ? QLatin1Char('0') + key : QLatin1Char('1') + address.toLower();
}

void SortAddresses(QStringList& addresses) {
  // Keys are rebuilt at every comparison. Equal keys, such as names that differ only in case, keep
  // their order because the sort is stable.
  std::stable_sort(addresses.begin(), addresses.end(),
                   [](const QString& a, const QString& b) { return AddressOrderKey(a) < AddressOrderKey(b); });
}

}  // namespace fleet
