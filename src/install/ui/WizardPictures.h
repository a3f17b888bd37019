#pragma once
// The wizard's 32 by 32 pictures for its server and printer lists.
#include <QIcon>

namespace install {

enum class WizardPicture {
  Found = 0,       // a discovered server, or a printer whose model is known
  Unknown = 1,     // a printer row whose model could not be read
  TypedServer = 2  // a server reached by the address the user typed
};

QIcon PictureIcon(WizardPicture which);

}  // namespace install
