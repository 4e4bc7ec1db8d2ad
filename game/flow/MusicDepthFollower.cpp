#include "game/flow/MusicDepthFollower.h"

#include "engine/core/Engine.h"
#include "game/flow/InGameUIController.h"
#include "game/sound/AudioController.h"
#include "game/sound/MusicDepth.h"
#include "toolkit/Singletons.h"

namespace dropshaft {

void MusicDepthFollower::Update() {
  if (!Velmora::Singletons::Has<AudioController>()) return;
  const auto* run = run_.Get(GetEngine());
  const MusicDepth::Levels levels = run != nullptr ? MusicDepth::AtRows(run->RowsReached()) : MusicDepth::InMenu();
  AudioController* controller = Velmora::Singletons::Get<AudioController>();
  controller->SetMusicLayerLevels(levels);
  controller->SetInRun(run != nullptr);
}

}  // namespace dropshaft
