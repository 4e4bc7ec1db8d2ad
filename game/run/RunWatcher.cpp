/*
 * Samples the scene once a frame, after the components' updates, and writes totals into the shared
 * report. Counters grow by comparing this frame with the last one, while the check folds in ball
 * position and shown score, so two playbacks that differ in either almost surely end with
 * different checks.
 */
#include "game/run/RunWatcher.h"

#include <algorithm>

#include "engine/base/BitCast.h"
#include "engine/core/Engine.h"
#include "engine/core/Entity.h"
#include "game/flow/InGameUIController.h"
#include "game/flow/PauseController.h"
#include "game/world/BallController.h"
#include "game/world/LevelGenerator.h"

namespace dropshaft {
namespace {
constexpr std::uint64_t FnvOffset = 0xcbf29ce484222325ULL;
constexpr std::uint64_t FnvPrime = 0x100000001b3ULL;
}  // namespace

void RunWatcher::Fold(std::uint64_t value) {
  // Zero stands for a check not yet started.
  if (result->check == 0) result->check = FnvOffset;
  // Takes the low byte first by shifting, so the machine's byte order doesn't matter.
  for (int i = 0; i < 8; ++i) {
    result->check ^= (value >> (8 * i)) & 0xFFu;
    result->check *= FnvPrime;
  }
}

void RunWatcher::LateUpdate() {
  const engine::Engine& engine = GetEngine();
  RunReport& r = *result;
  ++r.frames;
  if (const auto* generator = generator_.Get(engine)) r.rows = generator->PlatformLayersGenerated();
  if (const auto* ui = ui_.Get(engine)) {
    r.score = ui->RunScore();
    shown_ = ui->Score();
    r.continues = ui->WatchedAds();
    r.combo = std::max(r.combo, ui->ComboScore());
  }
  if (const auto* pause = pause_.Get(engine)) {
    const bool paused = pause->IsPaused();
    // Counts only the change into pause: paused for 100 frames adds one.
    if (paused && !paused_) ++r.pauses;
    paused_ = paused;
  }
  const auto* ball = ballLookup_.Get(engine);
  const engine::EntityId ballId = ball != nullptr ? ball->GetEntity().Id() : engine::EntityId{};
  // A ball that vanished while the scene stays loaded was lost.
  if (!ball_.IsNone() && ballId != ball_) ++r.lost;
  ball_ = ballId;

  if (ball != nullptr) {
    const engine::Vector3 p = ball->GetEntity().GetTransform().Position();
    Fold((std::uint64_t{engine::BitCast<std::uint32_t>(p.x)} << 32) | engine::BitCast<std::uint32_t>(p.y));
  } else {
    // All ones would be two NaN coordinates, so no ball at a finite position folds the same.
    Fold(~std::uint64_t{0});
  }
  Fold(static_cast<std::uint64_t>(shown_));
}

}  // namespace dropshaft
