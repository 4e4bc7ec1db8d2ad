#include "game/run/PlayReplay.h"

#include <memory>

#include "engine/application/Application.h"
#include "engine/core/Engine.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/NullPainter.h"
#include "game/run/Game.h"

namespace dropshaft {

RunReport PlayReplay(const Replay& replay) { return PlayReplay(Replay(replay)); }

RunReport PlayReplay(Replay&& replay) {
  GameOptions options = GameOptions::ForReplay(std::move(replay));
  // A verification draws nothing.
  options.framesDrawn = false;
  engine::NullPainter painter(options.screenWidth, options.screenHeight);
  // Nobody plays along: the replay's input is all there is.
  Game game(std::move(options), painter, std::make_unique<engine::ScriptedInput>());
  game.Boot();
  // The input is finite, so the run ends; a replay whose menu quits the
  // game before the run began reports an empty run.
  while (!game.ReplayDone() && !game.Engine().App().QuitRequested()) game.Step();
  game.Finish();
  return game.ReplayReport().value_or(RunReport{});
}

}  // namespace dropshaft
