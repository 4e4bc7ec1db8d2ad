#include "game/run/ReplayPlayer.h"

#include "engine/core/Engine.h"
#include "engine/input/TapeInput.h"
#include "game/identity/SceneIndex.h"

namespace dropshaft {

void ReplayPlayer::Start(engine::Engine& engine, engine::TapeInput& tape) {
  // The tape holds the input from now on, taken over as it is joined to the
  // lead frame; the replay keeps the rest of what it says (the run it
  // claims, its seed and settings).
  engine::InputTape frames{replay_.lead};
  frames.Append(std::move(replay_.frames));
  tape.Play(std::move(frames));
  engine.LoadScene(SceneIndex::Game);
}

}  // namespace dropshaft
