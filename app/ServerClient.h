#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/base/Image.h"
#include "game/run/Game.h"

namespace services::online {
class OnlineGameServices;
}  // namespace services::online

namespace dropshaft {

// Our server's client, made for the game (--services online): the network
// client, the player of this device and the overlay screens.
struct ServerClientOptions {
  std::string serverUrl;
  std::string playerName;  // empty: the stored one, else a generated one
  // The platform's PNG reader, for the avatars.
  std::function<std::optional<engine::Image>(const std::string& png)> decodePicture;
};

// What the game plays against: it asks for its client through this.
OnlinePlay ServerPlay(ServerClientOptions options);

// The online game service behind a game's client, for the summary lines;
// none if the game plays offline.
const services::online::OnlineGameServices* ServerServices(Game& game);

}  // namespace dropshaft
