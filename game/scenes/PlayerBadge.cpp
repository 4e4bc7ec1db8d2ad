#include "game/scenes/PlayerBadge.h"

#include <memory>
#include <string>

#include "engine/base/Image.h"
#include "game/clients/Clients.h"
#include "game/signin/GooglePlayLoginButton.h"

namespace dropshaft::scenes {

void PlayerBadge::Start() { Update(); }

namespace {

// The player's name, and how the game stands with its server when it is not
// plainly online: the badge is where a player sees that runs are waiting.
std::string Caption(const services::GameServices& client) {
  switch (client.Link()) {
    case services::ServiceLink::Offline: return client.UserName() + " \u00b7 OFFLINE";
    case services::ServiceLink::Refused: return client.UserName() + " \u00b7 REFUSED";
    case services::ServiceLink::Connecting: return client.UserName() + " \u00b7 CONNECTING";
    default: return client.UserName();
  }
}

}  // namespace

void PlayerBadge::Update() {
  GooglePlayLoginButton* widget = badge.Get();
  if (widget == nullptr || !Clients::HasGameServices()) return;
  services::GameServices& client = Clients::GameServices();
  if (showingPlayer_) {
    if (client.IsAuthenticated() && client.Link() != shownLink_ && widget->IsIdle()) {
      shownLink_ = client.Link();
      const engine::Image* avatar = client.AvatarImage();
      widget->Set(GooglePlayLoginButton::PredefinedImage::CUSTOM, Caption(client),
                  avatar != nullptr ? std::make_shared<const engine::Image>(*avatar) : nullptr);
    }
    return;
  }
  if (!client.IsAuthenticated()) {
    if (!showingGuest_) widget->Set(GooglePlayLoginButton::PredefinedImage::GOOGLE_PLAY_LOGO, "Guest");
    showingGuest_ = true;
    return;
  }
  // The avatar comes a little after the sign-in; until then the name waits too.
  const engine::Image* avatar = client.AvatarImage();
  if (avatar == nullptr || avatar->Empty()) return;
  shownLink_ = client.Link();
  widget->Set(GooglePlayLoginButton::PredefinedImage::CUSTOM, Caption(client),
              std::make_shared<const engine::Image>(*avatar));
  showingPlayer_ = true;
}

}  // namespace dropshaft::scenes
