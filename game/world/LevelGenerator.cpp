#include "game/world/LevelGenerator.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/jobs/JobScheduler.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "game/world/WorldSounds.h"
#include "toolkit/Singletons.h"
#include "toolkit/Viewport.h"
#include "toolkit/extensions/Vector2Exts.h"

namespace dropshaft {
namespace {
constexpr int kColorChangeSound = 1;
}  // namespace

void LevelGenerator::PlatformsLayer::Release() {
  if (platforms) std::fill(platforms->begin(), platforms->end(), engine::Ref<engine::Entity>());
  platforms.reset();
}

bool LevelGenerator::PlatformsLayer::Contains(engine::EntityId platform) const {
  if (!platforms) return false;
  return std::any_of(platforms->begin(), platforms->end(),
                     [&](const engine::Ref<engine::Entity>& p) { return p.Id() == platform; });
}

void LevelGenerator::Awake() { Velmora::Singletons::Set(this); }

void LevelGenerator::OnDestroy() {
  Velmora::Singletons::Remove(this);
  // A batch still being placed is waited for and let go: its containers are
  // ours to free, and the next scene may seed the generator the job draws from.
  if (!generatedResultsProcessed_) {
    try {
      genJobHandle_.Complete();
    } catch (const std::exception&) {
      // The batch is dropped either way.
    }
    DisposeJobContainers();
    generatedResultsProcessed_ = true;
  }
}

void LevelGenerator::Start() {
  heightBetweenPlatforms_ = Velmora::Rangef::Create(1.5f, 3.5f);
  platformsWidth_ = Velmora::Rangef::Create(1.0f, 5.0f);
  holeWidth_ = Velmora::Rangef::Create(1.0f, 3.0f);

  if (const engine::Camera* cam = engine::Camera::MainOf(GetEngine())) {
    leftEdgeX_ = Velmora::Viewport::GetLeftEdgeX(*cam, 0.0f);
    rightEdgeX_ = Velmora::Viewport::GetRightEdgeX(*cam, 0.0f);
  } else {
    engine::Log::Error("LevelGenerator found no main camera; rows have no width.");
  }

  platformsLayers_.clear();
  paintedRows_ = 0;
  if (colors.empty()) {
    // Nothing to fade from or to: platforms keep their template's colour.
    engine::Log::Error("LevelGenerator has no platform colours; platforms keep their template's colour.");
  } else {
    currentColor_ = colors[static_cast<std::size_t>(currentColorIndex_)];
    SetLerpedColor(currentColor_);
  }
  nextColorChange_ = colorChangePlatformsCount;

  // With capacity -1 the pool keeps nothing: every platform handed back is
  // destroyed and every one taken out is new.
  platformsPool_ = Velmora::ObjectPool<engine::Ref<engine::Entity>>(-1);
  platformsPool_.Create = [this] {
    return engine::Ref<engine::Entity>(&GetEngine().Instantiate(platformTemplate, {}, "Platform"));
  };
  platformsPool_.Remove = [this](engine::Ref<engine::Entity> platform) {
    if (platform) GetEngine().Destroy(platform.Id());
  };
  platformsPool_.Enter = [](engine::Ref<engine::Entity>&) {};
  platformsPool_.Leave = [](engine::Ref<engine::Entity>&) {};

  generatedResultsProcessed_ = true;
}

void LevelGenerator::Update() {
  // Starting a generation clears generatedResultsProcessed_, so at most one
  // job starts per frame; an `if` says so where the loop condition would.
  if (const engine::Entity* target = Target.Get()) {
    if (std::abs(generatedY_ - target->GetTransform().Position().y) < static_cast<float>(distanceToGenerate) &&
        generatedResultsProcessed_)
      StartGeneration();
  } else if (!targetMissingLogged_) {
    targetMissingLogged_ = true;
    engine::Log::Error("LevelGenerator has no target to stay ahead of; no rows are generated.");
  }
  RecycleAndPaint();
  CheckColorChange();
}

void LevelGenerator::StartGeneration() {
  if (!genJobHandle_.IsCompleted()) return;
  engine::NativeArray<float> y(1, engine::Allocator::TempJob);
  y[0] = generatedY_;
  engine::NativeList<engine::Vector3> platforms(3 * std::max(platformLayersPerJob, 0), engine::Allocator::TempJob);

  genJob_.platforms = platforms;
  genJob_.platformLayersCount = platformLayersPerJob;
  genJob_.leftEdgeX = leftEdgeX_;
  genJob_.rightEdgeX = rightEdgeX_;
  genJob_.platformsWidthMin = platformsWidth_.Min();
  genJob_.holeWidth = holeWidth_;
  genJob_.height = heightBetweenPlatforms_;
  genJob_.y = y;

  genJobHandle_ = GetEngine().Jobs().Schedule(genJob_);
  generatedResultsProcessed_ = false;
}

void LevelGenerator::LateUpdate() { TakeInResults(); }

void LevelGenerator::TakeInResults() {
  if (generatedResultsProcessed_) return;
  if (genJobHandle_.IsCompleted()) {
    engine::Log::InfoFormat("Platforms generation job took {0} frames to complete.", elapsedJobFrames_);
  } else {
    ++elapsedJobFrames_;
    if (elapsedJobFrames_ < maxFramesToCompleteJob) return;
    engine::Log::InfoFormat(
        "Platforms generation job took longer than {0} to complete, wherefore it was completed forcefully.",
        maxFramesToCompleteJob);
  }
  elapsedJobFrames_ = 0;
  try {
    genJobHandle_.Complete();  // waits on this thread when the job is still running
  } catch (const std::exception& ex) {
    // The batch is lost, not the generator: the next frame tries again from
    // the same height.
    engine::Log::ErrorFormat("Platforms generation job failed: {0}", ex.what());
    DisposeJobContainers();
    generatedResultsProcessed_ = true;
    return;
  }

  for (const engine::Vector3& p : genJob_.platforms) {
    engine::Ref<engine::Entity> platform = platformsPool_.Get();
    engine::Entity* entity = platform.Get();
    if (entity == nullptr) continue;
    entity->GetTransform().SetPosition({p.x, p.y, 0.0f});
    if (auto* sprite = entity->GetComponent<engine::SpriteRenderer>())
      sprite->SetSize(Velmora::Vector2Exts::SetX(sprite->Size(), p.z));
    if (auto* box = entity->GetComponent<engine::BoxCollider2D>())
      box->SetSize(Velmora::Vector2Exts::SetX(box->Size(), p.z));

    // The job gives every platform of a row the row's exact y and every row
    // a different one, so comparing heights groups the rows.
    if (platformsLayers_.empty() || platformsLayers_.back().y != p.y) {
      PlatformsLayer layer;
      layer.y = p.y;
      layer.platforms = std::make_shared<std::vector<engine::Ref<engine::Entity>>>();
      layer.platforms->reserve(2);
      layer.platforms->push_back(platform);
      platformsLayers_.push_back(std::move(layer));
      ++platformLayersGenerated_;
    } else {
      platformsLayers_.back().platforms->push_back(platform);
      // A row that grows needs painting again for its newcomer.
      paintedRows_ = std::min(paintedRows_, platformsLayers_.size() - 1);
    }
  }

  generatedY_ = genJob_.y[0];
  generatedResultsProcessed_ = true;
  DisposeJobContainers();
}

void LevelGenerator::DisposeJobContainers() {
  if (genJob_.platforms.IsCreated()) genJob_.platforms.Dispose();
  if (genJob_.y.IsCreated()) genJob_.y.Dispose();
}

void LevelGenerator::RecycleAndPaint() {
  const engine::Camera* cam = engine::Camera::MainOf(GetEngine());
  const bool paint = !colors.empty();
  if (cam == nullptr && !paint) return;
  if (cam != nullptr) {
    // A row goes once it is more than a view's height above the view's top.
    float top = 0.0f;
    float bottom = 0.0f;
    Velmora::Viewport::GetEdgesY(*cam, top, bottom);
    const float limit = top + (top - bottom);
    // Each row lies lower than the one before it (a job steps down by a
    // positive gap from where the last one ended), so the rows that go are
    // the first ones, and the walk stops at the first row that stays.
    std::size_t gone = 0;
    for (; gone < platformsLayers_.size() && !(platformsLayers_[gone].y <= limit); ++gone) {
      PlatformsLayer& layer = platformsLayers_[gone];
      if (layer.platforms)
        for (const engine::Ref<engine::Entity>& platform : *layer.platforms) platformsPool_.Add(platform);
      layer.Release();
    }
    if (gone > 0) {
      platformsLayers_.erase(platformsLayers_.begin(), platformsLayers_.begin() + static_cast<std::ptrdiff_t>(gone));
      paintedRows_ -= std::min(paintedRows_, gone);
    }
  }
  if (!paint) return;
  // The sprites keep their colour: only a colour they do not have yet, or
  // rows that have none yet, needs painting.
  if (paintedColor_ != lerpedColorSet_) {
    paintedColor_ = lerpedColorSet_;
    paintedRows_ = 0;
  }
  for (std::size_t i = paintedRows_; i < platformsLayers_.size(); ++i) {
    const PlatformsLayer& layer = platformsLayers_[i];
    if (!layer.platforms) continue;
    for (const engine::Ref<engine::Entity>& platform : *layer.platforms)
      if (engine::Entity* e = platform.Get())
        if (auto* sprite = e->GetComponent<engine::SpriteRenderer>()) sprite->SetColor(lerpedColor_);
  }
  paintedRows_ = platformsLayers_.size();
}

void LevelGenerator::CheckColorChange() {
  if (colors.empty() || platformLayersGenerated_ < nextColorChange_) return;
  currentColorIndex_ = (currentColorIndex_ + 1) % static_cast<std::int32_t>(colors.size());
  prevColor_ = currentColor_;
  currentColor_ = colors[static_cast<std::size_t>(currentColorIndex_)];
  StartRoutine(ColorTransition());
  nextColorChange_ *= 2;
  engine::Log::InfoFormat("Changing platforms color at {0} total platforms to color[{1}].", platformLayersGenerated_,
                          currentColorIndex_);
}

engine::Routine LevelGenerator::ColorTransition() {
  float t = 0.0f;
  SetLerpedColor(engine::Color::Lerp(prevColor_, currentColor_, t));
  co_await engine::NextFrame{};
  for (;;) {
    t += GetEngine().Clock().deltaTime / colorChangeDuration;
    if (t >= 1.0f) {
      // lerpedColor_ stays within one frame's step of currentColor_; the
      // next fade starts from currentColor_ itself.
      WorldSounds::Play(kColorChangeSound);
      co_return;
    }
    SetLerpedColor(engine::Color::Lerp(prevColor_, currentColor_, t));
    co_await engine::NextFrame{};
  }
}

LevelGenerator::PlatformsLayer LevelGenerator::GetPlatformsLayer(const engine::Ref<engine::Entity>& platform) const {
  for (const PlatformsLayer& layer : platformsLayers_)
    if (layer.Contains(platform.Id())) return layer;
  return {};
}

int LevelGenerator::LayerIndexOf(const engine::Ref<engine::Entity>& platform) const {
  for (std::size_t i = 0; i < platformsLayers_.size(); ++i)
    if (platformsLayers_[i].Contains(platform.Id())) return static_cast<int>(i);
  return -1;
}

bool LevelGenerator::IsSameLevelPlatform(const engine::Ref<engine::Entity>& prev,
                                         const engine::Ref<engine::Entity>& current) const {
  const engine::Entity* p = prev.Get();
  const engine::Entity* c = current.Get();
  if (p == nullptr || c == nullptr) return false;
  return p->GetTransform().Position().y == c->GetTransform().Position().y;
}

bool LevelGenerator::IsNextLevelPlatform(const engine::Ref<engine::Entity>& prev,
                                         const engine::Ref<engine::Entity>& current) const {
  if (!prev) return true;
  const int currentIndex = current.Id().IsNone() ? -1 : LayerIndexOf(current);
  if (currentIndex < 0) return false;
  return currentIndex == LayerIndexOf(prev) + 1;
}

}  // namespace dropshaft
