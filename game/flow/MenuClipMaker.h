#pragma once

#include "engine/core/Component.h"

namespace dropshaft {

// Where the build has no thread to make the music on (the browser's), makes
// one of the sound clips still waiting a frame while the menu shows, so
// that no piece is made in the middle of a run, where its tens of
// milliseconds would stall play. With threads it does nothing.
class MenuClipMaker : public engine::Component {
 public:
  void Update() override;
};

}  // namespace dropshaft
