#include "engine/core/Engine.h"

#include <algorithm>
#include <exception>

#include "engine/base/Log.h"
#include "engine/base/TypeName.h"
#include "engine/core/RoutineScheduler.h"

namespace engine {
namespace {
std::uint64_t NextLookupRange() {
  static std::atomic<std::uint64_t> engines{0};
  return (engines.fetch_add(1) + 1) << 40;
}

// OnDestroy may destroy further entities; this many rounds means a loop.
constexpr int kMaxDestructionRounds = 64;

constexpr char kFixedUpdate[] = "FixedUpdate";
constexpr char kUpdate[] = "Update";
constexpr char kLateUpdate[] = "LateUpdate";

}  // namespace

Engine::Engine(EngineConfig config)
    : config_(config),
      screenWidth_(config.screenWidth),
      screenHeight_(config.screenHeight),
      // Each engine counts its lookups' changes in a range of its own.
      lookupVersion_(NextLookupRange()),
      routines_(std::make_unique<RoutineScheduler>(*this)) {
  clock_.fixedDeltaTime = config.fixedDeltaTime;
  clock_.maximumDeltaTime = config.maximumDeltaTime;
  previous_ = current_;
  current_ = this;
}

Engine::~Engine() {
  // Every entity still alive gets its OnDestroy, as at a scene unload.
  for (Slot& slot : slots_)
    if (slot.entity && !slot.entity->destroyed_) MarkDestroyed(*slot.entity);
  ProcessDestruction();
  routines_->Clear();
  components_.clear();
  typeMatches_.clear();
  slots_.clear();
  subsystems_ = {};
  while (!owned_.empty()) owned_.pop_back();
  current_ = previous_;
}

void Engine::ThrowNoSubsystem() {
  throw std::logic_error("This engine has no such subsystem: make it with AssembleEngine.");
}

Engine& Engine::Current() {
  if (current_ == nullptr) throw std::logic_error("No engine is running.");
  return *current_;
}


// ---------------------------------------------------------------- entities

Entity& Engine::CreateEntity(std::string name) {
  std::uint32_t index;
  if (!freeSlots_.empty()) {
    index = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    index = static_cast<std::uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  Slot& slot = slots_[index];
  slot.entity = std::make_unique<Entity>(*this, EntityId{index, slot.generation}, std::move(name));
  return *slot.entity;
}

Entity& Engine::Instantiate(const EntityTemplate& entityTemplate, Vector3 position, std::string name) {
  BeginBuild();
  Entity& e = CreateEntity(name.empty() ? "Entity" : std::move(name));
  const EntityId id = e.Id();
  e.GetTransform().SetPosition(position);
  if (entityTemplate) entityTemplate(e);
  // The template may have moved it relative to its own origin; the caller's
  // position is where it goes.
  e.GetTransform().SetPosition(position);
  EndBuild();
  return *Find(id);
}

Entity* Engine::FindByName(std::string_view name) const {
  for (const Slot& slot : slots_)
    if (slot.entity && !slot.entity->destroyed_ && slot.entity->Name() == name) return slot.entity.get();
  return nullptr;
}

void Engine::Destroy(EntityId id) {
  Entity* e = Find(id);
  if (e == nullptr || e->destroyed_) return;
  MarkDestroyed(*e);
}

void Destroy(EntityId id) { Engine::Current().Destroy(id); }

void Engine::MarkDestroyed(Entity& entity) {
  entity.destroyed_ = true;
  LookupsChanged();
  for (const auto& c : entity.components_) Relist(*c);
  destroyQueue_.push_back(entity.Id());
  for (EntityId child : entity.GetTransform().Children())
    if (Entity* c = Find(child); c != nullptr && !c->destroyed_) MarkDestroyed(*c);
}

void Engine::DontDestroyOnLoad(EntityId id) {
  Entity* e = Find(id);
  if (e == nullptr) return;
  // Only a root survives on its own; a child goes with its root.
  Entity* root = e;
  while (Entity* parent = Find(root->GetTransform().Parent())) root = parent;
  root->persistent_ = true;
}

void Engine::LogFailure(const Component& component, const char* what) {
  try {
    throw;
  } catch (const std::exception& ex) {
    Log::Error(fmt::format("{}.{} failed: {}", SimpleTypeName(typeid(component)), what, ex.what()));
  } catch (...) {
    Log::Error(fmt::format("{}.{} failed.", SimpleTypeName(typeid(component)), what));
  }
}

void Engine::OnComponentAdded(Component& component) {
  component.creationIndex_ = ++componentsCreated_;
  if (component.drawingOnly_ && !config_.framesDrawn) component.phasesUnused_ = Component::kEveryPhase;
  components_.push_back(&component);
  LookupsChanged();
  JoinKeptLists(component);
  if (buildDepth_ > 0) {
    pendingAwake_.push_back(&component);
  } else if (component.GetEntity().ActiveInHierarchy()) {
    Wake(component);
  }
}

void Engine::JoinKeptLists(Component& component) {
  const std::uint32_t number = component.classNumber_;
  if (number == Component::kNoClass) {
    for (std::size_t slot = 0; slot < typeMatches_.size(); ++slot)
      if (TypeMatches& entry = typeMatches_[slot]; entry.cast != nullptr)
        if (void* t = CastTo(component, slot, entry.cast)) entry.matches.emplace_back(&component, t);
    return;
  }
  if (number >= listsByClass_.size()) listsByClass_.resize(number + 1);
  ClassLists& lists = listsByClass_[number];
  if (lists.typesKeptSeen != typesKept_) {
    lists.slots.clear();
    for (std::size_t slot = 0; slot < typeMatches_.size(); ++slot)
      if (TypeMatches& entry = typeMatches_[slot]; entry.cast != nullptr)
        if (void* t = CastTo(component, slot, entry.cast))
          lists.slots.emplace_back(slot, reinterpret_cast<std::uintptr_t>(t) - reinterpret_cast<std::uintptr_t>(&component));
    lists.typesKeptSeen = typesKept_;
  }
  const auto address = reinterpret_cast<std::uintptr_t>(&component);
  for (const auto& [slot, offset] : lists.slots)
    typeMatches_[slot].matches.emplace_back(&component, reinterpret_cast<void*>(address + offset));
}

Engine::TypeMatches& Engine::FirstMatchesOf(std::size_t slot, void* (*cast)(Component*)) const {
  if (slot >= typeMatches_.size()) typeMatches_.resize(slot + 1);
  TypeMatches& entry = typeMatches_[slot];
  entry.cast = cast;
  ++typesKept_;
  for (Component* c : components_)
    if (void* t = CastTo(*c, slot, cast)) entry.matches.emplace_back(c, t);
  return entry;
}

void* Engine::CastTo(Component& component, std::size_t slot, void* (*cast)(Component*)) const {
  const std::uint32_t number = component.classNumber_;
  if (number == Component::kNoClass) return cast(&component);
  if (number >= offsetsByClass_.size()) offsetsByClass_.resize(number + 1);
  std::vector<std::uintptr_t>& offsets = offsetsByClass_[number];
  if (slot >= offsets.size()) offsets.resize(slot + 1, kOffsetUnknown);
  const auto address = reinterpret_cast<std::uintptr_t>(&component);
  std::uintptr_t& offset = offsets[slot];
  if (offset == kOffsetUnknown) {
    // Within one class a base sits at the same place in every object.
    void* t = cast(&component);
    offset = t == nullptr ? kNoMatch : reinterpret_cast<std::uintptr_t>(t) - address;
    return t;
  }
  return offset == kNoMatch ? nullptr : reinterpret_cast<void*>(address + offset);
}

void Engine::FindFirst(TypeMatches& entry, std::uint64_t version) {
  entry.first = nullptr;
  entry.firstFoundAt = version;
  for (const auto& [c, t] : entry.matches) {
    const Entity& e = c->GetEntity();
    if (!e.IsDestroyed() && e.ActiveInHierarchy()) {
      entry.first = t;
      return;
    }
  }
}

void Engine::EndBuild() {
  if (--buildDepth_ > 0) return;
  // Awake may build more entities; those wake in their own build's end.
  // The list trades places with a spare, so that a build allocates nothing
  // once both have grown (a build inside an Awake takes an empty one).
  std::vector<Component*> pending = std::move(spareAwake_);
  pending.clear();
  pending.swap(pendingAwake_);
  for (Component* c : pending)
    if (!c->GetEntity().destroyed_ && c->GetEntity().ActiveInHierarchy()) Wake(*c);
  pending.clear();
  if (pending.capacity() > spareAwake_.capacity()) spareAwake_ = std::move(pending);
}

void Engine::Wake(Component& c) {
  if (c.awoken_) return;
  c.awoken_ = true;
  Relist(c);
  Guard(c, "Awake", [&] { c.Awake(); });
  if (c.enabled_ && !c.enableNotified_ && !c.GetEntity().destroyed_ && c.GetEntity().ActiveInHierarchy()) {
    c.enableNotified_ = true;
    Guard(c, "OnEnable", [&] { c.OnEnable(); });
  }
}

void Engine::WakeHierarchy(Entity& entity) {
  const std::size_t count = entity.components_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Component& c = *entity.components_[i];
    if (!c.awoken_) {
      if (buildDepth_ == 0) Wake(c);  // inside a build, EndBuild wakes it
    } else if (c.enabled_ && !c.enableNotified_) {
      c.enableNotified_ = true;
      Guard(c, "OnEnable", [&] { c.OnEnable(); });
    }
  }
  for (EntityId child : std::vector<EntityId>(entity.GetTransform().Children()))
    if (Entity* e = Find(child); e != nullptr && e->activeSelf_) WakeHierarchy(*e);
}

void Engine::DisableHierarchy(Entity& entity) {
  const std::size_t count = entity.components_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Component& c = *entity.components_[i];
    if (c.enableNotified_) {
      c.enableNotified_ = false;
      Guard(c, "OnDisable", [&] { c.OnDisable(); });
    }
  }
  for (EntityId child : std::vector<EntityId>(entity.GetTransform().Children()))
    if (Entity* e = Find(child); e != nullptr && e->activeSelf_) DisableHierarchy(*e);
}

