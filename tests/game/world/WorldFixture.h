#pragma once

// Small pieces the world tests build their scenes from: a main camera, a
// platform template, and a sound table whose plays can be observed.

#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"
#include "engine/physics/Collider2D.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "game/profile/Settings.h"
#include "game/sound/AudioController.h"

namespace world_test {

// A 900 x 1600 screen with an orthographic half height of 5 gives a view
// 5.625 wide and 10 high.
inline constexpr int kScreenWidth = 900;
inline constexpr int kScreenHeight = 1600;
inline constexpr float kViewHalfWidth = 2.8125f;

inline engine::Entity& MakeMainCamera(engine::Engine& e, float y = 0.0f) {
  engine::Entity& cam = e.CreateEntity("Main Camera");
  cam.SetTag("MainCamera");
  cam.GetTransform().SetPosition({0, y, -10});
  cam.AddComponent<engine::Camera>().orthographicSize = 5;
  return cam;
}

inline constexpr float kPlatformHeight = 0.3f;
inline const engine::Color kTemplateColor{0.5f, 0.5f, 0.5f, 1.0f};

// What the level generator needs of a platform: a sprite, a box and the tag.
inline void PlatformTemplate(engine::Entity& p) {
  p.SetTag("Platform");
  engine::SpriteRendererDef def;
  def.color = kTemplateColor;
  def.size = {1.0f, kPlatformHeight};
  p.AddComponent<engine::SpriteRenderer>(def);
  p.AddComponent<engine::BoxCollider2D>(engine::Vector2{1.0f, kPlatformHeight});
}

// An in-memory preference store for the stored settings, current while it
// lives. Declare it before the TestWorld: components read and write settings
// until the engine's last OnDestroy.
class Prefs {
 public:
  Prefs() : scope_(store_) { dropshaft::Settings::Forget(); }
  ~Prefs() { dropshaft::Settings::Forget(); }
  Prefs(const Prefs&) = delete;
  Prefs& operator=(const Prefs&) = delete;

 private:
  engine::PrefsStore store_;
  engine::ScopedPlayerPrefs scope_;
};

// A registered sound controller with records 0 to 7 (each a short silent
// clip) and group 0 of sounds 6 and 7. Needs a preference store (Prefs).
class SoundBoard {
 public:
  static constexpr double kClipSeconds = 0.05;  // three frames at 60 per second

  explicit SoundBoard(engine::Engine& e) {
    engine::Entity& entity = e.CreateEntity("Audio");
    audio_ = &entity.AddComponent<dropshaft::AudioController>();
    const int frames = static_cast<int>(kClipSeconds * 8000);
    auto clip = engine::AudioClip::FromFloat("blip", 8000, 1, std::vector<float>(static_cast<std::size_t>(frames)));
    for (int id = 0; id < 8; ++id) {
      dropshaft::Sound sound;
      sound.id = id;
      sound.audio = clip;
      audio_->sounds.push_back(sound);
    }
    audio_->soundGroups.push_back(dropshaft::SoundsGroup{"reward", 0, {6, 7}});
  }

  dropshaft::AudioController& Audio() { return *audio_; }
  bool Playing(int id) const { return audio_->IsSoundPlaying(id); }
  // Ids playing now, in order.
  std::vector<int> PlayingIds() const {
    std::vector<int> ids;
    for (int id = 0; id < 8; ++id)
      if (Playing(id)) ids.push_back(id);
    return ids;
  }

 private:
  dropshaft::AudioController* audio_;
};

}  // namespace world_test
