#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/base/Image.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"

namespace dropshaft {

// A simpler sign-in widget for scenes that drive it themselves: a caption
// and one of three images (the service's logo, a loading image or a custom
// picture such as an avatar), changed with a hide-then-show animation. Set
// says what to show; nothing in the game calls it.
//
// The animator's description must have the states "Idle" and "Hidden", take
// the triggers "Hide" and "Show", and end its hide animation with an event
// that calls OnHidden (see CreateGooglePlayLoginButton).
class GooglePlayLoginButton final : public engine::Component {
 public:
  enum class PredefinedImage : std::int32_t { NOTHING = 0, GOOGLE_PLAY_LOGO = 1, LOADING = 2, CUSTOM = 3 };
  // The same faces as GooglePlayGamesButton's; kept for scenes, unused here.
  enum class State : std::int32_t { LogIn = 0, LoggingIn = 1, FailedToLogIn = 2, LoggedIn = 3, LogOut = 4 };

  // Scene values.
  engine::Ref<engine::Animator> animator;
  engine::Ref<engine::Text> text;
  engine::Ref<engine::Entity> loadingImage;
  engine::Ref<engine::Entity> googlePlayLogoImage;
  engine::Ref<engine::UiImage> customImage;

  // The last Set has been applied and the animation has settled in "Idle".
  // False before the first Set has been applied.
  bool IsIdle() const;
  // The interactable flag of the button on this widget's entity (false, and
  // ignored, without one).
  bool Interactable() const;
  void SetInteractable(bool interactable);
  // Whether the image on this widget's entity takes pointer hits (false, and
  // ignored, without one).
  bool Raycast() const;
  void SetRaycast(bool raycast);

  // Shows `newText` with the image kind `image`; for CUSTOM, the custom image
  // shows `customTexture` (the whole picture), or nothing extra when it is
  // null. The change is applied once the widget has hidden, at once when it
  // is hidden already.
  void Set(PredefinedImage image, std::string newText, std::shared_ptr<const engine::Image> customTexture = nullptr);
  // Applies the waiting caption and image and starts showing them. Called by
  // the hide animation's closing event.
  void OnHidden();

  // Direct image switches: exactly one image or none is shown.
  void SetLogoImage();
  void SetLoadingImage();
  void SetCustomImage();
  void DisableImage();

  // Kept for scenes written against the other widget; they do nothing.
  void LogIn() {}
  void LoggingIn() {}
  void FailedToLogIn() {}
  void LoggedIn(std::shared_ptr<const engine::Image> /*avatar*/, const std::string& /*username*/) {}
  void LogOut() {}

  // What Set stored for OnHidden (tests and scenes may read it).
  const std::string& NewText() const { return newText_; }
  PredefinedImage WaitingImage() const { return predefinedImage_; }
  const engine::Sprite& CustomSprite() const { return customSprite_; }

 private:
  std::string newText_;
  PredefinedImage predefinedImage_ = PredefinedImage::NOTHING;
  engine::Sprite customSprite_;
  bool idle_ = false;
};

}  // namespace dropshaft
