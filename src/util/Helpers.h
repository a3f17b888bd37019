#pragma once
// Small shared helpers: address checks, a reachability probe, a wait that
// keeps the windows alive, text splitting, hexadecimal decoding and a
// recursive file search. None keeps state between calls.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace util {

// Exactly three dots and accepted by the C library's inet_addr (octal and
// hex parts included); 255.255.255.255 is refused because it equals
// INADDR_NONE.
bool IsLegalIP(const QString &text);

// Occurrences of sub in parent, ignoring case, overlapping ones included.
int GetSubStrCount(const QString &sub, const QString &parent);

// One ICMP echo with a 50 ms wait; true when a reply came back.
bool PingHost(const QString &address);

// Waits ms milliseconds while events keep running; leaves the CPU idle.
void Delay(uint32_t ms);

// Splits at every occurrence of separator; empty fields are kept, and the
// rest after the last separator is always appended.
QStringList StrToList(const QString &text, const QString &separator);

// Hexadecimal text (no prefix) to its value; 0 when it is not valid.
int HexToint(const QString &text);

// Pairs of hex digits to bytes; an odd last digit is ignored and an invalid
// pair gives 0. Returns the number of bytes.
int HexToTBytes(const QString &hex, QByteArray &bytes);

// Full paths of all files below directory whose extension (from the last
// dot, dot included) equals extension ignoring case, or all files for ".*".
// Subdirectories are searched where they are met; events keep running.
QStringList MakeFileList(const QString &directory, const QString &extension);

// The directory of the running program, with a final separator.
QString GetApplicationPath();

} // namespace util
