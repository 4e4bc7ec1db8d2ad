#include "game/run/ReplayPlayer.h"

#include "engine/core/Engine.h"
#include "engine/input/TapeInput.h"
#include "game/identity/SceneIndex.h"

namespace dropshaft {

void ReplayPlayer::Start(engine::Engine& engine, engine::TapeInput& tape) {
  engine::InputTape frames{replay_.lead};
  frames.Append(replay_.frames);
  // The tape holds the input from now on; the replay keeps the rest of
  // what it says (the run it claims, its seed and settings).
  replay_.frames.Clear();
  tape.Play(std::move(frames));
  engine.LoadScene(SceneIndex::Game);
}

}  // namespace dropshaft
