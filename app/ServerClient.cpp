/*
 * Connects the game to the online service. ServerPlay returns a factory, which the game calls with
 * its hooks; the factory joins them with the command line's settings and builds a ServerClient,
 * which owns the service and forwards the game's calls to it. ServerServices leads back from a
 * game to that service.
 */
#include "app/ServerClient.h"

#include <utility>

#include "engine/render/ScreenLayer.h"
#include "services/online/OnlineGameServices.h"
#include "services/online/OnlineServicesScreens.h"
#include "services/online/PlatformHttp.h"
#include "services/overlays/OverlayStyle.h"
#include "toolkit/SecureBytes.h"

namespace dropshaft {
namespace {

class ServerClient final : public OnlineClient {
 public:
  explicit ServerClient(services::online::OnlineGameServicesOptions options) : services_(std::move(options)) {}

  services::GameServices& Services() override { return services_; }
  bool FlushIfDirty() override { return services_.FlushIfDirty(); }
  bool Flush() override { return services_.Flush(); }
  void KeepRecordsInMemory() override { services_.KeepRecordsInMemory(); }
  void SubmitRun(const std::string& replay) override { services_.SubmitRun(replay); }
  void Drain(double seconds) override { services_.Drain(seconds); }
  std::unique_ptr<engine::ScreenLayer> OpenScreens(engine::Engine& engine,
                                                   const services::OverlayStyle& style) override {
    return std::make_unique<services::online::OnlineServicesScreens>(engine, services_, style);
  }

  const services::online::OnlineGameServices& Online() const { return services_; }

 private:
  services::online::OnlineGameServices services_;
};

}  // namespace

OnlinePlay ServerPlay(ServerClientOptions options) {
  // The factory keeps its own copy of the options and copies from it, so it could make more than
  // one client; the hooks belong to a single call and are moved.
  return OnlinePlay{.makeClient = [options = std::move(options)](OnlineClientHooks hooks) -> std::unique_ptr<OnlineClient> {
    services::online::OnlineGameServicesOptions o;
    o.serverUrl = options.serverUrl;
    o.catalog = std::move(hooks.catalog);
    o.dataFolder = std::move(hooks.dataFolder);
    o.playerName = options.playerName;
    o.randomBytes = Velmora::SecureBytes::Source();
    o.http = services::online::MakePlatformHttpClient();
    o.runBehindScore = std::move(hooks.runBehindScore);
    o.decodePicture = options.decodePicture;
    o.watchRun = std::move(hooks.watchRun);
    o.today = std::move(hooks.today);
    return std::make_unique<ServerClient>(std::move(o));
  }};
}

const services::online::OnlineGameServices* ServerServices(Game& game) {
  // The cast gives null both for a game without an online client and for a client of another type.
  // The pointer returned is borrowed and lives only as long as the game's client.
  const auto* client = dynamic_cast<const ServerClient*>(game.OnlineServices());
  return client ? &client->Online() : nullptr;
}

}  // namespace dropshaft
