#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <typeinfo>
#include <utility>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/EntityId.h"
#include "engine/core/PhaseList.h"
#include "engine/core/Time.h"
#include "engine/base/Insets.h"
#include "engine/base/Vector3.h"

namespace engine {

class Entity;
class Component;
class RoutineScheduler;
// The subsystems every engine is given (see engine/assembly). Core holds
// them by pointer, for components to reach through their entity, and never
// calls into them: the frame reaches them only as frame hooks.
class PhysicsWorld;
class InputState;
class InputDevices;
class Persistence;
class Application;
class JobScheduler;
class AudioSystem;

// Builds an entity's components and values: an entity template.
using EntityTemplate = std::function<void(Entity&)>;
// Builds a scene's entities.
using SceneBuilder = std::function<void(class Engine&)>;

// A part of the engine that takes part in fixed phases of the frame: the
// input devices, the physics step, pointer picking, animation, the UI,
// persistence, rendering, delivering the online clients' callbacks. Each
// overrides the phases it works in. Within a phase hooks run in the order
// of their places (HookPlace). Hooks are added while the engine is being
// set up, never during a frame.
class FrameHook {
 public:
  virtual ~FrameHook() = default;
  // Phase 1: fill this frame's input record from the device.
  virtual void PollInput(Engine&) {}
  // Phase 1, after every PollInput: deliver outside events on the main
  // thread; a screen that takes the pointer marks it consumed here.
  virtual void AfterInput(Engine&) {}
  // Phase 1, last: the pointer no screen took reaches the world.
  virtual void PickPointer(Engine&) {}
  // Phase 3, once per fixed step after every FixedUpdate: the physics step
  // of `step` seconds and the contacts it began.
  virtual void FixedStep(Engine&, float /*step*/) {}
  // Phase 6: advance animators and fire their events.
  virtual void Animate(Engine&) {}
  // Phase 8, during a scene load: the old scene's entities are gone and the
  // new scene is not built yet. A subsystem lets go of what the old scene
  // left in it, so that a scene plays out the same however long the one
  // before it ran.
  virtual void BetweenScenes(Engine&) {}
  // Phase 8, after destruction and a scene load: keep what changed.
  virtual void EndOfFrame(Engine&) {}
  // Phase 9: draw the frame.
  virtual void Render(Engine&) {}
  // Outside the frame: the application lost focus, was paused or quits, and
  // may not come back; whatever must survive the process is kept now.
  virtual void BeforeLeaving(Engine&) {}
};

// Where a frame hook stands among the others: the one list of the frame's
// participants. Within every phase hooks run in the order of these places,
// and hooks of one place in the order they were added, so which screen
// takes the pointer first never depends on which was made first.
enum class HookPlace {
  Input,         // phase 1: the device's input, read before anything looks at it
  ModalOverlay,  // a screen over everything (a rewarded video): takes the pointer first
  Overlay,       // screens over the game's UI (the game services' own screens)
  Ui,            // the game's UI: the pointer no overlay took
  Callbacks,     // outside answers (the online clients'), once the screens had the input
  Picking,       // phase 1, last: the pointer no screen took reaches the world
  Physics,       // phase 3: the physics step after every FixedUpdate
  Animation,     // phase 6
  Persistence,   // phase 8: what changed is kept; and before the game may be left
  Render,        // phase 9
};

// The subsystems of one engine, as the assembly made them. Every pointer is
// set for an engine from AssembleEngine; a bare Engine (tests of the core
// itself) has none.
struct Subsystems {
  PhysicsWorld* physics = nullptr;
  InputState* input = nullptr;
  InputDevices* inputDevices = nullptr;
  Persistence* persistence = nullptr;
  Application* app = nullptr;
  JobScheduler* jobs = nullptr;
  AudioSystem* audio = nullptr;
};

struct EngineConfig {
  // Every frame lasts exactly this long (tests, headless runs); otherwise
  // the caller passes the measured time to RunFrame.
  std::optional<float> fixedFrameTime;
  float fixedDeltaTime = 0.016f;
  float maximumDeltaTime = 0.1f;
  int screenWidth = 540;
  int screenHeight = 960;
  // Off for an engine none of whose frames is ever drawn (nobody watches,
  // and no screenshot is kept): components that only prepare drawing
  // (Component's kDrawingOnly) then sit out the per-frame phases.
  bool framesDrawn = true;
  // Off runs every job inline, inside JobScheduler::Schedule, where the
  // platform would give it a worker thread. For an engine whose CPU time is
  // what counts (a verification, a headless run) and whose jobs are waited
  // for at their first poll anyway (JobScheduler::SetRepeatable), a worker
  // only adds a thread and two hand-offs a job.
  bool jobsOnWorker = true;
};

// One running game: entities, scenes and the frame loop, which knows only
// its phases; the subsystems join it as frame hooks. An engine with its
// subsystems comes from AssembleEngine (engine/assembly).
//
// Reaching the engine: a component holds its own, GetEngine(), and game
// code goes through it for everything (the clock, scene loads, the main
// camera, the subsystems). The one global is Current(): the engine most
// recently constructed and still alive (an engine made while another lives,
// in a test, stands in for it until it goes). Only code that has no engine
// to hold reads it: the static helpers of the engine's API (Time,
// SceneManager, Camera::Main, Destroy(id)) and the game's static settings.
class Engine {
 public:
  explicit Engine(EngineConfig config = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Current();
  static bool HasCurrent() { return current_ != nullptr; }
  // The current engine, or null when none is running.
  static Engine* CurrentOrNull() { return current_; }

  // ---- entities ----
  Entity& CreateEntity(std::string name = "Entity");
  // Makes an entity with the template at a world position; Awake runs for its
  // components once the template has returned.
  Entity& Instantiate(const EntityTemplate& entityTemplate, Vector3 position, std::string name = "");
  // Marks the entity and its children for destruction at the end of the frame.
  void Destroy(EntityId id);
  // An index into the slots and a comparison of generations: no search.
  Entity* Find(EntityId id) const {
    // `none` has the largest index, so the bound check covers it too.
    if (id.index >= slots_.size()) return nullptr;
    const Slot& slot = slots_[id.index];
    return slot.generation == id.generation ? slot.entity.get() : nullptr;
  }
  // Alive means made and not destroyed (a destroyed entity reads as gone at once).
  bool IsAlive(EntityId id) const;
  // Keeps a root entity (with its children) across scene loads.
  void DontDestroyOnLoad(EntityId id);
  Entity* FindByName(std::string_view name) const;

  // The first live component of type T on an active entity, in creation
  // order. The answer is kept until LookupVersion changes.
  template <typename T>
  T* FindObjectOfType() const;
  template <typename T>
  std::vector<T*> FindObjectsOfType() const;
  // The same into `out` (emptied first), whose room is kept: for a caller
  // that asks every frame and must not allocate.
  template <typename T>
  void FindObjectsOfType(std::vector<T*>& out) const;
  // The first that `accept` accepts, in the same order; `accept` may not
  // add components.
  template <typename T, typename P>
  T* FindObjectOfType(P&& accept) const;
  // Changes whenever the answers above may change: a component was added,
  // enabled or disabled, an entity destroyed, (de)activated, re-parented or
  // tagged. While it stands, a caller may keep what it found, also what its
  // own `accept` found by those (pointers included: nothing is freed without
  // a change first). Two engines' versions never meet.
  std::uint64_t LookupVersion() const { return lookupVersion_; }

  // ---- scenes ----
  void RegisterScene(int buildIndex, SceneBuilder builder);
  // Builds the scene at once; for start-up only (a running game uses LoadScene).
  void BootScene(int buildIndex);
  // Requests a scene load; it happens at the end of the frame. Later requests
  // in the same frame replace earlier ones.
  void LoadScene(int buildIndex);
  int ActiveSceneIndex() const { return activeScene_; }
  std::optional<int> RequestedScene() const { return requestedScene_; }

  // ---- frames ----
  // One frame, with the fixed frame time of the config or else `realDelta`.
  void RunFrame(float realDelta = 0.0f);
  void RunFrames(int count);
  FrameClock& Clock() { return clock_; }
  // Whether any frame of this engine may be drawn (EngineConfig::framesDrawn).
  bool FramesDrawn() const { return config_.framesDrawn; }
  const FrameClock& Clock() const { return clock_; }

  // ---- subsystems ----
  RoutineScheduler& Routines() { return *routines_; }
  PhysicsWorld& Physics() const { return Require(subsystems_.physics); }
  // What the player did this frame.
  InputState& Input() const { return Require(subsystems_.input); }
  // Where the input comes from: the backend it is polled from.
  InputDevices& Devices() const { return Require(subsystems_.inputDevices); }
  // The stores written at the end of a frame and before leaving.
  Persistence& Stores() const { return Require(subsystems_.persistence); }
  Application& App() const { return Require(subsystems_.app); }
  JobScheduler& Jobs() const { return Require(subsystems_.jobs); }
  // Sound output; silent until the application opens the sound card.
  AudioSystem& Audio() const { return Require(subsystems_.audio); }
  // For the assembly: the subsystems components reach through Physics(),
  // Input() and the rest. Set once, before the first frame.
  void SetSubsystems(const Subsystems& subsystems) { subsystems_ = subsystems; }
  // Owns `part` for as long as the engine lives: parts go in the reverse
  // order they were given, after the last entity has gone (whose OnDestroy
  // may still use them).
  template <typename T>
  T& Own(std::unique_ptr<T> part) {
    T& owned = *part;
    owned_.push_back(std::shared_ptr<void>(std::move(part)));
    return owned;
  }

  // Joins `hook` to the frame at `place` (see HookPlace). A hook of a final
  // class is called only in the phases its class overrides (found from the
  // class, as a component's are); any other hook in every phase.
  template <typename T>
    requires std::is_base_of_v<FrameHook, T>
  void AddHook(T* hook, HookPlace place) {
    AddHook(static_cast<FrameHook*>(hook), place, HookPhasesOf<T>());
  }
  void AddHook(FrameHook* hook, HookPlace place) { AddHook(hook, place, kEveryHookPhase); }
  void RemoveHook(FrameHook* hook);

  // Screen size in pixels (the camera's aspect and touch positions use it).
  int ScreenWidth() const { return screenWidth_; }
  int ScreenHeight() const { return screenHeight_; }
  void SetScreenSize(int width, int height);
  // The screen's safe area: how far in from each edge (pixels) a phone keeps
  // the screen for itself (a notch, rounded corners, system bars). Zero on a
  // desktop, where SDL 2 reports none; the platform that knows them (the
  // browser page, from its safe-area insets) sets them, and the game's HUD
  // keeps its controls inside. Negative values read as 0.
  const Insets& SafeArea() const { return safeArea_; }
  void SetSafeArea(Insets insets);

  // The application lost or regained focus, or was paused or resumed:
  // components hear it, and on a loss or a pause every hook's BeforeLeaving
  // runs.
  void NotifyFocus(bool hasFocus);
  void NotifyPause(bool paused);
  // The application quits: every hook's BeforeLeaving runs.
  void NotifyQuit();

  // ---- for the subsystems' hooks ----
  // Calls `call(component)` for every awake, active and enabled component
  // of the entity, if it is alive; a component that throws is logged under
  // `what`. The entity's component list may grow meanwhile; the newcomers
  // wait for the next delivery.
  template <typename F>
  void Deliver(EntityId id, const char* what, F&& call);
  // Bumped whenever an entity changes its layer, so that physics can
  // refresh its collision filters once before it next steps.
  std::uint64_t LayerChanges() const { return layerChanges_; }
  // The entities whose watched transform changed since the last call (see
  // Transform::Watch), in `into`, which is emptied first and keeps its room.
  void TakeWatchedChanges(std::vector<EntityId>& into) {
    into.clear();
    into.swap(watchedChanges_);
  }
  // Called by a watched Transform.
  void NoteWatchedChange(EntityId id) { watchedChanges_.push_back(id); }

  // ---- used by Entity and Component ----
  void OnComponentAdded(Component& component);
  void SetEntityActive(Entity& entity, bool active);
  void NotifyEnabledChanged(Component& component);
  // The entity has a new parent: it and its children may have become
  // active or inactive in the hierarchy (no OnEnable or OnDisable follows).
  void NotifyParentChanged(Entity& entity);
  void NotifyLayerChanged() { ++layerChanges_; }
  void NotifyTagChanged() { LookupsChanged(); }

 private:
  struct Slot {
    std::unique_ptr<Entity> entity;
    std::uint32_t generation = 0;
  };

  template <typename T>
  static T& Require(T* subsystem) {
    if (subsystem == nullptr) ThrowNoSubsystem();
    return *subsystem;
  }
  [[noreturn]] static void ThrowNoSubsystem();
  // The frame hooks' phases, as bits of a mask and places in hooksIn_.
  enum HookPhase : std::uint8_t {
    kPollInput, kAfterInput, kPickPointer, kFixedStep, kAnimate, kBetweenScenes, kEndOfFrame, kRender,
    kBeforeLeaving, kHookPhaseCount
  };
  static constexpr std::uint16_t kEveryHookPhase = (1u << kHookPhaseCount) - 1;
  // The phases T overrides; every phase unless T is final (a class derived
  // from it could override more).
  template <typename T>
  static constexpr std::uint16_t HookPhasesOf() {
    if constexpr (!std::is_final_v<T>) {
      return kEveryHookPhase;
    } else {
      using Plain = void (FrameHook::*)(Engine&);
      std::uint16_t phases = 0;
      auto mark = [&phases](bool overridden, HookPhase phase) {
        if (overridden) phases |= static_cast<std::uint16_t>(1u << phase);
      };
      mark(!std::is_same_v<decltype(&T::PollInput), Plain>, kPollInput);
      mark(!std::is_same_v<decltype(&T::AfterInput), Plain>, kAfterInput);
      mark(!std::is_same_v<decltype(&T::PickPointer), Plain>, kPickPointer);
      mark(!std::is_same_v<decltype(&T::FixedStep), void (FrameHook::*)(Engine&, float)>, kFixedStep);
      mark(!std::is_same_v<decltype(&T::Animate), Plain>, kAnimate);
      mark(!std::is_same_v<decltype(&T::BetweenScenes), Plain>, kBetweenScenes);
      mark(!std::is_same_v<decltype(&T::EndOfFrame), Plain>, kEndOfFrame);
      mark(!std::is_same_v<decltype(&T::Render), Plain>, kRender);
      mark(!std::is_same_v<decltype(&T::BeforeLeaving), Plain>, kBeforeLeaving);
      return phases;
    }
  }
  void AddHook(FrameHook* hook, HookPlace place, std::uint16_t phases);
  void ListHooks();
  // `Call` is a constant, so that each call is a plain virtual call rather
  // than one through a member pointer.
  template <auto Call, typename... A>
  void EachHook(HookPhase phase, A... arguments);
  void BeginFrame(float delta);
  // Most frames start no component and destroy no entity: these two return
  // inline then.
  void RunStarts() {
    if (!starting_.Empty()) StartWaiting();
  }
  void StartWaiting();
  void RunFixedSteps();
  // `Name` is the phase's, for the line that a component failing in it logs
  // (a constant, so that the walk keeps nothing for it per component).
  template <void (Component::*Phase)(), const char* Name>
  void CallUpdate(PhaseList& list);
  void ProcessDestruction() {
    if (!destroyQueue_.empty()) DestroyQueued();
  }
  void DestroyQueued();
  void ProcessSceneLoad();
  void BuildScene(int buildIndex);
  // Logs the exception being handled as `component`'s failure in `what`;
  // called only from a catch block.
  static void LogFailure(const Component& component, const char* what);

  void BeginBuild() { ++buildDepth_; }
  void EndBuild();
  void Wake(Component& component);
  void WakeHierarchy(Entity& entity);
  void DisableHierarchy(Entity& entity);
  // Recomputes the entity's and its children's activity in the hierarchy
  // and their components' places in the phase lists.
  void RefreshActivity(Entity& entity);
  // Puts the component into the phase lists it belongs to now, or takes it out.
  void Relist(Component& component);
  void MarkDestroyed(Entity& entity);
  void FreeEntity(EntityId id);
  // Calls `call()`; what it throws is logged as the component's failure.
  template <typename F>
  static void Guard(const Component& component, const char* what, F&& call) {
    try {
      call();
    } catch (...) {
      LogFailure(component, what);
    }
  }

  EngineConfig config_;
  FrameClock clock_;
  double fixedAccumulator_ = 0.0;
  int screenWidth_;
  int screenHeight_;
  Insets safeArea_;

  std::vector<Slot> slots_;
  std::vector<std::uint32_t> freeSlots_;
  // Every live component in creation order. Only appended to during a
  // frame; removals happen in the destruction phase.
  std::vector<Component*> components_;
  // What each phase visits: the components that have work in it, in
  // creation order. `starting_` holds those awake, enabled and active that
  // have not started; the update lists those whose class overrides the
  // phase. A component joins and leaves them as it wakes, is enabled or
  // disabled, (de)activated, re-parented and destroyed (see Relist), so a
  // steady frame walks a few components and not the whole scene.
  PhaseList starting_;
  PhaseList fixedUpdaters_;
  PhaseList updaters_;
  PhaseList lateUpdaters_;
  // Scene-wide lookups by type (FindObjectOfType) run every frame from many
  // components. The first lookup of a type finds its components once; from
  // then on a new component joins every type it belongs to as it is added,
  // and components leave in the destruction phase, so a lookup walks only
  // its own type and no dynamic_cast runs again. (Rebuilding on every
  // change cost a seventh of a headless frame: play makes and destroys
  // entities all the time.) Types are found by a slot number of their own,
  // not by hashing their names.
  struct TypeMatches {
    void* (*cast)(Component*) = nullptr;  // the component as the type, or null; none until first asked for
    std::vector<std::pair<Component*, void*>> matches;  // the component, and it as the type asked for
    // FindObjectOfType's answer (as the type), found at LookupVersion `firstFoundAt`.
    void* first = nullptr;
    std::uint64_t firstFoundAt = ~std::uint64_t{0};
  };
  template <typename T>
  TypeMatches& MatchesOf() const;
  // MatchesOf's first call for a type, out of line so that the calls after
  // it stay small enough to be inlined.
  TypeMatches& FirstMatchesOf(std::size_t slot, void* (*cast)(Component*)) const;
  static void FindFirst(TypeMatches& entry, std::uint64_t version);
  // `component` as the type of `slot` (whose cast is `cast`), or null. The
  // answer is a fixed offset for each class, found by the cast once.
  void* CastTo(Component& component, std::size_t slot, void* (*cast)(Component*)) const;
  static constexpr std::uintptr_t kOffsetUnknown = ~std::uintptr_t{0};
  static constexpr std::uintptr_t kNoMatch = kOffsetUnknown - 1;
  mutable std::vector<std::vector<std::uintptr_t>> offsetsByClass_;  // by class number, then type slot
  // By class number: the kept types (slots whose lists exist) a component
  // of the class belongs to, with its offset as each, found when the class
  // is first added after a type's list began (typesKept_ moved), so that a
  // new component joins its lists without a look at every other type.
  struct ClassLists {
    std::uint64_t typesKeptSeen = ~std::uint64_t{0};
    std::vector<std::pair<std::size_t, std::uintptr_t>> slots;
  };
  std::vector<ClassLists> listsByClass_;
  mutable std::uint64_t typesKept_ = 0;  // how many types' lists exist
  void JoinKeptLists(Component& component);
  void LookupsChanged() { ++lookupVersion_; }
  std::uint64_t lookupVersion_;
  template <typename T>
  static std::size_t TypeSlot() {
    static const std::size_t slot = nextTypeSlot_.fetch_add(1);
    return slot;
  }
  static inline std::atomic<std::size_t> nextTypeSlot_{0};
  std::uint64_t componentsCreated_ = 0;
  mutable std::vector<TypeMatches> typeMatches_;  // by TypeSlot
  std::vector<Component*> leaving_;  // components of the entities freed in this destruction round
  std::vector<Component*> pendingAwake_;
  std::vector<Component*> spareAwake_;  // EndBuild's list between builds, empty, its room kept
  int buildDepth_ = 0;
  std::vector<EntityId> destroyQueue_;
  std::vector<EntityId> destroyBatch_;  // the destruction round under way (ProcessDestruction)

  std::map<int, SceneBuilder> scenes_;
  int activeScene_ = -1;
  std::optional<int> requestedScene_;

  std::unique_ptr<RoutineScheduler> routines_;
  Subsystems subsystems_;
  std::vector<std::shared_ptr<void>> owned_;  // shared_ptr<void>: each part's own deleter, types unknown here
  std::uint64_t layerChanges_ = 0;
  // Counts changes of transforms that have children (and entities freed),
  // which the world values that children keep are checked against.
  friend class Transform;
  friend class Entity;  // its own lists by type use the class offsets (CastTo)
  std::uint64_t parentsMoved_ = 0;
  std::vector<EntityId> watchedChanges_;
  std::vector<FrameHook*> hooks_;       // in the order of their places
  std::vector<HookPlace> hookPlaces_;  // hooks_[i]'s place
  std::vector<std::uint16_t> hookPhases_;  // hooks_[i]'s phases, as bits
  // By phase: the hooks that work in it, in the order of hooks_.
  std::array<std::vector<FrameHook*>, kHookPhaseCount> hooksIn_;
  Engine* previous_ = nullptr;
  static inline Engine* current_ = nullptr;
};

// Shorthand for Engine::Current().Destroy and friends, as components use them.
void Destroy(EntityId id);
inline void Destroy(const Entity& entity);

}  // namespace engine

#include "engine/core/Entity.h"

namespace engine {
inline void Destroy(const Entity& entity) { entity.GetEngine().Destroy(entity.Id()); }

inline bool Engine::IsAlive(EntityId id) const {
  const Entity* e = Find(id);
  return e != nullptr && !e->destroyed_;
}

// Every Ref asks this on every read.
inline bool IsEntityAlive(EntityId id) {
  const Engine* engine = Engine::CurrentOrNull();
  return engine != nullptr && engine->IsAlive(id);
}

template <typename T>
[[gnu::always_inline]] inline Engine::TypeMatches& Engine::MatchesOf() const {
  const std::size_t slot = TypeSlot<T>();
  if (slot < typeMatches_.size()) [[likely]]
    if (TypeMatches& entry = typeMatches_[slot]; entry.cast != nullptr) [[likely]]
      return entry;
  return FirstMatchesOf(slot, &Entity::CastTo<T>);
}

template <typename F>
void Engine::Deliver(EntityId id, const char* what, F&& call) {
  Entity* e = Find(id);
  if (e == nullptr || e->destroyed_) return;
  const std::size_t count = e->components_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Component& c = *e->components_[i];
    if (c.awoken_ && c.IsActiveAndEnabled()) Guard(c, what, [&] { call(c); });
  }
}

// Asked many times a frame from game code: inlined, the kept answer is a
// few loads and compares.
template <typename T>
[[gnu::always_inline]] inline T* Engine::FindObjectOfType() const {
  TypeMatches& entry = MatchesOf<T>();
  if (entry.firstFoundAt != lookupVersion_) [[unlikely]]
    FindFirst(entry, lookupVersion_);
  return static_cast<T*>(entry.first);
}

template <typename T, typename P>
T* Engine::FindObjectOfType(P&& accept) const {
  for (const auto& [c, t] : MatchesOf<T>().matches) {
    const Entity& e = c->GetEntity();
    if (!e.IsDestroyed() && e.ActiveInHierarchy() && accept(static_cast<T*>(t))) return static_cast<T*>(t);
  }
  return nullptr;
}

template <typename T>
void Engine::FindObjectsOfType(std::vector<T*>& out) const {
  out.clear();
  for (const auto& [c, t] : MatchesOf<T>().matches) {
    const Entity& e = c->GetEntity();
    if (!e.IsDestroyed() && e.ActiveInHierarchy()) out.push_back(static_cast<T*>(t));
  }
}

template <typename T>
std::vector<T*> Engine::FindObjectsOfType() const {
  std::vector<T*> out;
  FindObjectsOfType(out);
  return out;
}
}  // namespace engine
