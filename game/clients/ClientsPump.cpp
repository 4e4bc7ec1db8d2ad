/*
 * Stays hooked into the engine for its own lifetime and passes frame time to whichever clients are
 * installed.
 */
#include "game/clients/ClientsPump.h"

#include "game/clients/Clients.h"

namespace dropshaft {

ClientsPump::ClientsPump(engine::Engine& engine) : engine_(&engine) { engine_->AddHook(this, engine::HookPlace::Callbacks); }

ClientsPump::~ClientsPump() { engine_->RemoveHook(this); }

void ClientsPump::AfterInput(engine::Engine& engine) {
  const float delta = engine.Clock().unscaledDeltaTime;
  // Each client is checked first, because its accessor throws when none is installed.
  if (Clients::HasGameServices()) Clients::GameServices().Update(delta);
  if (Clients::HasRewardedAds()) Clients::RewardedAds().Update(delta);
}

}  // namespace dropshaft
