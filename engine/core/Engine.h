#pragma once

#include <cstdint>
#include <functional>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/EntityId.h"
#include "engine/core/Time.h"
#include "engine/base/Vector3.h"

namespace engine {

class Entity;
class Component;
class RoutineScheduler;
class PhysicsWorld;
class InputState;
class InputBackend;
class Application;
class JobScheduler;
class AudioSystem;

// Builds an entity's components and values: an entity template.
using EntityTemplate = std::function<void(Entity&)>;
// Builds a scene's entities.
using SceneBuilder = std::function<void(class Engine&)>;

// A module of the engine that takes part in a fixed phase of the frame
// (animation, rendering, delivering client callbacks). Hooks are added while
// the engine is being set up, never during a frame.
class FrameHook {
 public:
  virtual ~FrameHook() = default;
  // After input is polled, before Start: deliver outside events on the main thread.
  virtual void AfterInput(Engine&) {}
  // Phase 6: advance animators and fire their events.
  virtual void Animate(Engine&) {}
  // Phase 9: draw the frame.
  virtual void Render(Engine&) {}
};

struct EngineConfig {
  // Every frame lasts exactly this long (tests, headless runs); otherwise
  // the caller passes the measured time to RunFrame.
  std::optional<float> fixedFrameTime;
  float fixedDeltaTime = 0.016f;
  float maximumDeltaTime = 0.1f;
  int screenWidth = 540;
  int screenHeight = 960;
};

// One running game: entities, scenes, the frame loop and the subsystems the
// frame loop drives. There is one current engine per process (the one most
// recently constructed and still alive); components reach it through their
// entity, static helpers (Time, Input, SceneManager) through Current().
class Engine {
 public:
  explicit Engine(EngineConfig config = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Current();
  static bool HasCurrent();

  // ---- entities ----
  Entity& CreateEntity(std::string name = "Entity");
  // Makes an entity with the template at a world position; Awake runs for its
  // components once the template has returned.
  Entity& Instantiate(const EntityTemplate& entityTemplate, Vector3 position, std::string name = "");
  // Marks the entity and its children for destruction at the end of the frame.
  void Destroy(EntityId id);
  Entity* Find(EntityId id) const;
  // Alive means made and not destroyed (a destroyed entity reads as gone at once).
  bool IsAlive(EntityId id) const;
  // Keeps a root entity (with its children) across scene loads.
  void DontDestroyOnLoad(EntityId id);
  Entity* FindByName(std::string_view name) const;

  // The first live component of type T on an active entity, in creation order.
  template <typename T>
  T* FindObjectOfType() const;
  template <typename T>
  std::vector<T*> FindObjectsOfType() const;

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
  const FrameClock& Clock() const { return clock_; }

  // ---- subsystems ----
  RoutineScheduler& Routines() { return *routines_; }
  PhysicsWorld& Physics() { return *physics_; }
  InputState& Input() { return *input_; }
  void SetInputBackend(std::unique_ptr<InputBackend> backend);
  InputBackend* GetInputBackend() const { return inputBackend_.get(); }
  Application& App() { return *app_; }
  JobScheduler& Jobs();
  // Sound output; silent until the application opens the sound card.
  AudioSystem& Audio();
  // Runs at the end of every frame, and on quit, focus loss and pause: the
  // preference store persists itself there when it changed, so nothing set
  // is lost to a crash a frame later.
  void AddPersistHook(std::function<void()> hook) { persistHooks_.push_back(std::move(hook)); }
  void AddHook(FrameHook* hook) { hooks_.push_back(hook); }
  // Adds a hook ahead of those already added: an overlay drawn over the UI
  // takes the pointer in AfterInput before the UI's hook can see it.
  void AddHookFirst(FrameHook* hook) { hooks_.insert(hooks_.begin(), hook); }
  void RemoveHook(FrameHook* hook);

  // Screen size in pixels (the camera's aspect and touch positions use it).
  int ScreenWidth() const { return screenWidth_; }
  int ScreenHeight() const { return screenHeight_; }
  void SetScreenSize(int width, int height);

  // The application lost or regained focus, or was paused or resumed.
  void NotifyFocus(bool hasFocus);
  void NotifyPause(bool paused);
  // Persists what must survive the process (called on quit as well).
  void FlushPersistentState();

  // ---- used by Entity and Component ----
  void OnComponentAdded(Component& component);
  void SetEntityActive(Entity& entity, bool active);
  void NotifyEnabledChanged(Component& component);

 private:
  struct Slot {
    std::unique_ptr<Entity> entity;
    std::uint32_t generation = 0;
  };

  void BeginFrame(float delta);
  void PollInput();
  void RunStarts();
  void RunFixedSteps();
  void CallUpdate(void (Component::*phase)(), std::uint8_t phaseBit);
  void ProcessDestruction();
  void ProcessSceneLoad();
  void PickWorldPointer();
  void DispatchContacts();
  void BuildScene(int buildIndex);

  void BeginBuild() { ++buildDepth_; }
  void EndBuild();
  void Wake(Component& component);
  void WakeHierarchy(Entity& entity);
  void DisableHierarchy(Entity& entity);
  void MarkDestroyed(Entity& entity);
  void FreeEntity(EntityId id);
  template <typename F>
  void Guard(Component& component, const char* what, F&& call);

  EngineConfig config_;
  FrameClock clock_;
  double fixedAccumulator_ = 0.0;
  int screenWidth_;
  int screenHeight_;

  std::vector<Slot> slots_;
  std::vector<std::uint32_t> freeSlots_;
  // Every live component in creation order. Only appended to during a
  // frame; removals happen in the destruction phase, so phases walk it by
  // index up to the length it had when they began.
  std::vector<Component*> components_;
  // Scene-wide lookups by type (FindObjectOfType) run every frame from many
  // components; the components of each type asked for are remembered until
  // a component is added or removed, so a lookup walks only its own type.
  struct TypeMatches {
    std::uint64_t version = ~std::uint64_t{0};
    std::vector<std::pair<Component*, void*>> matches;  // the component, and it as the type asked for
  };
  template <typename T>
  const TypeMatches& MatchesOf() const;
  std::uint64_t componentsVersion_ = 0;
  std::uint64_t componentsCreated_ = 0;  // bumped on every change of components_
  mutable std::unordered_map<std::type_index, TypeMatches> typeMatches_;
  std::vector<Component*> pendingAwake_;
  int buildDepth_ = 0;
  std::vector<EntityId> destroyQueue_;

  std::map<int, SceneBuilder> scenes_;
  int activeScene_ = -1;
  std::optional<int> requestedScene_;

  std::unique_ptr<RoutineScheduler> routines_;
  std::unique_ptr<PhysicsWorld> physics_;
  std::unique_ptr<InputState> input_;
  std::unique_ptr<InputBackend> inputBackend_;
  std::unique_ptr<Application> app_;
  std::shared_ptr<JobScheduler> jobs_;  // shared_ptr: made on first use, in its own file
  std::shared_ptr<AudioSystem> audio_;  // the same
  std::vector<std::function<void()>> persistHooks_;
  EntityId pressedEntity_{};
  std::vector<FrameHook*> hooks_;
  Engine* previous_ = nullptr;
};

// Shorthand for Engine::Current().Destroy and friends, as components use them.
void Destroy(EntityId id);
inline void Destroy(const Entity& entity);

}  // namespace engine

#include "engine/core/Entity.h"

namespace engine {
inline void Destroy(const Entity& entity) { entity.GetEngine().Destroy(entity.Id()); }

template <typename T>
const Engine::TypeMatches& Engine::MatchesOf() const {
  TypeMatches& entry = typeMatches_[std::type_index(typeid(T))];
  if (entry.version != componentsVersion_) {
    entry.matches.clear();
    for (Component* c : components_) {
      if (auto* t = dynamic_cast<T*>(c)) entry.matches.push_back({c, t});
    }
    entry.version = componentsVersion_;
  }
  return entry;
}

template <typename T>
T* Engine::FindObjectOfType() const {
  for (const auto& [c, t] : MatchesOf<T>().matches) {
    const Entity& e = c->GetEntity();
    if (!e.IsDestroyed() && e.ActiveInHierarchy()) return static_cast<T*>(t);
  }
  return nullptr;
}

template <typename T>
std::vector<T*> Engine::FindObjectsOfType() const {
  std::vector<T*> out;
  for (const auto& [c, t] : MatchesOf<T>().matches) {
    const Entity& e = c->GetEntity();
    if (!e.IsDestroyed() && e.ActiveInHierarchy()) out.push_back(static_cast<T*>(t));
  }
  return out;
}
}  // namespace engine
