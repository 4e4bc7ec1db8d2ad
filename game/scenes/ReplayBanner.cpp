#include "game/scenes/ReplayBanner.h"

#include "engine/core/Engine.h"
#include "engine/core/Entity.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "game/widgets/UiKit.h"

namespace dropshaft::scenes {

void BuildReplayBanner(engine::Engine& engine, bool stoppable) {
  engine::Canvas& canvas = MakeCanvas(engine, "Replay Canvas", 50);
  const engine::EntityId c = canvas.GetEntity().Id();
  // On a plate of its own, so the rows scrolling behind never cross it.
  engine::Entity& plate = MakeElement(engine, c, "ReplayPlate", {0.5f, 0.0f}, {620.0f, stoppable ? 190.0f : 120.0f},
                                      {0.0f, 70.0f});
  auto& image = plate.AddComponent<engine::UiImage>();
  image.color = engine::Color{palette::kPanel.r, palette::kPanel.g, palette::kPanel.b, 0.92f};
  image.shape = engine::ImageShape::RoundedRectangle;
  image.cornerRadius = 36.0f;
  image.raycastTarget = false;
  engine::Text& title = MakeText(engine, plate.Id(), "ReplayText", "REPLAY", 64.0f, {0.5f, 1.0f}, {600.0f, 90.0f},
                                 {0.0f, -15.0f}, palette::kAmber);
  title.bold = true;
  if (stoppable)
    MakeText(engine, plate.Id(), "ReplayHint", "ESCAPE OR BACK TO STOP", 40.0f, {0.5f, 0.0f}, {600.0f, 60.0f},
             {0.0f, 25.0f}, palette::kTextDim);
}

}  // namespace dropshaft::scenes
