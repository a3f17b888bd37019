#pragma once
// The application's name as people see it.
#include <QString>

namespace util {
// Caption of every message box and the application's title.
inline QString AppTitle() { return QStringLiteral("DaviridUzaved uvirar ovod"); }
}  // namespace util
