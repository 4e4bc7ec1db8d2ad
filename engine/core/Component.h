#pragma once

#include <cstdint>

#include <functional>
#include <string>

#include "engine/core/EntityId.h"
#include "engine/core/Routine.h"

namespace engine {

class Entity;
class Engine;
class Collider2D;
struct Collision2D;

// Base of every behaviour. The engine calls the virtuals at fixed points of a
// frame (see Engine::RunFrame for the order):
// - Awake: once, when the component exists and its entity is active (right
//   after the template or scene that made it has been built).
// - OnEnable / OnDisable: when it becomes enabled and active, or stops being.
// - Start: once, before the component's first frame, at the start of the
//   frame after it was created.
// - FixedUpdate: once per physics step. Update, LateUpdate: once per frame.
// - OnCollisionEnter2D / OnTriggerEnter2D: after the physics step in which a
//   contact began. Physics objects may be created and destroyed there.
// - OnMouseUpAsButton: a press and release that both hit this entity's collider.
// - OnApplicationFocus / OnApplicationPause: the application lost or regained focus.
// - OnDestroy: at the end of the frame in which its entity was destroyed.
// Components never throw out of these calls; a component that does is logged.
class Component {
 public:
  Component() = default;
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void Start() {}
  // The per-frame phases. The base versions do nothing but note that this
  // component has no such phase, so the frame loop stops calling it there
  // (most components override one phase or none). An override therefore
  // never calls the base version.
  virtual void FixedUpdate() { phasesUnused_ |= kFixedUpdatePhase; }
  virtual void Update() { phasesUnused_ |= kUpdatePhase; }
  virtual void LateUpdate() { phasesUnused_ |= kLateUpdatePhase; }
  virtual void OnCollisionEnter2D(const Collision2D&) {}
  virtual void OnTriggerEnter2D(Collider2D&) {}
  virtual void OnMouseUpAsButton() {}
  virtual void OnApplicationFocus(bool /*hasFocus*/) {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnDestroy() {}

  Entity& GetEntity() const { return *entity_; }
  EntityId Id() const;
  Engine& GetEngine() const;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled, on an entity that is active in the hierarchy and not destroyed.
  bool IsActiveAndEnabled() const;

  // Starts a routine owned by this component. It runs at once up to its
  // first wait, then resumes in the routine phase of later frames. It ends
  // with the component and stands still while the time scale is 0.
  void StartRoutine(Routine routine);
  // Stops every routine of this component.
  void StopAllRoutines();
  // Calls `action` after `seconds` of scaled time (a delayed call). It ends
  // with the component.
  void Invoke(std::function<void()> action, float seconds);

  // Components of a scene in the order they were created (a later one has a
  // larger number); what draws later at an equal sorting order.
  std::uint64_t CreationIndex() const { return creationIndex_; }

 private:
  friend class Engine;
  friend class Entity;
  Entity* entity_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enableNotified_ = false;
  std::uint64_t creationIndex_ = 0;
  static constexpr std::uint8_t kFixedUpdatePhase = 1;
  static constexpr std::uint8_t kUpdatePhase = 2;
  static constexpr std::uint8_t kLateUpdatePhase = 4;
  std::uint8_t phasesUnused_ = 0;  // phases found to be the base's no-op
};

}  // namespace engine
