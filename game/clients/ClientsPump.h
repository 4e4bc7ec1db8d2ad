#pragma once

#include "engine/core/Engine.h"

namespace dropshaft {

// Delivers the online clients' answers from the frame loop: in every frame,
// right after input is polled, it calls Update on the installed game-services
// and rewarded-video clients (see Clients) with the frame's unscaled time, so
// their callbacks run on the main thread before any component's Start or
// Update of that frame. Frames while no client is installed are skipped.
//
// Construct it once the engine exists; it joins the engine's frame and
// leaves it when destroyed, so it must not outlive the engine.
class ClientsPump final : public engine::FrameHook {
 public:
  explicit ClientsPump(engine::Engine& engine);
  ~ClientsPump() override;
  ClientsPump(const ClientsPump&) = delete;
  ClientsPump& operator=(const ClientsPump&) = delete;

  void AfterInput(engine::Engine& engine) override;

 private:
  engine::Engine* engine_;
};

}  // namespace dropshaft
