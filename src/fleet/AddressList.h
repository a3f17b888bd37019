#pragma once
// Lists of boxes in a file: one address or host name per line (or one
// serial number, for boxes reached through the broker), blank lines and
// "#" comments ignored.
#include <QString>
#include <QStringList>
#include <vector>

namespace fleet {

struct BadLine {
  int line = 0;  // from 1
  QString text;  // the line as it was
  QString why;   // for people
};

struct AddressList {
  QStringList addresses;  // in file order, each once
  std::vector<BadLine> bad;
};

AddressList ReadAddressList(const QString& text);

// Reads the file (at most kMaxListBytes); false with error for people when
// it cannot be read or is too big.
constexpr qint64 kMaxListBytes = 1 << 20;
bool ReadAddressFile(const QString& path, AddressList& out, QString& error);

// Serial numbers, one per line, as topics take them: printable ASCII with
// no blank, "/", "+" or "#", at most kMaxSerialLength characters. The
// entries go to out.addresses.
constexpr qsizetype kMaxSerialLength = 64;
AddressList ReadSerialList(const QString& text);
bool ReadSerialFile(const QString& path, AddressList& out, QString& error);
// A key that puts dotted addresses in numeric order (10.0.0.2 before
// 10.0.0.10), host names after them as text.
QString AddressOrderKey(const QString& address);
// Addresses in that order.
void SortAddresses(QStringList& addresses);

// "line 3: \"10.0.0.300\": not an IPv4 address or host name", one per line.
QString DescribeBadLines(const std::vector<BadLine>& bad);

}  // namespace fleet
