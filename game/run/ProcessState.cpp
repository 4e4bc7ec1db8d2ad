/*
 * Clears what one game leaves in process-wide statics, so the next game made here does not inherit
 * it.
 */
#include "game/run/ProcessState.h"

#include "engine/base/Random.h"
#include "game/flow/RunResult.h"
#include "game/profile/ScoreController.h"
#include "game/profile/Settings.h"
#include "game/signin/GPGController.h"
#include "toolkit/Pcg.h"
#include "toolkit/Singletons.h"
#include "toolkit/Viewport.h"

namespace dropshaft {

void ResetProcessState(std::optional<std::uint64_t> seed) {
  Velmora::Singletons::Clear();
  Velmora::Viewport::ResetCache();
  Settings::Forget();
  ScoreController::Forget();
  GPGController::Forget();
  RunResult::Forget();
  // Without a seed both generators keep their current state; RunHost::BeginRun seeds them again
  // for each run.
  if (seed) {
    engine::Random::InitState(*seed);
    Velmora::Pcg::SeedDefault(*seed);
  }
}

}  // namespace dropshaft
