#pragma once

#include "services/overlays/OverlayStyle.h"

namespace dropshaft {

// The colours the clients' own screens (the online boards, the text entry)
// take, so that they look like the game they open over.
services::OverlayStyle ClientOverlayStyle();

}  // namespace dropshaft
