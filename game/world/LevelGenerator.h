#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/jobs/JobHandle.h"
#include "game/world/PlatformsGenerationJob.h"
#include "toolkit/ObjectPool.h"
#include "toolkit/Rangef.h"

namespace dropshaft {

// Keeps the shaft below its target stocked with platform rows. Rows are
// computed in batches by a PlatformsGenerationJob on the engine's job
// scheduler (at most one outstanding), turned into platform entities after
// the frame's updates, removed once they are a full view height above the
// view, and painted with a colour that fades through `colors` each time the
// number of rows generated passes a doubling threshold.
//
// The platform template must carry a SpriteRenderer, a BoxCollider2D and the
// tag "Platform"; the generator sets only the position, the width of the
// sprite and of the collider, and the sprite's colour.
//
// Registers itself in Velmora::Singletons at creation and removes itself at
// destruction. An outstanding job is not completed at destruction: its
// containers are reclaimed with their last handle once the worker is done.
class LevelGenerator : public engine::Component {
 public:
  // One live row: its height and its platforms, left to right. The list is
  // shared by every copy of the record, as the ball's row questions hand out
  // copies; Release() clears the slots and drops this record's share.
  struct PlatformsLayer {
    float y = 0.0f;
    std::shared_ptr<std::vector<engine::Ref<engine::Entity>>> platforms;

    void Release();
    bool Contains(engine::EntityId platform) const;
  };

  // ---- scene values ----
  engine::EntityTemplate platformTemplate;
  // Rows must exist this far below the target, in world units.
  std::int32_t distanceToGenerate = 20;
  // Seconds of one colour fade.
  float colorChangeDuration = 1.0f;
  // Rows before the first colour change; later changes come at 2x, 4x, ...
  std::int32_t colorChangePlatformsCount = 20;
  // The palette, used in order and cyclically. Empty means no painting at
  // all: the platforms keep their template's colour (logged once).
  std::vector<engine::Color> colors;
  // The entity whose height the generator stays ahead of (the camera).
  engine::Ref<engine::Entity> Target;
  // After-update passes a job may take before it is completed by force.
  std::int32_t maxFramesToCompleteJob = 4;
  std::int32_t platformLayersPerJob = 10;

  void Awake() override;
  void OnDestroy() override;
  void Start() override;
  void Update() override;
  void LateUpdate() override;

  // The first row, in list order, that holds `platform`; an empty record
  // (y 0, no list) when none does.
  PlatformsLayer GetPlatformsLayer(const engine::Ref<engine::Entity>& platform) const;
  // False when `prev` reads as none (absent or destroyed); otherwise whether
  // both have exactly the same world y.
  bool IsSameLevelPlatform(const engine::Ref<engine::Entity>& prev, const engine::Ref<engine::Entity>& current) const;
  // True when `prev` reads as none; otherwise whether `current`'s row comes
  // right after `prev`'s in the list of live rows (a platform in no row has
  // position -1).
  bool IsNextLevelPlatform(const engine::Ref<engine::Entity>& prev, const engine::Ref<engine::Entity>& current) const;

  // ---- state, for the scene's other components and for tests ----
  const std::vector<PlatformsLayer>& PlatformsLayers() const { return platformsLayers_; }
  std::int32_t PlatformLayersGenerated() const { return platformLayersGenerated_; }
  std::int32_t NextColorChange() const { return nextColorChange_; }
  std::int32_t CurrentColorIndex() const { return currentColorIndex_; }
  engine::Color LerpedColor() const { return lerpedColor_; }
  float GeneratedY() const { return generatedY_; }
  std::int32_t ElapsedJobFrames() const { return elapsedJobFrames_; }
  // True when no job is outstanding.
  bool GeneratedResultsProcessed() const { return generatedResultsProcessed_; }

 private:
  void StartGeneration();
  void TakeInResults();
  void RecycleAndPaint();
  void CheckColorChange();
  engine::Routine ColorTransition();
  void DisposeJobContainers();
  int LayerIndexOf(const engine::Ref<engine::Entity>& platform) const;

  Velmora::Rangef heightBetweenPlatforms_;
  Velmora::Rangef platformsWidth_;
  Velmora::Rangef holeWidth_;
  float leftEdgeX_ = 0.0f;
  float rightEdgeX_ = 0.0f;
  float generatedY_ = -1.0f;
  std::vector<PlatformsLayer> platformsLayers_;
  std::int32_t platformLayersGenerated_ = 0;
  std::int32_t nextColorChange_ = 0;
  std::int32_t currentColorIndex_ = 0;
  engine::Color prevColor_;
  engine::Color currentColor_;
  engine::Color lerpedColor_;
  std::int32_t elapsedJobFrames_ = 0;
  bool generatedResultsProcessed_ = true;
  PlatformsGenerationJob genJob_;
  engine::JobHandle genJobHandle_;
  Velmora::ObjectPool<engine::Ref<engine::Entity>> platformsPool_;
  bool targetMissingLogged_ = false;
  // Painting: the first `paintedRows_` rows hold the colour of the
  // `paintedColor_`-th setting of lerpedColor_ (none: ~0); only a new
  // setting or new rows make RecycleAndPaint touch a sprite.
  void SetLerpedColor(engine::Color color) {
    lerpedColor_ = color;
    ++lerpedColorSet_;
  }
  std::uint64_t lerpedColorSet_ = 0;
  std::uint64_t paintedColor_ = ~std::uint64_t{0};
  std::size_t paintedRows_ = 0;
};

}  // namespace dropshaft
