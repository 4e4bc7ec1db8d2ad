#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/base/Vector2.h"
#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/render/ScreenLayer.h"

namespace engine {

class Selectable;

// Runs the canvases: hands the pointer to the widgets right after input is
// polled, and draws every canvas over the world as a screen layer. Construct
// it once the engine exists; it joins the engine's frame and leaves it when
// destroyed, so it must not outlive the engine. Register it with the render
// system as a screen layer to have the canvases drawn.
//
// The pointer: a press goes to the topmost raycast target under it (draw
// order: later canvases, later siblings and children lie on top) and from
// there to the nearest button, toggle or slider at or above that graphic. A
// click is a press and a release on the same widget that is interactable at
// the release. Whenever a press or release lands on a raycast target, or
// belongs to a press that began on one, InputState::pointerConsumed is set,
// so world taps ignore it. A pointer event that an earlier hook has already
// consumed (an overlay drawn over the canvases) is not given to the widgets.
class UiSystem final : public FrameHook, public ScreenLayer {
 public:
  explicit UiSystem(Engine& engine, int order = 0);
  ~UiSystem() override;
  UiSystem(const UiSystem&) = delete;
  UiSystem& operator=(const UiSystem&) = delete;

  // The hit test runs over a snapshot of the canvases and decides what
  // happens; only then are the widgets called, so a click handler may
  // destroy widgets, make new ones or load a scene. Ends by updating every
  // widget's look (colour block, checkmark, slider fill). In a frame where
  // the pointer neither moved nor pressed, held or released, nothing is hit
  // tested and no look changes: what it hovers is found again, and every
  // look brought up to date, by the next DrawScreen.
  void AfterInput(Engine& engine) override;

  int Order() const override { return order_; }
  // Draws every canvas. Render phase only.
  void DrawScreen(Engine& engine, Painter& painter) override;

 private:
  void UpdateVisuals(Engine& engine);

  Engine* engine_;
  int order_;
  Ref<Selectable> pressed_;   // the widget the held press began on
  Ref<Selectable> hovered_;   // the widget under the pointer, as of the last input
  bool pressOnUi_ = false;    // the held press began on a raycast target
  // The pointer (screen pixels, y down) as of the last input phase; none
  // before the first and after an overlay took the pointer.
  std::optional<Vector2> lastPoint_;
  bool hoverStale_ = false;   // the input phase skipped the hit test; the draw does it
  std::vector<Selectable*> selectables_;  // UpdateVisuals' list, kept so that it allocates nothing
  // The engine's LookupVersion when selectables_ was found: it holds until that moves.
  std::uint64_t selectablesFoundAt_ = ~std::uint64_t{0};
};

}  // namespace engine
