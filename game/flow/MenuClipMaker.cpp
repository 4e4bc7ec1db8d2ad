/*
 * Asks for one prepared clip per frame and disables itself at the first false.
 */
#include "game/flow/MenuClipMaker.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"

namespace dropshaft {

void MenuClipMaker::Update() {
  if (!GetEngine().Audio().MakeOnePreparedClip()) SetEnabled(false);
}

}  // namespace dropshaft
