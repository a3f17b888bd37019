#pragma once
#include <QPixmap>

namespace discovery {

enum class Picture { Usb, Network, Internet };

// The small pictures of the connection pages, drawn rather than shipped.
QPixmap DrawIllustration(Picture which, int w, int h);

}  // namespace discovery
