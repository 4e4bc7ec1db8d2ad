#pragma once

#include <vector>

#include "engine/base/Color.h"

namespace engine {
class Entity;
}

namespace dropshaft::scenes {

// The entity templates of the shaft: what the level generator, the spawner
// and the ball create. Each builds its entity's components and values; the
// creator places it.

// A platform slab: its sprite and collider widths are set by the generator.
void PlatformTemplate(engine::Entity& platform);
// The player's ball, with its body, material, splash and death effects.
void BallTemplate(engine::Entity& ball);
// A spawner: grows its own picture while its effect plays, then makes a
// ball where it stands. The in-game flow places it after a watched video at
// x = 0 and the ball's last known height.
void BallSpawnerTemplate(engine::Entity& spawner);
// The first ball's spawner: the same, moved sideways over solid platform of
// the row below before it begins (BallSpawnPlacement), so the first ball of
// a run is never dropped straight into a hole.
void FirstBallSpawnerTemplate(engine::Entity& spawner);
// Short-lived particle effects; each destroys its entity when it is over.
void SpawnEffectTemplate(engine::Entity& effect);
void SplashEffectTemplate(engine::Entity& effect);
void DeathEffectTemplate(engine::Entity& effect);

// The platform palette, used in order and cyclically.
const std::vector<engine::Color>& PlatformColours();

}  // namespace dropshaft::scenes
