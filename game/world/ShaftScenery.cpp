/*
 * Keeps a fixed pool of faint circles and slides them through the view as the camera descends.
 * Start creates the sprites once, disabled, and hashes a place, size and alpha for each from its
 * index. LateUpdate then enables the first few for the current band and works out their position,
 * size and colour from the depth alone, so no drift accumulates between frames. It has to sit on
 * the entity that holds the Camera, whose position it uses as the view's centre.
 */
#include "game/world/ShaftScenery.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/Engine.h"
#include "engine/core/Entity.h"
#include "engine/render/Camera.h"
#include "game/profile/Comfort.h"
#include "game/world/InGameCameraController.h"
#include "game/world/LevelGenerator.h"
#include "game/world/ShaftDepth.h"
#include "toolkit/Singletons.h"

namespace dropshaft {
namespace {

// A fixed scramble of a mote's number and a channel: the same sky on every
// run and platform, drawn from no generator.
float Hash01(std::uint32_t n, std::uint32_t channel) {
  std::uint32_t x = n * 0x9E3779B9u + channel * 0x85EBCA6Bu + 0x27D4EB2Fu;
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  x ^= x >> 15;
  x *= 0x846CA68Bu;
  x ^= x >> 16;
  // Dropping 8 bits leaves 24, which a float holds exactly, so the result stays below 1.
  return static_cast<float>(x >> 8) / static_cast<float>(1u << 24);
}

// Floor, not a cast to int, keeps negative input in range: -0.25 gives 0.75.
float Fraction(float v) { return v - std::floor(v); }

}  // namespace

int ShaftScenery::MotesInBand(int band) {
  static constexpr int kByBand[] = {0, 10, 18, 28};
  return kByBand[std::clamp(band, 0, 3)];
}

void ShaftScenery::Start() {
  for (int i = 0; i < moteCount; ++i) {
    engine::Entity& e = GetEngine().CreateEntity("Mote");
    auto& sprite = e.AddComponent<engine::SpriteRenderer>(engine::SpriteRendererDef{
        .shape = engine::SpriteShape::Circle, .color = {1, 1, 1, 0}, .size = {0.1f, 0.1f}, .sortingOrder = sortingOrder});
    sprite.SetEnabled(false);
    const auto n = static_cast<std::uint32_t>(i);
    // Each value has its own hash channel, so a mote's size doesn't follow its place. Sizes run
    // from 0.05 to 0.14, alphas from 0.10 to 0.26.
    motes_.push_back(Mote{&sprite, Hash01(n, 1), Hash01(n, 2), 0.05f + 0.09f * Hash01(n, 3), 0.10f + 0.16f * Hash01(n, 4)});
  }
}

void ShaftScenery::LateUpdate() {
  const auto* scroll = Velmora::Singletons::Get<InGameCameraController>();
  const engine::Camera* camera = GetEntity().GetComponent<engine::Camera>();
  if (scroll == nullptr || camera == nullptr) return;
  const float depth = scroll->Distance();
  const int band = ShaftDepth::BandAt(depth);
  const int visible = Comfort::ReducedMotion() ? 0 : std::min(MotesInBand(band), static_cast<int>(motes_.size()));
  // Sprites are switched only when the count changes; visible_ starts at -1, so the first pass
  // always gets here.
  if (visible != visible_) {
    for (std::size_t i = 0; i < motes_.size(); ++i)
      if (auto* sprite = motes_[i].sprite.Get()) sprite->SetEnabled(static_cast<int>(i) < visible);
    visible_ = visible;
  }
  if (visible == 0) return;

  const float halfHeight = camera->orthographicSize;
  const float halfWidth = halfHeight * camera->Aspect();
  const engine::Vector3 centre = GetEntity().GetTransform().Position();
  engine::Color tint{1, 1, 1, 1};
  if (const auto* generator = Velmora::Singletons::Get<LevelGenerator>()) tint = generator->LerpedColor();
  // Half way to white, so a mote reads as light, not as a small platform.
  tint = {0.5f + 0.5f * tint.r, 0.5f + 0.5f * tint.g, 0.5f + 0.5f * tint.b, 1.0f};
  // Band 1 gives 1, band 2 gives 1.15, and from band 4 on it stays at 1.45. Band 0 has returned
  // above, as it shows no motes.
  const float grow = 1.0f + 0.15f * static_cast<float>(std::min(band, 4) - 1);
  // Drift is counted in view heights: depth 100, parallax 0.25 and a half height of 5 give 2.5, so
  // a mote at 0.7 is drawn at 0.2.
  const float drift = depth * parallax / (2.0f * halfHeight);
  for (int i = 0; i < visible; ++i) {
    Mote& mote = motes_[static_cast<std::size_t>(i)];
    auto* sprite = mote.sprite.Get();
    if (sprite == nullptr) continue;
    const float x = centre.x - halfWidth + mote.x * 2.0f * halfWidth;
    // Up the view as the camera goes down, wrapping from the top to the bottom.
    const float y = centre.y - halfHeight + Fraction(mote.y + drift) * 2.0f * halfHeight;
    sprite->GetEntity().GetTransform().SetPosition({x, y, 0.0f});
    sprite->SetSize({mote.size * grow, mote.size * grow});
    sprite->SetColor({tint.r, tint.g, tint.b, std::min(1.0f, mote.alpha * grow)});
  }
}

}  // namespace dropshaft
