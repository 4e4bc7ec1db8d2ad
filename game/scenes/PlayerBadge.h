#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "services/GameServices.h"

namespace dropshaft {
class GooglePlayLoginButton;
}

namespace dropshaft::scenes {

// The signed-in player's badge in the corner of the game scene: the login
// widget showing the player's avatar and name once the game service has
// them (with OFFLINE, REFUSED or CONNECTING beside the name while the game
// does not reach its server), the service's logo and "Guest" while nobody
// is signed in. It only
// reads the client; signing in and out happens at the menu.
class PlayerBadge : public engine::Component {
 public:
  engine::Ref<GooglePlayLoginButton> badge;

  void Start() override;
  void Update() override;

 private:
  bool showingPlayer_ = false;
  bool showingGuest_ = false;
  services::ServiceLink shownLink_ = services::ServiceLink::Local;
};

}  // namespace dropshaft::scenes
