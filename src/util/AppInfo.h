#pragma once
#include <QString>

namespace AppInfo {
// Caption of every message box and the application's title.
inline QString Title() { return QStringLiteral("DaviridUzaved uvirar ovod"); }
}  // namespace AppInfo
