/*
 * Builds the entities of the shaft by adding components to an entity that the caller has already
 * created. The templates refer to one another as plain function values: a spawner is given the
 * ball and spawn effect templates, and the ball is given the splash and death ones, so each entity
 * can make the next without knowing its parts. The three effects differ only in their numbers and
 * end in one shared helper. Sizes, speeds and limits come mostly from the tuning constants, and
 * the sorting orders are kept together at the top.
 */
#include "game/scenes/WorldTemplates.h"

#include "game/scenes/GameSounds.h"
#include "game/world/BallSquash.h"

#include "engine/core/Entity.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "game/scenes/Tuning.h"
#include "game/world/BallController.h"
#include "game/world/BallSpawnController.h"
#include "game/world/BallSpawnPlacement.h"

namespace dropshaft::scenes {
namespace {

// Sorting orders of the world: platforms under effects under the ball.
constexpr int kPlatformOrder = 0;
constexpr int kEffectOrder = 5;
constexpr int kBallOrder = 10;

const engine::Color kBallColour = engine::Color::FromHex(0xF4F4F8);

// Finishes an effect for its template. The definition is taken by value, and the stop action and
// sorting order are overwritten here, so a template that sets either of them has no influence on
// the result.
void Effect(engine::Entity& effect, engine::ParticleSystemDef def) {
  def.stopAction = engine::ParticleStopAction::Destroy;
  def.sortingOrder = kEffectOrder;
  effect.AddComponent<engine::ParticleSystem>(def);
}

}  // namespace

// The list is built on the first call and lives until the program ends, so the returned reference
// can be kept. It must hold at least one colour, because PlatformTemplate takes the front one.
const std::vector<engine::Color>& PlatformColours() {
  // Five clear, friendly hues that all read well on the dark background and
  // against the white ball; neighbours differ enough for a fade to be seen.
  static const std::vector<engine::Color> colours{
      engine::Color::FromHex(0x2EC4B6),  // teal
      engine::Color::FromHex(0xFF6B6B),  // coral
      engine::Color::FromHex(0xFFB627),  // amber
      engine::Color::FromHex(0x9B5DE5),  // violet
      engine::Color::FromHex(0x3A86FF),  // sky
  };
  return colours;
}

void PlatformTemplate(engine::Entity& platform) {
  platform.SetName("Platform");
  platform.SetTag("Platform");
  engine::SpriteRendererDef sprite;
  sprite.shape = engine::SpriteShape::RoundedRectangle;
  sprite.color = PlatformColours().front();
  // One unit wide as a starting value, in step with the collider below; whoever changes one width
  // has to change the other as well.
  sprite.size = {1.0f, tuning::kPlatformHeight};
  // Half the height is the largest radius that fits, so the short ends become full half circles: a
  // height of 0.4 would give a radius of 0.2.
  sprite.cornerRadius = tuning::kPlatformHeight / 2.0f;
  sprite.sortingOrder = kPlatformOrder;
  platform.AddComponent<engine::SpriteRenderer>(sprite);
  // The collider is a plain box of the sprite's size, so the rounded ends exist only in the
  // picture.
  platform.AddComponent<engine::BoxCollider2D>(engine::Vector2{1.0f, tuning::kPlatformHeight});
}

void BallTemplate(engine::Entity& ball) {
  ball.SetName("Ball");
  engine::Rigidbody2DDef body;
  body.gravityScale = tuning::kBallGravityScale;
  body.mass = tuning::kBallMass;
  body.bullet = true;  // fast falls must not tunnel through thin platforms
  // Added first because the controller and the squash component below both keep a pointer to it.
  // That relies on later AddComponent calls leaving existing components where they are in memory.
  auto& rigidbody = ball.AddComponent<engine::Rigidbody2D>(body);
  auto& collider = ball.AddComponent<engine::CircleCollider2D>(tuning::kBallRadius);
  collider.SetMaterial({tuning::kBallBounciness, tuning::kBallFriction});
  engine::SpriteRendererDef sprite;
  sprite.shape = engine::SpriteShape::Circle;
  sprite.color = kBallColour;
  // The collider takes a radius but the sprite takes a full width and height, hence the doubling:
  // a radius of 0.25 needs a sprite of 0.5 by 0.5.
  sprite.size = {2.0f * tuning::kBallRadius, 2.0f * tuning::kBallRadius};
  sprite.sortingOrder = kBallOrder;
  sprite.glowColor = {kBallColour.r, kBallColour.g, kBallColour.b, tuning::kBallGlowAlpha};
  // The glow is measured as a width too, the ball's diameter times the scale. With a radius of
  // 0.25 and a scale of 3 it would be 1.5 wide.
  sprite.glowSize = 2.0f * tuning::kBallRadius * tuning::kBallGlowScale;
  ball.AddComponent<engine::SpriteRenderer>(sprite);
  // The trail leaves the ball at its full diameter and narrows to a tenth of it, from 2.0 to 0.2
  // radii. At order 5 it is drawn under the ball's 10.
  ball.AddComponent<engine::TrailRenderer>(engine::TrailRendererDef{
      .time = tuning::kBallTrailSeconds,
      .startWidth = 2.0f * tuning::kBallRadius,
      .endWidth = 0.2f * tuning::kBallRadius,
      .color = {kBallColour.r, kBallColour.g, kBallColour.b, tuning::kBallTrailAlpha},
      .sortingOrder = kEffectOrder});

  auto& controller = ball.AddComponent<BallController>();
  controller.rigidbody = &rigidbody;
  // The template functions are stored here, not run; the ball itself needs no effect entity until
  // one of them is called.
  controller.deathEffect = DeathEffectTemplate;
  controller.splashEffectTemplate = SplashEffectTemplate;
  controller.speedMultiplier = tuning::kBallSpeedMultiplier;
  controller.maxVelocity = tuning::kBallMaxVelocity;
  controller.velocityDecreaseFactor = tuning::kBallVelocityDecrease;
  controller.clickTimes = tuning::kEasterEggTaps;
  controller.landingSounds = GameSounds::Landings();
  auto& squash = ball.AddComponent<BallSquash>();
  // Looks up the sprite added above, so this has to stay after that AddComponent call.
  squash.sprite = ball.GetComponent<engine::SpriteRenderer>();
  squash.body = &rigidbody;
}

void FirstBallSpawnerTemplate(engine::Entity& spawner) {
  // First: it moves the spawner over solid platform before the spawn begins.
  spawner.AddComponent<BallSpawnPlacement>().edgeMargin = tuning::kSpawnEdgeMargin;
  // Everything but the placement comes from the common template, so a change there reaches both
  // kinds of spawner.
  BallSpawnerTemplate(spawner);
}

void BallSpawnerTemplate(engine::Entity& spawner) {
  spawner.SetName("BallSpawn");
  engine::SpriteRendererDef sprite;
  sprite.shape = engine::SpriteShape::Circle;
  sprite.color = engine::Color{1.0f, 1.0f, 1.0f, 0.35f};
  // At scale 1 the disc is four radii across, twice the ball's diameter; maxScale below works on
  // top of this size.
  sprite.size = {4.0f * tuning::kBallRadius, 4.0f * tuning::kBallRadius};
  sprite.sortingOrder = kEffectOrder;
  spawner.AddComponent<engine::SpriteRenderer>(sprite);
  // Starts with no width or height, so nothing is seen until the spawner grows. The z scale stays
  // at 1.
  spawner.GetTransform().SetLocalScale({0.0f, 0.0f, 1.0f});
  auto& spawn = spawner.AddComponent<BallSpawnController>();
  spawn.ballSpawnEffect = SpawnEffectTemplate;
  spawn.ballTemplate = BallTemplate;
  spawn.maxScale = tuning::kSpawnerMaxScale;
}

void SpawnEffectTemplate(engine::Entity& effect) {
  effect.SetName("SpawnEffect");
  engine::ParticleSystemDef def;
  def.duration = 0.9f;  // the spawner grows for as long as this plays
  def.startSpeed = 1.2f;
  def.startLifetime = 0.6f;
  def.startSize = 0.08f;
  def.startColor = engine::Color{1.0f, 1.0f, 1.0f, 0.8f};
  // At 40 a second for 0.9 seconds this gives about 36 particles, of which about 24 are alive at
  // once with a lifetime of 0.6 seconds.
  def.rateOverTime = 40.0f;
  Effect(effect, def);
}

void SplashEffectTemplate(engine::Entity& effect) {
  effect.SetName("SplashEffect");
  engine::ParticleSystemDef def;
  def.duration = 0.5f;
  def.startSpeed = 4.0f;       // the ball sets it from the landing speed
  def.startLifetime = 0.45f;
  def.startSize = 0.09f;
  // The same value as kBallColour, written out again: a new ball colour has to be entered in both
  // places.
  def.startColor = engine::Color::FromHex(0xF4F4F8);
  def.gravityModifier = 0.6f;
  def.bursts = {{0.0f, 8}};    // the ball sets the count from the landing speed
  def.glowScale = tuning::kSplashGlowScale;
  def.glowAlpha = tuning::kSplashGlowAlpha;
  Effect(effect, def);
}

void DeathEffectTemplate(engine::Entity& effect) {
  effect.SetName("DeathEffect");
  engine::ParticleSystemDef def;
  def.duration = 0.8f;
  def.startSpeed = 5.0f;
  def.startLifetime = 0.7f;
  def.startSize = 0.12f;
  def.startColor = engine::Color::FromHex(0xFF6B6B);
  def.gravityModifier = 0.3f;
  // A single burst at time zero, so all 30 particles leave together.
  def.bursts = {{0.0f, 30}};
  Effect(effect, def);
}

}  // namespace dropshaft::scenes
