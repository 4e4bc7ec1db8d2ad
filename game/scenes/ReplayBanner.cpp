#include "game/scenes/ReplayBanner.h"

#include "engine/core/Engine.h"
#include "engine/core/Entity.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/scenes/UiKit.h"

namespace dropshaft::scenes {

void BuildReplayBanner(engine::Engine& engine, bool stoppable) {
  engine::Canvas& canvas = MakeCanvas(engine, "Replay Canvas", 50);
  const engine::EntityId c = canvas.GetEntity().Id();
  engine::Text& title = MakeText(engine, c, "ReplayText", "REPLAY", 64.0f, {0.5f, 0.0f}, {900.0f, 90.0f},
                                 {0.0f, stoppable ? 150.0f : 110.0f}, palette::kAmber);
  title.bold = true;
  if (stoppable)
    MakeText(engine, c, "ReplayHint", "ESCAPE OR BACK TO STOP", 34.0f, {0.5f, 0.0f}, {900.0f, 60.0f}, {0.0f, 90.0f},
             palette::kTextDim);
}

}  // namespace dropshaft::scenes