void Engine::SetEntityActive(Entity& entity, bool active) {
  if (entity.activeSelf_ == active) return;
  const bool was = entity.ActiveInHierarchy();
  entity.activeSelf_ = active;
  RefreshActivity(entity);
  const bool now = entity.ActiveInHierarchy();
  if (!was && now) WakeHierarchy(entity);
  if (was && !now) DisableHierarchy(entity);
}

void Engine::NotifyEnabledChanged(Component& c) {
  LookupsChanged();
  Relist(c);
  if (!c.awoken_ || c.GetEntity().destroyed_ || !c.GetEntity().ActiveInHierarchy()) return;
  if (c.enabled_ && !c.enableNotified_) {
    c.enableNotified_ = true;
    Guard(c, "OnEnable", [&] { c.OnEnable(); });
  } else if (!c.enabled_ && c.enableNotified_) {
    c.enableNotified_ = false;
    Guard(c, "OnDisable", [&] { c.OnDisable(); });
  }
}

void Engine::NotifyParentChanged(Entity& entity) { RefreshActivity(entity); }

void Engine::RefreshActivity(Entity& entity) {
  const Entity* parent = Find(entity.transform_.parent_);
  entity.activeInHierarchy_ = entity.activeSelf_ && (parent == nullptr || parent->activeInHierarchy_);
  LookupsChanged();
  for (const auto& c : entity.components_) Relist(*c);
  for (EntityId child : entity.transform_.children_)
    if (Entity* e = Find(child)) RefreshActivity(*e);
}

