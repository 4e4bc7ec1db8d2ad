#include "game/scenes/PlayerBadge.h"

#include <memory>

#include "engine/base/Image.h"
#include "game/clients/Clients.h"
#include "game/signin/GooglePlayLoginButton.h"

namespace dropshaft::scenes {

void PlayerBadge::Start() { Update(); }

void PlayerBadge::Update() {
  GooglePlayLoginButton* widget = badge.Get();
  if (widget == nullptr || showingPlayer_ || !Clients::HasGameServices()) return;
  services::GameServices& client = Clients::GameServices();
  if (!client.IsAuthenticated()) {
    if (!showingGuest_) widget->Set(GooglePlayLoginButton::PredefinedImage::GOOGLE_PLAY_LOGO, "Guest");
    showingGuest_ = true;
    return;
  }
  // The avatar comes a little after the sign-in; until then the name waits too.
  const engine::Image* avatar = client.AvatarImage();
  if (avatar == nullptr || avatar->Empty()) return;
  widget->Set(GooglePlayLoginButton::PredefinedImage::CUSTOM, client.UserName(),
              std::make_shared<const engine::Image>(*avatar));
  showingPlayer_ = true;
}

}  // namespace dropshaft::scenes
