#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/input/InputState.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiSystem.h"

namespace overlay_test {

// Calls a client's Update from the frame loop with the frame's unscaled
// time, once the screens had the input, as the game's own pump does.
class ClientPump final : public engine::FrameHook {
 public:
  ClientPump(engine::Engine& engine, std::function<void(float)> update) : engine_(&engine), update_(std::move(update)) {
    engine.AddHook(this, engine::HookPlace::Callbacks);
  }
  ~ClientPump() override { engine_->RemoveHook(this); }
  void AfterInput(engine::Engine& e) override { update_(e.Clock().unscaledDeltaTime); }

 private:
  engine::Engine* engine_;
  std::function<void(float)> update_;
};

// Counts the back-key presses the game's components still see.
struct BackKeyReader : engine::Component {
  int presses = 0;
  void Update() override {
    if (GetEngine().Input().GetKeyDown(engine::Key::Escape)) ++presses;
  }
};

// The game under an overlay: a UI system with one button over the whole
// screen, and a component that reads the back key.
class GameUnderOverlay {
 public:
  explicit GameUnderOverlay(engine::Engine& engine) : ui(engine) {
    engine::Canvas& canvas = engine::CreateCanvas(engine, "game");
    canvas.referenceResolution = {static_cast<float>(engine.ScreenWidth()), static_cast<float>(engine.ScreenHeight())};
    engine::Entity& e = engine::CreateUiElement(engine, canvas.GetEntity().Id(), "everywhere");
    e.GetComponent<engine::RectTransform>()->Stretch();
    e.AddComponent<engine::UiImage>();
    e.AddComponent<engine::Button>().onClick.AddListener([this] { ++clicks; });
    backKey = &engine.CreateEntity("backKey").AddComponent<BackKeyReader>();
  }

  engine::UiSystem ui;
  int clicks = 0;
  BackKeyReader* backKey = nullptr;
};

// The pointer position (y up) of the centre of a screen rectangle (y down).
inline engine::Vector2 CentreOf(const engine::RectF& r, float screenHeight) {
  return {r.x + r.w * 0.5f, screenHeight - (r.y + r.h * 0.5f)};
}

}  // namespace overlay_test