void Engine::Relist(Component& c) {
  const Entity& e = *c.entity_;
  const bool listed = c.awoken_ && c.enabled_ && !e.destroyed_ && e.activeInHierarchy_;
  if (listed == c.listed_) return;
  c.listed_ = listed;
  auto apply = [&](PhaseList& list) { listed ? list.Add(&c, c.creationIndex_) : list.Remove(&c, c.creationIndex_); };
  if (!c.started_) apply(starting_);
  if ((c.phasesUnused_ & Component::kFixedUpdatePhase) == 0) apply(fixedUpdaters_);
  if ((c.phasesUnused_ & Component::kUpdatePhase) == 0) apply(updaters_);
  if ((c.phasesUnused_ & Component::kLateUpdatePhase) == 0) apply(lateUpdaters_);
}

void Engine::DestroyQueued() {
  for (int round = 0; !destroyQueue_.empty(); ++round) {
    if (round == kMaxDestructionRounds) {
      Log::Error("Entities kept destroying each other at the end of a frame; the rest goes next frame.");
      return;
    }
    // The round's batch trades places with the queue, which keeps its room
    // for what OnDestroy destroys meanwhile: a round allocates nothing.
    std::vector<EntityId>& batch = destroyBatch_;
    batch.clear();
    batch.swap(destroyQueue_);
    for (EntityId id : batch) {
      Entity* e = Find(id);
      if (e == nullptr) continue;
      const std::size_t count = e->components_.size();
      for (std::size_t i = 0; i < count; ++i) {
        Component& c = *e->components_[i];
        if (c.enableNotified_) {
          c.enableNotified_ = false;
          Guard(c, "OnDisable", [&] { c.OnDisable(); });
        }
        if (c.awoken_) Guard(c, "OnDestroy", [&] { c.OnDestroy(); });
      }
    }
    // Components leave the list before their memory goes (those destroyed by
    // an OnDestroy above with them: they are freed in the next round).
    std::erase_if(components_, [](Component* c) { return c->GetEntity().destroyed_; });
    for (EntityId id : batch) FreeEntity(id);
    // Their memory is gone: they are told apart by address alone.
    std::sort(leaving_.begin(), leaving_.end());
    for (TypeMatches& entry : typeMatches_)
      std::erase_if(entry.matches, [this](const auto& match) {
        return std::binary_search(leaving_.begin(), leaving_.end(), match.first);
      });
    leaving_.clear();
    std::erase_if(pendingAwake_, [](Component* c) { return c->GetEntity().destroyed_; });
  }
}

