#pragma once
// The system's own words for an error code it gave (Windows: GetLastError()
// and Winsock's codes), without the full stop the system ends them with.
#include <QString>

namespace platform {

#ifdef _WIN32
QString SystemErrorText(unsigned long code);
#endif

}  // namespace platform
