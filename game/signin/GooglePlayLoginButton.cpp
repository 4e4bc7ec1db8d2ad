/*
 * Shows a caption with one image or none, and changes them only while the widget is hidden. Set
 * stores the new content and triggers the hide animation; OnHidden copies it to the scene parts
 * and triggers the show animation. The idle flag is false from Set until OnHidden has applied the
 * content, so a caller can tell when a change is still waiting.
 */
#include "game/signin/GooglePlayLoginButton.h"

#include <utility>

#include "engine/core/Entity.h"
#include "engine/ui/Button.h"

namespace dropshaft {
namespace {

// Two overloads because two of the pictures are held as entities and the custom one as a UiImage;
// both end in switching an entity on or off.
void SetShown(const engine::Ref<engine::Entity>& part, bool shown) {
  if (engine::Entity* e = part.Get()) e->SetActive(shown);
}

void SetShown(const engine::Ref<engine::UiImage>& part, bool shown) {
  if (engine::UiImage* image = part.Get()) image->GetEntity().SetActive(shown);
}

}  // namespace

// Both tests are needed. Just after Set the animator may still be in "Idle" with the old content,
// and just after OnHidden the flag is true while the show animation is still to play. Without an
// animator the answer is false.
bool GooglePlayLoginButton::IsIdle() const { return idle_ && animator && animator->IsInState("Idle"); }

bool GooglePlayLoginButton::Interactable() const {
  const auto* b = GetEntity().GetComponent<engine::Button>();
  return b != nullptr && b->interactable;
}

void GooglePlayLoginButton::SetInteractable(bool interactable) {
  if (auto* b = GetEntity().GetComponent<engine::Button>()) b->interactable = interactable;
}

bool GooglePlayLoginButton::Raycast() const {
  const auto* image = GetEntity().GetComponent<engine::UiImage>();
  return image != nullptr && image->raycastTarget;
}

void GooglePlayLoginButton::SetRaycast(bool raycast) {
  if (auto* image = GetEntity().GetComponent<engine::UiImage>()) image->raycastTarget = raycast;
}

void GooglePlayLoginButton::Set(PredefinedImage image, std::string newText,
                                std::shared_ptr<const engine::Image> customTexture) {
  idle_ = false;
  if (customTexture && !customTexture->Empty()) {
    // Width and height are read before customTexture is moved into the sprite on the next
    // statement.
    const engine::RectF whole{0.0f, 0.0f, static_cast<float>(customTexture->width),
                              static_cast<float>(customTexture->height)};
    customSprite_ = engine::Sprite::Create(std::move(customTexture), whole, {0.0f, 0.0f});
  } else {
    // Cleared for a null or empty picture, so that one from an earlier Set does not come back.
    customSprite_ = {};
  }
  newText_ = std::move(newText);
  predefinedImage_ = image;
  // A Set made while the widget is still hiding overwrites the stored values and triggers again,
  // so only the last content is applied.
  if (!animator || animator->IsInState("Hidden")) {
    // Hidden already (or nothing animates): apply now and show.
    OnHidden();
    return;
  }
  animator->fireEvents = true;
  animator->SetTrigger("Hide");
}

void GooglePlayLoginButton::OnHidden() {
  if (text) text->text = newText_;
  // The image kind picks one of the four switches below, each of which sets all three parts and so
  // works whatever was shown before.
  switch (predefinedImage_) {
    case PredefinedImage::NOTHING:
      DisableImage();
      break;
    case PredefinedImage::GOOGLE_PLAY_LOGO:
      SetLogoImage();
      break;
    case PredefinedImage::LOADING:
      SetLoadingImage();
      break;
    case PredefinedImage::CUSTOM:
      SetCustomImage();
      break;
    default:
      break;
  }
  if (animator) {
    // Switched off once the change is applied; the next Set that has to hide the widget turns
    // events on again.
    animator->fireEvents = false;
    // See GooglePlayGamesButton::OnHidden: a "Hide" set while hiding has
    // been served by the change just applied.
    animator->ResetTrigger("Hide");
    animator->SetTrigger("Show");
  }
  idle_ = true;
}

void GooglePlayLoginButton::DisableImage() {
  SetShown(loadingImage, false);
  SetShown(googlePlayLogoImage, false);
  SetShown(customImage, false);
}

void GooglePlayLoginButton::SetLogoImage() {
  SetShown(loadingImage, false);
  SetShown(googlePlayLogoImage, true);
  SetShown(customImage, false);
}

void GooglePlayLoginButton::SetLoadingImage() {
  SetShown(loadingImage, true);
  SetShown(googlePlayLogoImage, false);
  SetShown(customImage, false);
}

void GooglePlayLoginButton::SetCustomImage() {
  SetShown(loadingImage, false);
  SetShown(googlePlayLogoImage, false);
  // Given its sprite before its entity is switched on, so it does not appear with the earlier
  // picture.
  if (customImage) customImage->overrideSprite = customSprite_;
  SetShown(customImage, true);
}

}  // namespace dropshaft
