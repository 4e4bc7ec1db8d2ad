/*
 * Keeps the captions of the settings panel in step with the settings. Clicks and settings events
 * lead to the same Refresh, which rereads the current values and rewrites the words, so no handler
 * has to track what changed. The bloom and comfort buttons also flip their own value here, while
 * the music and sound handlers merely refresh. The event listeners are removed on destruction.
 */
#include "game/flow/SettingsWords.h"

#include "engine/application/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Entity.h"
#include "game/profile/Comfort.h"
#include "game/profile/Settings.h"
#include "game/sound/Haptics.h"
#include "game/world/InputController.h"
#include "toolkit/Singletons.h"

namespace dropshaft {
namespace {
engine::Text* CaptionOf(engine::Ref<engine::Button>& button) {
  engine::Button* b = button.Get();
  return b == nullptr ? nullptr : b->GetEntity().GetComponentInChildren<engine::Text>();
}
void Say(engine::Ref<engine::Button>& button, const char* name, bool on) {
  if (engine::Text* caption = CaptionOf(button)) caption->text = std::string(name) + (on ? " ON" : " OFF");
}
void OnClick(engine::Ref<engine::Button>& button, std::function<void()> action) {
  if (engine::Button* b = button.Get()) b->onClick.AddListener(std::move(action));
}
}  // namespace

void SettingsWords::Start() {
  musicListener_ = Settings::musicChanged.AddListener([this] { Refresh(); });
  soundListener_ = Settings::soundChanged.AddListener([this] { Refresh(); });
  modeListener_ = Settings::inputModeChanged.AddListener([this] { Refresh(); });
  // Added after the panel's own handlers: the words follow what they did.
  OnClick(musicButton, [this] { Refresh(); });
  OnClick(soundButton, [this] { Refresh(); });
  OnClick(bloomButton, [this] {
    engine::Application& app = GetEngine().App();
    app.SetBloom(!app.Bloom());
    Refresh();
  });
  OnClick(reducedMotionButton, [this] {
    Comfort::SetReducedMotion(!Comfort::ReducedMotion());
    Refresh();
  });
  OnClick(largerTextButton, [this] {
    Comfort::SetLargerText(!Comfort::LargerText());
    Refresh();
  });
  OnClick(hapticsButton, [this] {
    Comfort::SetHaptics(!Comfort::Haptics());
    // Read back after the flip, so the buzz comes when haptics turn on and not when they turn off.
    if (Comfort::Haptics()) GetEngine().App().Vibrate(Haptics::kSwitchedOnMs);
    Refresh();
  });
  // The events report later changes only; this call fills in the words for the first time.
  Refresh();
}

void SettingsWords::OnDestroy() {
  // The listeners capture this component, so they must not stay on the shared events after it is
  // gone. An id of -1 means Start never added that listener.
  if (musicListener_ >= 0) Settings::musicChanged.RemoveListener(musicListener_);
  if (soundListener_ >= 0) Settings::soundChanged.RemoveListener(soundListener_);
  if (modeListener_ >= 0) Settings::inputModeChanged.RemoveListener(modeListener_);
}

void SettingsWords::Refresh() {
  Say(musicButton, "MUSIC", Settings::Music());
  Say(soundButton, "SOUND", Settings::Sound());
  if (engine::Text* caption = CaptionOf(bloomButton)) caption->text = GetEngine().App().Bloom() ? "ON" : "OFF";
  Say(reducedMotionButton, "LESS MOTION", Comfort::ReducedMotion());
  Say(largerTextButton, "LARGER TEXT", Comfort::LargerText());
  Say(hapticsButton, "HAPTICS", Comfort::Haptics());

  const InputController* input = Velmora::Singletons::Get<InputController>();
  // With no input controller a sensor is assumed, so the "no sensor" words need a controller that
  // reports tilt as unsupported.
  const bool sensor = input == nullptr || input->IsTiltModeSupported();
  // The controller's current mode is preferred; the stored mode stands in when there is no
  // controller.
  const InputMode mode = input != nullptr ? input->GetInputMode() : Settings::GetInputMode();
  const bool tilt = sensor && mode == InputMode::TILT;
  if (engine::Text* label = tiltSensitivityLabel.Get()) {
    label->text = sensor ? tiltSensitivityWords : noSensorWords;
    // Dimmed only when a sensor exists but another mode steers: alpha is then 0.35 by default.
    // Without a sensor the label stays at 1.0, since it carries the explanation.
    label->color.a = tilt ? 1.0f : sensor ? dimmedAlpha : 1.0f;
  }
  for (auto& ref : tiltSensitivityButtons) {
    engine::Button* b = ref.Get();
    if (b == nullptr) continue;
    b->interactable = tilt;
  }
}

}  // namespace dropshaft
