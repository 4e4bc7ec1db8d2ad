/*
 * Builds a static caption out of UI entities in one pass: a canvas, a plate parented to it, and
 * the text rows parented to the plate, so moving the plate moves them too. Nothing is returned or
 * updated afterwards.
 */
#include "game/scenes/ReplayBanner.h"

#include "engine/core/Engine.h"
#include "engine/core/Entity.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "game/widgets/UiKit.h"

namespace dropshaft::scenes {

// The plate's height is the sum of its rows: 15 + 90 + 15 = 120 for the title alone, 15 + 90 + 60
// + 25 = 190 with the hint. Change a row's size or offset and both heights need checking.
void BuildReplayBanner(engine::Engine& engine, bool stoppable) {
  engine::Canvas& canvas = MakeCanvas(engine, "Replay Canvas", 50);
  const engine::EntityId c = canvas.GetEntity().Id();
  // On a plate of its own, so the rows scrolling behind never cross it.
  engine::Entity& plate = MakeElement(engine, c,
                                      {.name = "ReplayPlate",
                                       .anchor = {0.5f, 0.0f},
                                       .size = {620.0f, stoppable ? 190.0f : 120.0f},
                                       .position = {0.0f, 70.0f}});
  auto& image = plate.AddComponent<engine::UiImage>();
  image.color = engine::Color{palette::kPanel.r, palette::kPanel.g, palette::kPanel.b, 0.92f};
  image.shape = engine::ImageShape::RoundedRectangle;
  image.cornerRadius = 36.0f;
  // Keeps the plate itself from catching pointer input meant for controls beneath it.
  image.raycastTarget = false;
  engine::Text& title = MakeText(engine, plate.Id(),
                                 {.name = "ReplayText",
                                  .text = "REPLAY",
                                  .fontSize = 64.0f,
                                  .anchor = {0.5f, 1.0f},
                                  .size = {600.0f, 90.0f},
                                  .position = {0.0f, -15.0f},
                                  .color = palette::kAmber});
  title.bold = true;
  // Must test the same flag as the plate's height, or the hint overlaps the title.
  if (stoppable)
    MakeText(engine, plate.Id(),
             {.name = "ReplayHint",
              .text = "ESCAPE OR BACK TO STOP",
              .fontSize = 40.0f,
              .anchor = {0.5f, 0.0f},
              .size = {600.0f, 60.0f},
              .position = {0.0f, 25.0f},
              .color = palette::kTextDim});
}

}  // namespace dropshaft::scenes
