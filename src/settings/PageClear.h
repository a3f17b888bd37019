#pragma once
#include "settings/PageView.h"

namespace settings {

// Empties every control the readers fill from a box's replies, so that no
// value of one box stays on the page under another's address.
void ClearBoxValues(PageView& view);

}  // namespace settings
