/*
 * Compares a snapshot of the controller and the run with the last one told, and sends levels only
 * when the two differ.
 */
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
  AudioController* controller = Velmora::Singletons::Get<AudioController>();
  const int rows = run != nullptr ? run->RowsReached() : 0;
  if (told_ == Told{controller->LayerLevelsStamp(), controller->musicLayers.size(), run != nullptr, rows}) return;
  const MusicDepth::Levels levels = run != nullptr ? MusicDepth::AtRows(rows) : MusicDepth::InMenu();
  controller->SetMusicLayerLevels(levels);
  controller->SetInRun(run != nullptr);
  // The stamp is read again because the calls above may have moved it; keeping the earlier value
  // could make the next frame look changed.
  told_ = {controller->LayerLevelsStamp(), controller->musicLayers.size(), run != nullptr, rows};
}

}  // namespace dropshaft