void Engine::FreeEntity(EntityId id) {
  Entity* e = Find(id);
  if (e == nullptr) return;
  routines_->StopAllOf(id);
  if (Entity* parent = Find(e->GetTransform().Parent())) std::erase(parent->transform_.children_, id);
  // A child that outlives it (re-parented under it after its destruction)
  // has no parent from now on.
  for (EntityId child : e->transform_.children_)
    if (Entity* c = Find(child)) c->transform_.parentTransform_ = nullptr;
  for (const auto& c : e->components_) leaving_.push_back(c.get());
  LookupsChanged();
  // Such a child's kept world values are out of date.
  ++parentsMoved_;
  Slot& slot = slots_[id.index];
  slot.entity.reset();
  ++slot.generation;
  freeSlots_.push_back(id.index);
}

// ------------------------------------------------------------------ scenes

void Engine::RegisterScene(int buildIndex, SceneBuilder builder) { scenes_[buildIndex] = std::move(builder); }

void Engine::BootScene(int buildIndex) { BuildScene(buildIndex); }

void Engine::LoadScene(int buildIndex) { requestedScene_ = buildIndex; }

void Engine::BuildScene(int buildIndex) {
  auto it = scenes_.find(buildIndex);
  if (it == scenes_.end()) {
    Log::ErrorFormat("Scene {0} is not in the build.", buildIndex);
    return;
  }
  activeScene_ = buildIndex;
  BeginBuild();
  it->second(*this);
  EndBuild();
}

void Engine::ProcessSceneLoad() {
  if (!requestedScene_) return;
  const int index = *requestedScene_;
  requestedScene_.reset();
  if (!scenes_.contains(index)) {
    // Unloading first would leave the player in an empty world.
    Log::ErrorFormat("Scene {0} is not in the build.", index);
    return;
  }
  for (Slot& slot : slots_) {
    Entity* e = slot.entity.get();
    if (e == nullptr || e->destroyed_ || e->persistent_) continue;
    if (e->GetTransform().Parent().IsNone()) MarkDestroyed(*e);
  }
  ProcessDestruction();
  // A scene starts from nothing of the one before: no part of a fixed step
  // left over, and subsystems that let go of what it left in them. What
  // happens in a scene then depends on the scene alone, however long the
  // one before it ran.
  fixedAccumulator_ = 0.0;
  EachHook<&FrameHook::BetweenScenes>(kBetweenScenes);
  BuildScene(index);
}

// ------------------------------------------------------------------ frames

void Engine::RunFrames(int count) {
  for (int i = 0; i < count; ++i) RunFrame();
}

template <auto Call, typename... A>
void Engine::EachHook(HookPhase phase, A... arguments) {
  for (FrameHook* h : hooksIn_[phase]) (h->*Call)(*this, arguments...);
}

// One frame. The order is the engine's contract with every component.
void Engine::RunFrame(float realDelta) {
  BeginFrame(config_.fixedFrameTime.value_or(realDelta));
  EachHook<&FrameHook::PollInput>(kPollInput);                      // 1. input, outside events, world taps
  EachHook<&FrameHook::AfterInput>(kAfterInput);
  EachHook<&FrameHook::PickPointer>(kPickPointer);
  RunStarts();                                                      // 2. Start before a component's first frame
  RunFixedSteps();                                                  // 3. FixedUpdate, physics step, contacts
  CallUpdate<&Component::Update, kUpdate>(updaters_);               // 4. Update
  routines_->ResumeAll();                                           // 5. routines and delayed calls
  EachHook<&FrameHook::Animate>(kAnimate);                          // 6. animators and their events
  CallUpdate<&Component::LateUpdate, kLateUpdate>(lateUpdaters_);   // 7. LateUpdate
  ProcessDestruction();                                             // 8. destruction, then a requested scene load,
  ProcessSceneLoad();                                               //    then what changed is kept
  EachHook<&FrameHook::EndOfFrame>(kEndOfFrame);
  EachHook<&FrameHook::Render>(kRender);                            // 9. render
}

