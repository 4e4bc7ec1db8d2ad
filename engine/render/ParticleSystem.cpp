/*
 * Runs an emitter as a step-by-step simulation: Awake seeds the generator and may start a cycle,
 * and Update passes the frame's time to Simulate. A step first ages and moves the living particles
 * and drops the expired ones, then advances the cycle and hands burst and rate counts to Emit.
 * Particles born in a step therefore start ageing in the next one. The flags in burstFired_ run
 * parallel to the burst list, so both must keep the same length.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "engine/base/ArgumentErrors.h"
#include "engine/core/Engine.h"
#include "engine/base/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {
namespace {
// A float in [0, 1) from 24 bits of the generator, so the sequence does not
// depend on the standard library's distribution code.
float Unit(std::mt19937& rng) { return static_cast<float>(rng() >> 8) * (1.0f / 16777216.0f); }

// `limit` is itself allowed: GetBurst passes the last index, SetBurst one more so that appending
// gets through. With no bursts GetBurst passes -1 and every index throws.
void CheckIndex(int index, int limit) {
  if (index < 0 || index > limit)
    throw ArgumentOutOfRangeError("index", "Burst index " + std::to_string(index) + " is out of range.");
}
}  // namespace

void ParticleSystem::Awake() {
  // Seeded from the global generator so a seeded run repeats, while two
  // systems made in one frame still scatter differently. An engine that
  // draws nothing takes the same number from the global generator (what
  // comes after depends on it) and never scatters.
  placed_ = GetEngine().FramesDrawn();
  const auto seed = static_cast<std::mt19937::result_type>(Random::Range(0, 0x7FFFFFFF));
  if (placed_) rng_.seed(seed);
  if (def_.playOnAwake) Play();
}

ParticleBurst ParticleSystem::GetBurst(int index) const {
  CheckIndex(index, BurstCount() - 1);
  return def_.bursts[static_cast<std::size_t>(index)];
}

void ParticleSystem::SetBurst(int index, ParticleBurst burst) {
  CheckIndex(index, BurstCount());
  if (index == BurstCount()) {
    def_.bursts.push_back(burst);
  } else {
    def_.bursts[static_cast<std::size_t>(index)] = burst;
  }
  // An appended burst starts unfired, but a replaced one keeps its flag, so changing a burst that
  // has fired shows only in the next cycle.
  burstFired_.resize(def_.bursts.size(), false);
}

void ParticleSystem::Play() {
  playing_ = true;
  hasPlayed_ = true;
  cycleTime_ = 0.0f;
  rateCarry_ = 0.0f;
  burstFired_.assign(def_.bursts.size(), false);
}

void ParticleSystem::Stop() { playing_ = false; }

void ParticleSystem::Update() { Simulate(Time::DeltaTime()); }

void ParticleSystem::Simulate(float dt) {
  if (dt < 0.0f) dt = 0.0f;
  if (placed_) {
    Vector2 gravity{0.0f, -9.81f};
    if (Engine::HasCurrent()) gravity = GetEngine().Physics().Gravity();
    const Vector2 pull = gravity * def_.gravityModifier;
    for (Particle& p : particles_) {
      p.age += dt;
      p.velocity += pull * dt;
      p.position += p.velocity * dt;
    }
  } else {
    for (Particle& p : particles_) p.age += dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

  if (playing_) {
    const float from = cycleTime_;
    // Cut at the duration so the rate does not emit past the end. With duration 1, cycleTime_
    // 0.75, dt 0.5 and rate 10, this step covers 0.25 s: 2.5 particles, so 2 are emitted and 0.5
    // is carried over. A looping cycle then goes on from 0.25.
    const float to = std::min(cycleTime_ + dt, def_.duration);
    burstFired_.resize(def_.bursts.size(), false);
    for (std::size_t i = 0; i < def_.bursts.size(); ++i) {
      const ParticleBurst& b = def_.bursts[i];
      // The flag alone prevents repeats, as there is no lower time bound: a burst at 0.1 that the
      // wrap to 0.25 jumped over still fires in the next step.
      if (!burstFired_[i] && b.time <= to && b.time <= def_.duration) {
        burstFired_[i] = true;
        Emit(b.count);
      }
    }
    if (def_.rateOverTime > 0.0f) {
      rateCarry_ += (to - from) * def_.rateOverTime;
      const int whole = static_cast<int>(rateCarry_);
      rateCarry_ -= static_cast<float>(whole);
      Emit(whole);
    }
    cycleTime_ += dt;
    if (cycleTime_ >= def_.duration) {
      if (def_.loop && def_.duration > 0.0f) {
        cycleTime_ = std::fmod(cycleTime_, def_.duration);
        burstFired_.assign(def_.bursts.size(), false);
      } else {
        playing_ = false;
      }
    }
  }

  // hasPlayed_ spares a system that is still waiting for its first Play, and destroyRequested_
  // keeps later steps from asking again.
  if (def_.stopAction == ParticleStopAction::Destroy && hasPlayed_ && !IsAlive() && !destroyRequested_ &&
      Engine::HasCurrent()) {
    destroyRequested_ = true;
    GetEngine().Destroy(Id());
  }
}

void ParticleSystem::Emit(int count) {
  if (count <= 0) return;
  if (!placed_) {
    // Only how long each lives counts, which decides when the system is over.
    Particle p;
    p.lifetime = def_.startLifetime;
    p.size = def_.startSize;
    p.color = def_.startColor;
    particles_.insert(particles_.end(), static_cast<std::size_t>(count), p);
    return;
  }
  const Vector2 origin = Engine::HasCurrent() ? GetEntity().GetTransform().Position().XY() : Vector2{};
  for (int i = 0; i < count; ++i) {
    const float angle = Unit(rng_) * 2.0f * std::numbers::pi_v<float>;
    Particle p;
    p.position = origin;
    p.velocity = Vector2{std::cos(angle), std::sin(angle)} * def_.startSpeed;
    p.lifetime = def_.startLifetime;
    p.size = def_.startSize;
    p.color = def_.startColor;
    particles_.push_back(p);
  }
}

}  // namespace engine
