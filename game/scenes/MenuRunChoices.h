#pragma once

#include "engine/core/EntityId.h"

namespace engine {
class Engine;
class Button;
}  // namespace engine

namespace dropshaft {
class MainMenuUIController;
}

namespace dropshaft::scenes {

// The menu's DAILY button ("DailyButton", its date's best under the
// caption), the right half of the row at `rowY` whose left half is PLAY's
// (each half `halfWidth` wide), and the WATCH BEST button ("WatchBestButton")
// beside the best score at `bestY`, with their RunChoicesController.
void BuildRunChoices(engine::Engine& engine, engine::EntityId root, MainMenuUIController& menu, float rowY,
                     float halfWidth, float bestY);

}  // namespace dropshaft::scenes
