/*
 * Hands four engine-wide settings to the application and the clock in one pass and keeps no state.
 */
#include "game/flow/Initializer.h"

#include "engine/application/Application.h"
#include "engine/core/Engine.h"

namespace dropshaft {

void Initializer::Start() {
  engine::Application& app = GetEngine().App();
  app.SetVSyncCount(0);
  app.SetTargetFrameRate(60);
  GetEngine().Clock().SetFixedDeltaTime(0.016f);
  app.SetNeverSleep(true);
}

}  // namespace dropshaft