void Engine::BeginFrame(float delta) {
  delta = std::max(delta, 0.0f);
  clock_.unscaledDeltaTime = delta;
  clock_.deltaTime = std::min(delta, clock_.maximumDeltaTime) * clock_.timeScale;
  clock_.time += clock_.deltaTime;
  clock_.unscaledTime += delta;
  ++clock_.frameCount;
}

// A phase visits the components that existed when it began: those made
// during it (by a Start or an Update) first take part in the next frame.
void Engine::StartWaiting() {
  starting_.Walk(componentsCreated_, [this](Component* c) {
    c->started_ = true;
    starting_.Remove(c, c->creationIndex_);
    Guard(*c, "Start", [&] { c->Start(); });
  });
}

// The phase is a constant of each instance, so its call is a plain virtual
// call rather than one through a member pointer.
template <void (Component::*Phase)(), const char* Name>
void Engine::CallUpdate(PhaseList& list) {
  list.Walk(componentsCreated_, [](Component* c) {
    if (!c->started_) return;
    Guard(*c, Name, [c] { (c->*Phase)(); });
  });
}

void Engine::RunFixedSteps() {
  if (clock_.timeScale <= 0.0f || clock_.fixedDeltaTime <= 0.0f) return;
  fixedAccumulator_ += clock_.deltaTime;
  const float frameDelta = clock_.deltaTime;
  // A tiny tolerance keeps a frame of exactly one step from losing it to rounding.
  while (fixedAccumulator_ + 1e-7 >= clock_.fixedDeltaTime) {
    fixedAccumulator_ -= clock_.fixedDeltaTime;
    clock_.inFixedStep = true;
    clock_.deltaTime = clock_.fixedDeltaTime;
    CallUpdate<&Component::FixedUpdate, kFixedUpdate>(fixedUpdaters_);
    EachHook<&FrameHook::FixedStep>(kFixedStep, clock_.fixedDeltaTime);
    clock_.inFixedStep = false;
    clock_.deltaTime = frameDelta;
  }
}

void Engine::AddHook(FrameHook* hook, HookPlace place, std::uint16_t phases) {
  const auto at = std::upper_bound(hookPlaces_.begin(), hookPlaces_.end(), place);
  const auto index = at - hookPlaces_.begin();
  hooks_.insert(hooks_.begin() + index, hook);
  hookPhases_.insert(hookPhases_.begin() + index, phases);
  hookPlaces_.insert(at, place);
  ListHooks();
}

void Engine::ListHooks() {
  for (int phase = 0; phase < kHookPhaseCount; ++phase) {
    std::vector<FrameHook*>& list = hooksIn_[static_cast<std::size_t>(phase)];
    list.clear();
    for (std::size_t i = 0; i < hooks_.size(); ++i)
      if ((hookPhases_[i] & (1u << phase)) != 0) list.push_back(hooks_[i]);
  }
}

void Engine::RemoveHook(FrameHook* hook) {
  for (std::size_t i = hooks_.size(); i-- > 0;) {
    if (hooks_[i] != hook) continue;
    hooks_.erase(hooks_.begin() + static_cast<std::ptrdiff_t>(i));
    hookPhases_.erase(hookPhases_.begin() + static_cast<std::ptrdiff_t>(i));
    hookPlaces_.erase(hookPlaces_.begin() + static_cast<std::ptrdiff_t>(i));
  }
  ListHooks();
}

void Engine::SetScreenSize(int width, int height) {
  screenWidth_ = std::max(width, 1);
  screenHeight_ = std::max(height, 1);
}

void Engine::SetSafeArea(Insets insets) {
  safeArea_ = {std::max(insets.top, 0.0f), std::max(insets.right, 0.0f), std::max(insets.bottom, 0.0f),
               std::max(insets.left, 0.0f)};
}

void Engine::NotifyFocus(bool hasFocus) {
  const std::size_t count = components_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Component* c = components_[i];
    if (c->awoken_ && c->IsActiveAndEnabled()) Guard(*c, "OnApplicationFocus", [&] { c->OnApplicationFocus(hasFocus); });
  }
  if (!hasFocus) EachHook<&FrameHook::BeforeLeaving>(kBeforeLeaving);
}

void Engine::NotifyPause(bool paused) {
  const std::size_t count = components_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Component* c = components_[i];
    if (c->awoken_ && c->IsActiveAndEnabled()) Guard(*c, "OnApplicationPause", [&] { c->OnApplicationPause(paused); });
  }
  if (paused) EachHook<&FrameHook::BeforeLeaving>(kBeforeLeaving);
}

void Engine::NotifyQuit() { EachHook<&FrameHook::BeforeLeaving>(kBeforeLeaving); }

}  // namespace engine
