/*
 * Turns a Windows system or Winsock error code into the system's own words, with no trailing
 * whitespace or full stops, or "error N" when the system has no text for it.
 */
#include "platform/SystemError.h"

#include <windows.h>

namespace platform {

QString SystemErrorText(unsigned long code) {
  wchar_t *text = nullptr;
  const DWORD n =
      ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, DWORD(code), 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
  // FormatMessage allocated the buffer with LocalAlloc, so it is freed with LocalFree below.
  QString words = n ? QString::fromWCharArray(text, int(n)).trimmed() : QStringLiteral("error %1").arg(code);
  if (text) ::LocalFree(text);
  while (words.endsWith(QLatin1Char('.'))) words.chop(1);
  return words;
}

}  // namespace platform
