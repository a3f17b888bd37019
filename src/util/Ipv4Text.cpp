#include "util/Ipv4Text.h"

#ifdef _WIN32
#include <winsock2.h>
#else
#include <arpa/inet.h>
#endif

#include <cctype>

namespace util {

bool IsLegalIP(const QString& text) {
  if (text.count(QLatin1Char('.')) != 3) return false;
  const QByteArray narrow = text.toLocal8Bit();
  // The C library stops reading at a blank and ignores what follows; that
  // text would then go to the box as its address. Only the four numbers
  // (decimal, octal or hex, as the library reads them) and their dots.
  for (char c : narrow) {
    if (!std::isxdigit(static_cast<unsigned char>(c)) && c != '.' && c != 'x' && c != 'X') return false;
  }
  return inet_addr(narrow.constData()) != INADDR_NONE;
}

}  // namespace util
