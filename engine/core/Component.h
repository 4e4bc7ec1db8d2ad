#pragma once

#include <atomic>
#include <cstdint>

#include <functional>
#include <string>
#include <type_traits>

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
  // The per-frame phases. Most components override one or none; the frame
  // loop visits a component only in the phases its class overrides (found
  // from the class when it is added, see UnusedPhasesOf), so the base
  // versions are plain no-ops an override may call or not.
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnCollisionEnter2D(const Collision2D&) {}
  virtual void OnTriggerEnter2D(Collider2D&) {}
  virtual void OnMouseUpAsButton() {}
  virtual void OnApplicationFocus(bool /*hasFocus*/) {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnDestroy() {}

  Entity& GetEntity() const { return *entity_; }
  // These three are asked many times a frame; they are defined inline in
  // Entity.h, which every caller includes to use the answers.
  inline EntityId Id() const;
  inline Engine& GetEngine() const;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled, on an entity that is active in the hierarchy and not destroyed.
  inline bool IsActiveAndEnabled() const;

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
  // In the engine's phase lists: awake, enabled, active and not destroyed.
  bool listed_ = false;
  std::uint64_t creationIndex_ = 0;
  static constexpr std::uint8_t kFixedUpdatePhase = 1;
  static constexpr std::uint8_t kUpdatePhase = 2;
  static constexpr std::uint8_t kLateUpdatePhase = 4;
  // The per-frame phases T leaves to this base: &T::Update names
  // Component::Update exactly when neither T nor a class between them
  // overrides it.
  template <typename T>
  static constexpr std::uint8_t UnusedPhasesOf() {
    using Phase = void (Component::*)();
    std::uint8_t unused = 0;
    if constexpr (std::is_same_v<decltype(&T::FixedUpdate), Phase>) unused |= kFixedUpdatePhase;
    if constexpr (std::is_same_v<decltype(&T::Update), Phase>) unused |= kUpdatePhase;
    if constexpr (std::is_same_v<decltype(&T::LateUpdate), Phase>) unused |= kLateUpdatePhase;
    return unused;
  }
  std::uint8_t phasesUnused_ = 0;  // phases the class leaves to the base
  static constexpr std::uint8_t kEveryPhase = kFixedUpdatePhase | kUpdatePhase | kLateUpdatePhase;
  // Whether T's per-frame phases only keep what is drawn up to date (see
  // kDrawingOnly below), so that an engine whose frames are never drawn
  // leaves them out.
  template <typename T>
  static constexpr bool DrawingOnly() {
    if constexpr (requires { T::kDrawingOnly; }) {
      return T::kDrawingOnly;
    } else {
      return false;
    }
  }
  bool drawingOnly_ = false;
  // A number for the component's own class (the T of AddComponent), shared
  // by every engine, so that an engine finds which of the types it keeps
  // lists of a component belongs to once per class rather than by a
  // dynamic_cast for each type and each new component.
  static constexpr std::uint32_t kNoClass = ~std::uint32_t{0};
  template <typename T>
  static std::uint32_t ClassNumber() {
    static const std::uint32_t number = nextClassNumber_.fetch_add(1);
    return number;
  }
  static inline std::atomic<std::uint32_t> nextClassNumber_{0};
  std::uint32_t classNumber_ = kNoClass;
};

// A component class whose FixedUpdate, Update and LateUpdate change nothing
// but what is drawn (a colour, a sprite's size, a trail's points), and that
// nothing else reads for play, says so:
//
//   static constexpr bool kDrawingOnly = true;
//
// In an engine whose frames are never drawn (EngineConfig::framesDrawn off:
// a verification, a headless run without a screenshot) such a component
// takes part in no per-frame phase; everything else of it (Awake, Start,
// contacts, OnDestroy) runs as always. A run plays out the same either way,
// which the seeded run lines hold both ways.

}  // namespace engine
