#pragma once
// Text taken apart the way the box and driver files write it: fields split
// at a separator with empty ones kept, and hexadecimal digits to bytes.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace util {

// Splits at every occurrence of separator; empty fields are kept, and the
// rest after the last separator is always appended.
QStringList StrToList(const QString& text, const QString& separator);

// Pairs of hex digits to bytes; an odd last digit is ignored and an invalid
// pair gives 0. Returns the number of bytes.
int HexToTBytes(const QString& hex, QByteArray& bytes);

}  // namespace util
