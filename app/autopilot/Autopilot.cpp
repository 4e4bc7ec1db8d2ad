#include "app/autopilot/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/application/Application.h"
#include "engine/base/Uniform.h"
#include "engine/core/Engine.h"
#include "engine/core/Entity.h"
#include "engine/input/ScriptedInput.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/clients/Clients.h"
#include "game/flow/InGameUIController.h"
#include "game/identity/SceneIndex.h"
#include "game/world/BallController.h"
#include "game/world/LevelGenerator.h"

namespace dropshaft {
namespace {

// A person needs a moment between two presses, and menus fade in.
constexpr int kFramesBetweenTaps = 45;
constexpr int kMenuSettleFrames = 40;
// How long the pause of a run lasts.
constexpr int kPauseFrames = 90;

}  // namespace

Autopilot::Autopilot(Options options) : options_(options), random_(options.seed) {}

void Autopilot::Drive(engine::Engine& engine, engine::ScriptedInput& input) {
  ++stats_.frames;
  if (tapCooldown_ > 0) --tapCooldown_;
  const int scene = engine.ActiveSceneIndex();

  // A game scene load has ended when the generator of the last frame is
  // gone: the menu came, or the game scene was loaded again.
  auto* generator = scene == SceneIndex::Game ? generatorLookup_.Get(engine) : nullptr;
  const engine::EntityId generatorId = generator ? generator->GetEntity().Id() : engine::EntityId{};
  if (lastScene_ == SceneIndex::Game && (scene != SceneIndex::Game || generatorId != generatorId_)) {
    ++stats_.runs;
    endedRows_ += sceneRows_;
    endedContinues_ += sceneContinues_;
    sceneRows_ = 0;
    sceneContinues_ = 0;
    ball_ = {};
    targetRowY_.reset();
    pause_ = Pause::Ahead;
  }
  generatorId_ = generatorId;
  lastScene_ = scene;
  stats_.rows = endedRows_ + sceneRows_;
  stats_.continues = endedContinues_ + sceneContinues_;

  if (stats_.runs >= options_.runs) {
    ReleaseSteering(input);
    engine.App().Quit();
    return;
  }
  if (scene == SceneIndex::Menu) {
    ReleaseSteering(input);
    AtMenu(engine, input);
  } else if (scene == SceneIndex::Game) {
    menuFrames_ = 0;
    InGame(engine, input, generator);
  }
}

void Autopilot::AtMenu(engine::Engine& engine, engine::ScriptedInput& input) {
  if (++menuFrames_ < kMenuSettleFrames) return;
  if (options_.signIn && !signInTried_ && Clients::HasGameServices() && !Clients::GameServices().IsAuthenticated()) {
    if (TapButton(engine, input, "GooglePlayGamesButton")) signInTried_ = true;
    return;
  }
  TapButton(engine, input, "PlayButton");
}

void Autopilot::InGame(engine::Engine& engine, engine::ScriptedInput& input, LevelGenerator* generator) {
  if (generator != nullptr) sceneRows_ = generator->PlatformLayersGenerated();
  if (auto* ui = uiLookup_.Get(engine)) {
    stats_.score = ui->Score();
    stats_.runScore = ui->RunScore();
    sceneContinues_ = ui->WatchedAds();
    stats_.longestCombo = std::max(stats_.longestCombo, ui->ComboScore());
  }

  auto* ball = ballLookup_.Get(engine);
  const engine::EntityId ballId = ball ? ball->GetEntity().Id() : engine::EntityId{};
  // A ball that vanished while its scene stays loaded was lost.
  if (ball_ != engine::EntityId{} && ballId != ball_) {
    ++stats_.lost;
    targetRowY_.reset();
  }
  ball_ = ballId;

  if (TakeAPause(engine, input)) return;
  if (ball != nullptr) {
    if (generator != nullptr) Steer(engine, input, *ball, *generator);
    return;
  }
  ReleaseSteering(input);
  // No ball: a spawn is under way, the video is playing, or the offer is up.
  TapButton(engine, input, "ContinueButton");
}

const std::vector<Autopilot::Span>& Autopilot::RowSpans(const LevelGenerator::PlatformsLayer& row) {
  const std::size_t count = row.platforms ? row.platforms->size() : 0;
  if (row.platforms.get() == spansRow_ && count == spansCount_ && row.y == spansY_ && generatorId_ == spansGenerator_)
    return platforms_;
  spansRow_ = row.platforms.get();
  spansCount_ = count;
  spansY_ = row.y;
  spansGenerator_ = generatorId_;
  std::vector<Span>& platforms = platforms_;
  platforms.clear();
  if (row.platforms) {
    for (const auto& ref : *row.platforms) {
      engine::Entity* platform = ref.Get();
      if (platform == nullptr) continue;
      const float x = platform->GetTransform().Position().x;
      float w = 1.0f;
      if (auto* sprite = platform->GetComponent<engine::SpriteRenderer>()) w = sprite->Size().x;
      platforms.push_back({x - w / 2.0f, x + w / 2.0f});
    }
  }
  std::sort(platforms.begin(), platforms.end(), [](const Span& a, const Span& b) { return a.left < b.left; });
  return platforms;
}

void Autopilot::Steer(engine::Engine& engine, engine::ScriptedInput& input, BallController& ball,
                      LevelGenerator& generator) {
  engine::Camera* camera = engine::Camera::Main();
  if (camera == nullptr) return;

  const engine::Vector3 position = ball.GetEntity().GetTransform().Position();
  auto* body = ball.GetEntity().GetComponent<engine::Rigidbody2D>();
  const engine::Vector2 velocity = body != nullptr ? body->Velocity() : engine::Vector2{};
  const float vx = velocity.x;
  // A viewport point's x does not depend on its height: the corners' are the sides'.
  const engine::Camera::Corners view = camera->ViewportCorners(0.0f);
  const float viewLeft = view.bottomLeft.x;
  const float viewRight = view.topRight.x;

  // The row the ball rests on or falls towards (rows are kept highest first).
  const LevelGenerator::PlatformsLayer* below = nullptr;
  for (const auto& row : generator.PlatformsLayers()) {
    if (row.y < position.y - 0.05f) {
      below = &row;
      break;
    }
  }
  if (below == nullptr) return;

  const std::vector<Span>& platforms = RowSpans(*below);
  // The widest stretch of the row that no platform covers is the hole.
  float cursor = viewLeft;
  Span hole{viewLeft, viewLeft};
  for (const Span& p : platforms) {
    if (p.left - cursor > hole.right - hole.left) hole = {cursor, p.left};
    cursor = std::max(cursor, p.right);
  }
  if (viewRight - cursor > hole.right - hole.left) hole = {cursor, viewRight};

  // Dropping through holes too fast leaves the view at the bottom: unless the
  // ball is in the upper part of the view and not already falling fast, it
  // lands on the nearest platform and waits for the camera to catch up.
  const float cameraY = camera->GetEntity().GetTransform().Position().y;
  const float vy = velocity.y;
  const bool low = position.y < cameraY + 0.5f || vy < -7.0f;
  float target = (hole.left + hole.right) / 2.0f;
  if (low && !platforms.empty()) {
    float bestDistance = 1e9f;
    for (const Span& p : platforms) {
      const float centre = std::clamp(position.x, p.left + 0.4f, std::max(p.left + 0.4f, p.right - 0.4f));
      if (std::abs(centre - position.x) < bestDistance) {
        bestDistance = std::abs(centre - position.x);
        target = centre;
      }
    }
  }

  if (!targetRowY_ || *targetRowY_ != below->y) {
    targetRowY_ = below->y;
    // A person misses now and then: a late look at the new row, or a wrong
    // guess of where its hole is.
    // The draws are one statement each, in a fixed order, and through the
    // engine's own uniform draws: the same seed plays the same on every
    // compiler and standard library.
    auto chance = [this] { return engine::UniformUnitFloat(random_); };
    reactionFrames_ = chance() < 0.25f ? static_cast<int>(engine::UniformInt(random_, 12, 40)) : 0;
    const float width = hole.right - hole.left;
    aimError_ = 0.0f;
    if (chance() < 0.12f) {
      const float side = chance() < 0.5f ? -1.0f : 1.0f;
      aimError_ = side * width * (0.6f + chance());
    }
    // A misjudged hole is noticed after a while and put right.
    errorFrames_ = static_cast<int>(engine::UniformInt(random_, 30, 70));
  }
  if (errorFrames_ > 0 && --errorFrames_ == 0) aimError_ = 0.0f;
  aimX_ = target;

  if (reactionFrames_ > 0) {
    --reactionFrames_;
  } else {
    const float error = (aimX_ + aimError_) - position.x;
    heldAxis_ = std::clamp(error * 1.2f - vx * 0.2f, -1.0f, 1.0f);
  }

  if (engine.App().IsEditor()) {
    input.SetAxis(heldAxis_);
    return;
  }
  // As a phone: hold a finger on the side to steer towards.
  if (std::abs(heldAxis_) < 0.2f) {
    if (touching_) input.Release();
    touching_ = false;
    return;
  }
  const float w = static_cast<float>(engine.ScreenWidth());
  const float h = static_cast<float>(engine.ScreenHeight());
  input.Touch({heldAxis_ < 0.0f ? w * 0.15f : w * 0.85f, h * 0.3f});
  touching_ = true;
}

bool Autopilot::TapButton(engine::Engine& engine, engine::ScriptedInput& input, const std::string& name) {
  if (tapCooldown_ > 0) return false;
  // A person knows where the buttons are: look each up once, and again only
  // when the one known is gone (a new scene).
  engine::Ref<engine::Entity>& known = knownButtons_[name];
  if (!known) known = engine.FindByName(name);
  engine::Entity* entity = known.Get();
  if (entity == nullptr || !entity->ActiveInHierarchy()) return false;
  auto* button = entity->GetComponent<engine::Button>();
  auto* rect = entity->GetComponent<engine::RectTransform>();
  if (button == nullptr || rect == nullptr || !button->IsInteractable()) return false;
  const engine::RectF screen = rect->ScreenRect();
  if (screen.w <= 0.0f || screen.h <= 0.0f) return false;
  // Screen rectangles are y down; the pointer is y up.
  input.Tap({screen.x + screen.w / 2.0f, static_cast<float>(engine.ScreenHeight()) - (screen.y + screen.h / 2.0f)});
  tapCooldown_ = kFramesBetweenTaps;
  return true;
}

bool Autopilot::TakeAPause(engine::Engine& engine, engine::ScriptedInput& input) {
  switch (pause_) {
    case Pause::Ahead:
      if (options_.pauseAtScore <= 0 || stats_.score < options_.pauseAtScore || ball_.IsNone()) return false;
      if (!TapButton(engine, input, "PauseButton")) return false;
      ReleaseSteering(input);
      pause_ = Pause::Paused;
      pauseFrames_ = kPauseFrames;
      return true;
    case Pause::Paused:
      if (--pauseFrames_ <= 0) pause_ = Pause::Resuming;
      return true;
    case Pause::Resuming:
      // The panel may still be coming in: try until the button takes the tap.
      if (TapButton(engine, input, "UnpauseButton")) pause_ = Pause::Done;
      return true;
    case Pause::Done:
      return false;
  }
  return false;
}

void Autopilot::ReleaseSteering(engine::ScriptedInput& input) {
  if (heldAxis_ != 0.0f) input.SetAxis(0.0f);
  heldAxis_ = 0.0f;
  if (touching_) input.Release();
  touching_ = false;
}

}  // namespace dropshaft
