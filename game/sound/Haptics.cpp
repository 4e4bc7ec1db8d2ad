/*
 * Turns game moments into vibrations of set lengths. Every request passes through Buzz, which
 * drops it when the comfort setting is off or the current run is being watched.
 */
#include "game/sound/Haptics.h"

#include "engine/application/Application.h"
#include "engine/core/Engine.h"
#include "game/profile/Comfort.h"
#include "game/replay/RunDirector.h"

namespace dropshaft {

void Haptics::BallLost(engine::Engine& engine) { Buzz(engine, kBallLostMs); }

void Haptics::NewBest(engine::Engine& engine) { Buzz(engine, kNewBestMs); }

void Haptics::Buzz(engine::Engine& engine, int milliseconds) {
  if (!Comfort::Haptics() || RunDirector::CurrentKind() == RunKind::Watch) return;
  engine.App().Vibrate(milliseconds);
}

}  // namespace dropshaft
