#pragma once

#include <span>

#include "engine/render/Painter.h"
#include "services/overlays/OverlayClicks.h"

namespace engine {
class Engine;
}

namespace services {

// What a full-screen overlay makes of one frame's input.
struct ModalInputResult {
  bool back = false;  // the back key was pressed (and taken)
  int clicked = -1;   // the index of the control clicked, or -1
};

// The input rules shared by the clients' full-screen overlays: while one is
// open it takes every pointer event and the back key from whatever lies
// beneath; the rest of a press that began on it stays its own after it
// closes, so nothing beneath is tapped by the release; and a pointer event a
// hook before it already took (an overlay above) works none of its controls.
class ModalInput {
 public:
  // Call once per frame, from the overlay's AfterInput, with whether the
  // overlay is open and its controls (screen pixels, y down).
  ModalInputResult Take(engine::Engine& engine, bool open, std::span<const engine::RectF> controls);
  // The control a held press began on, or -1 (for its pressed look).
  int Pressed() const { return clicks_.Pressed(); }

 private:
  OverlayClicks clicks_;
  bool pressHeld_ = false;  // a press began while open and is not released yet
};

}  // namespace services
