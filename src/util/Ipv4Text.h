#pragma once
// Whether a text is an IPv4 address the box and the C library agree on.
#include <QString>

namespace util {

// Exactly three dots and accepted by the C library's inet_addr (octal and
// hex parts included); 255.255.255.255 is refused because it equals
// INADDR_NONE.
bool IsLegalIP(const QString& text);

}  // namespace util
