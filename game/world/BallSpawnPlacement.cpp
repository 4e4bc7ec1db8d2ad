/*
 * Moves a new spawner sideways so that it stands over the nearest platform of the first row
 * beneath it. Awake passes the generator's rows to the static OverSolidPlatform, which returns the
 * x to use, or nothing to leave the spawner alone.
 */
#include "game/world/BallSpawnPlacement.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Entity.h"
#include "engine/render/SpriteRenderer.h"
#include "toolkit/Singletons.h"

namespace dropshaft {

void BallSpawnPlacement::Awake() {
  if (!Velmora::Singletons::Has<LevelGenerator>()) return;
  const LevelGenerator* generator = Velmora::Singletons::Get<LevelGenerator>();
  engine::Transform& transform = GetEntity().GetTransform();
  const engine::Vector3 at = transform.Position();
  if (const auto x = OverSolidPlatform(generator->PlatformsLayers(), at.y, at.x, edgeMargin))
    transform.SetPosition({*x, at.y, at.z});
}

std::optional<float> BallSpawnPlacement::OverSolidPlatform(const std::vector<LevelGenerator::PlatformsLayer>& rows,
                                                           float spawnY, float preferredX, float margin) {
  // Rows come highest first, and a row only exists when it has a platform.
  const auto below = std::find_if(rows.begin(), rows.end(), [&](const LevelGenerator::PlatformsLayer& row) {
    // The first match is the closest row below only because rows are sorted highest first.
    return row.y < spawnY && row.platforms && !row.platforms->empty();
  });
  if (below == rows.end()) return std::nullopt;

  std::optional<float> best;
  float bestDistance = std::numeric_limits<float>::infinity();
  for (const engine::Ref<engine::Entity>& platform : *below->platforms) {
    const engine::Entity* e = platform.Get();
    if (e == nullptr) continue;
    const auto* sprite = e->GetComponent<engine::SpriteRenderer>();
    const float centre = e->GetTransform().Position().x;
    const float halfWidth = sprite != nullptr ? std::abs(sprite->Size().x) * 0.5f : 0.0f;
    // For a platform 3 wide centred at 2 with margin 0.5, the inset is 1, so x may lie from 1 to 3
    // and a preferred 0 becomes 1. With no sprite the centre is taken.
    const float inset = std::max(halfWidth - margin, 0.0f);
    const float x = std::clamp(preferredX, centre - inset, centre + inset);
    // On equal distance the earlier platform wins.
    if (const float d = std::abs(x - preferredX); d < bestDistance) {
      bestDistance = d;
      best = x;
    }
  }
  return best;
}

}  // namespace dropshaft
