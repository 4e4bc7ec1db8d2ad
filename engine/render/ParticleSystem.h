#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "engine/base/Color.h"
#include "engine/core/Component.h"
#include "engine/base/Vector2.h"

namespace engine {

// Emits `count` particles at once when the system has played `time` seconds.
struct ParticleBurst {
  float time = 0.0f;
  int count = 10;
};

enum class ParticleStopAction { None, Destroy };

struct ParticleSystemDef {
  float duration = 1.0f;        // seconds of emission per cycle
  bool loop = false;
  bool playOnAwake = true;
  float startSpeed = 5.0f;      // world units per second, in a random direction
  float startLifetime = 1.0f;   // seconds
  float startSize = 0.1f;       // world units across
  Color startColor{1, 1, 1, 1};
  float gravityModifier = 0.0f; // multiple of the physics gravity (9.81 down)
  float rateOverTime = 0.0f;    // particles per second while emitting
  std::vector<ParticleBurst> bursts{};
  ParticleStopAction stopAction = ParticleStopAction::None;
  int sortingOrder = 0;
  // At the High quality level each particle carries a soft light this many
  // times its size across, in its own colour times `glowAlpha` (0: none).
  float glowScale = 0.0f;
  float glowAlpha = 0.0f;
};

// A simple particle emitter: particles start at the entity's world position
// with the start speed in a random direction, fall with the gravity
// modifier and vanish after their lifetime. It runs on scaled time in
// Update, so a paused game freezes it. Its generator is seeded from the
// engine's global Random at Awake, so a seeded run repeats exactly. With the
// Destroy stop action the entity is destroyed (at the end of the frame, as
// always) once the duration is over and no particle is left.
class ParticleSystem final : public Component {
 public:
  struct Particle {
    Vector2 position;
    Vector2 velocity;
    float age = 0.0f;
    float lifetime = 1.0f;
    float size = 0.1f;
    Color color;
  };

  explicit ParticleSystem(ParticleSystemDef def = {}) : def_(std::move(def)) {}

  void Awake() override;
  void Update() override;

  float Duration() const { return def_.duration; }
  void SetDuration(float seconds) { def_.duration = seconds; }
  float StartSpeed() const { return def_.startSpeed; }
  void SetStartSpeed(float speed) { def_.startSpeed = speed; }
  float StartLifetime() const { return def_.startLifetime; }
  void SetStartLifetime(float seconds) { def_.startLifetime = seconds; }
  float StartSize() const { return def_.startSize; }
  void SetStartSize(float size) { def_.startSize = size; }
  Color StartColor() const { return def_.startColor; }
  void SetStartColor(Color color) { def_.startColor = color; }
  float GravityModifier() const { return def_.gravityModifier; }
  void SetGravityModifier(float modifier) { def_.gravityModifier = modifier; }
  int SortingOrder() const { return def_.sortingOrder; }
  float GlowScale() const { return def_.glowScale; }
  float GlowAlpha() const { return def_.glowAlpha; }
  ParticleStopAction StopAction() const { return def_.stopAction; }

  int BurstCount() const { return static_cast<int>(def_.bursts.size()); }
  // The burst at `index`; throws ArgumentOutOfRangeError naming "index" when there
  // is none there.
  ParticleBurst GetBurst(int index) const;
  // Replaces the burst at `index` (read, change, write back); an index equal
  // to BurstCount() appends one. Throws ArgumentOutOfRangeError naming "index"
  // otherwise.
  void SetBurst(int index, ParticleBurst burst);

  // Starts a new cycle from time 0 (particles alive stay).
  void Play();
  // Stops emitting; living particles run out.
  void Stop();
  bool IsPlaying() const { return playing_; }
  // Playing, or particles left.
  bool IsAlive() const { return playing_ || !particles_.empty(); }
  int ParticleCount() const { return static_cast<int>(particles_.size()); }
  // World positions, sizes and colours of the living particles (render
  // phase); in an engine that draws no frame every particle stays at the
  // origin, unmoved.
  const std::vector<Particle>& Particles() const { return particles_; }

  // Advances the simulation by `dt` seconds (Update calls it with scaled time).
  void Simulate(float dt);

 private:
  void Emit(int count);

  ParticleSystemDef def_;
  std::vector<Particle> particles_;
  std::vector<bool> burstFired_;
  std::mt19937 rng_{0u};
  // Whether particles have places (and directions): in an engine whose
  // frames are drawn. Elsewhere they only age, which is all that decides
  // when a burst is over and its entity goes.
  bool placed_ = true;
  float cycleTime_ = 0.0f;
  float rateCarry_ = 0.0f;
  bool playing_ = false;
  bool hasPlayed_ = false;
  bool destroyRequested_ = false;
};

}  // namespace engine
