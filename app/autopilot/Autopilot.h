#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/EntityId.h"
#include "engine/core/Ref.h"
#include "engine/base/Vector2.h"
#include "game/world/LevelGenerator.h"
#include "engine/core/KeptLookup.h"

namespace engine {
class Engine;
class ScriptedInput;
}  // namespace engine

namespace dropshaft {

class BallController;
class InGameUIController;

// What an autopilot run did, for the summary line.
struct AutopilotStats {
  std::int64_t frames = 0;
  std::int64_t rows = 0;        // platform rows generated, over every game scene load
  int score = 0;                // the score on screen in the last game scene load (the pilot's own view)
  int runScore = 0;             // the score the last game scene load's run stands for
  int longestCombo = 0;
  int lost = 0;                 // balls lost (left the view or hit a killer edge)
  int runs = 0;                 // game scene loads that ended
  int continues = 0;            // continue offers taken
};

// A scripted player that feeds the input layer the way a person would: it
// presses the menu's play button, steers the ball towards the hole of the
// row below, pauses once a run for a moment, takes the continue offer and
// lets the video play, and presses play again until it has played the runs
// it was asked for; then it quits.
//
// It is a fair player, not a perfect one: it looks at the world only once
// per frame, as a person looks at the screen, and now and then (drawn from
// its own seeded generator) it reacts late to a new row or misjudges where
// the hole is, so balls are lost within a few minutes of play. The same seed
// gives the same game.
//
// Install it as the driver of the engine's ScriptedInput.
class Autopilot {
 public:
  struct Options {
    std::uint32_t seed = 1;
    int runs = 1;              // quit after this many game runs have ended
    bool signIn = true;        // press the sign-in button at the menu when signed out
    // Once a run's score reaches this, pause for a moment and resume, as a
    // person does now and then (0: never).
    int pauseAtScore = 10;
  };

  explicit Autopilot(Options options);

  void Drive(engine::Engine& engine, engine::ScriptedInput& input);
  const AutopilotStats& Stats() const { return stats_; }

 private:
  struct Span {
    float left;
    float right;
  };
  void AtMenu(engine::Engine& engine, engine::ScriptedInput& input);
  void InGame(engine::Engine& engine, engine::ScriptedInput& input, LevelGenerator* generator);
  void Steer(engine::Engine& engine, engine::ScriptedInput& input, BallController& ball, LevelGenerator& generator);
  // The spans of a row's platforms, sorted by their left edge.
  const std::vector<Span>& RowSpans(const LevelGenerator::PlatformsLayer& row);
  // Taps the centre of the named entity's UI rectangle when its button is
  // interactable; true when it tapped.
  bool TapButton(engine::Engine& engine, engine::ScriptedInput& input, const std::string& name);
  void ReleaseSteering(engine::ScriptedInput& input);
  // The pause of a run: true while it is under way (nothing else is done).
  bool TakeAPause(engine::Engine& engine, engine::ScriptedInput& input);

  Options options_;
  std::mt19937 random_;
  AutopilotStats stats_;

  int lastScene_ = -1;
  std::int64_t sceneRows_ = 0;       // rows of the game scene load being played
  std::int64_t endedRows_ = 0;       // rows of the scene loads that ended
  int sceneContinues_ = 0;
  int endedContinues_ = 0;
  engine::EntityId ball_{};
  engine::EntityId generatorId_{};
  bool ballWasOut_ = false;
  int tapCooldown_ = 0;              // frames until the next tap may land
  int menuFrames_ = 0;
  bool signInTried_ = false;
  enum class Pause { Ahead, Paused, Resuming, Done };
  Pause pause_ = Pause::Ahead;       // this run's pause
  int pauseFrames_ = 0;
  std::map<std::string, engine::Ref<engine::Entity>> knownButtons_;
  engine::KeptLookup<LevelGenerator> generatorLookup_;
  engine::KeptLookup<InGameUIController> uiLookup_;
  engine::KeptLookup<BallController> ballLookup_;

  // Steering: the row being aimed at, and the player's delay and error for it.
  std::optional<float> targetRowY_;
  // The spans of the row last looked at, and which row they are of: the
  // platforms of a row stay where they were put for as long as the row
  // lives, and a row that grows is a longer list. A new generator (a new
  // run) may make a list of the same height at the same address.
  std::vector<Span> platforms_;
  const void* spansRow_ = nullptr;
  std::size_t spansCount_ = 0;
  float spansY_ = 0.0f;
  engine::EntityId spansGenerator_{};
  float aimX_ = 0.0f;
  float aimError_ = 0.0f;
  int errorFrames_ = 0;
  int reactionFrames_ = 0;
  float heldAxis_ = 0.0f;
  bool touching_ = false;
};

}  // namespace dropshaft
