#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "server/core/Accounts.h"
#include "server/core/Achievements.h"
#include "server/core/Boards.h"
#include "server/core/Runs.h"
#include "server/http/Message.h"
#include "server/http/Metrics.h"
#include "server/http/RateLimiter.h"
#include "server/http/ResponseCache.h"
#include "server/http/Router.h"
#include "server/http/StaticFiles.h"
#include "server/store/GroupCommit.h"
#include "server/store/GroupReads.h"
#include "server/store/Store.h"

namespace server {

// What the routes stand on. Lives as long as the server.
struct Api {
  Store& store;
  GroupCommit* writes = nullptr;  // where writing requests are committed, in groups; without it each alone
  Accounts accounts{};
  Runs runs;
  Boards boards{};
  Achievements achievements;
  std::function<void()> runQueued{};  // wakes the verifiers
  StaticFiles web{""};              // the browser build, when there is one
  Metrics* metrics = nullptr;
  RateLimiter* perAccount = nullptr;  // the writes one account may make
  ResponseCache* boardPages = nullptr;  // boards' pages, for a moment
  GroupReads* reads = nullptr;  // where around-me is read, in groups; without it each alone
  std::function<std::size_t()> openConnections{};
};

// Every route of the API, added to `router`. Each route function lives in
// the file named for its path (SessionRoutes.cpp, RunRoutes.cpp, ...).
void AddRoutes(Router& router, Api& api);
void AddSessionRoutes(Router& router, Api& api);
void AddMeRoutes(Router& router, Api& api);
void AddRunRoutes(Router& router, Api& api);
void AddBoardRoutes(Router& router, Api& api);
void AddAchievementRoutes(Router& router, Api& api);
void AddAvatarRoutes(Router& router, Api& api);
void AddHealthRoutes(Router& router, Api& api);
void AddWebRoutes(Router& router, Api& api);

// Runs `body` in one transaction: committed when it answers with a status
// below 400, rolled back otherwise, so a refused request leaves nothing
// behind. A database that fails is 503; a uniqueness race is tried once
// more from the start. A writing request's transaction is its part of a
// group's (api.writes): all its writes kept or none, and answered only
// once the group's commit returned.
Response InTransaction(Api& api, bool write, const std::function<Response(Transaction&)>& body);

// The same, for a route that needs a signed-in player: the bearer token is
// checked inside the transaction, and `body` gets the account id.
Response AsPlayer(Api& api, const Request& request, bool write,
                  const std::function<Response(Transaction&, const std::string& accountId)>& body);

// The same for a read that finds the token's holder itself, in the read's
// own statement (one round trip to the database where there were two):
// `body` gets the token's hash and the time, reads (a StoreError thrown is
// 503), and gives the answer with its accountId set, or nothing when the
// store holds no such unexpired token.
Response AsTokenHolder(Api& api, const Request& request,
                       const std::function<std::optional<Response>(const std::string& tokenHash, std::int64_t now)>& body);

std::string AvatarUrl(const std::string& accountId);
// An account as /v1/me and the sign-in answer show it.
nlohmann::json AccountJson(const AccountRecord& account);

}  // namespace server
