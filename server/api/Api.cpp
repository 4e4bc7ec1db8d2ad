/*
 * Gives the route handlers their shared frame: the bearer token check, the transaction and the
 * answers for store failures. AsPlayer works inside InTransaction, so the session lookup and the
 * handler's work see one transaction, while AsTokenHolder opens none and leaves the reading to its
 * callback. Handlers refuse by returning a status of 400 or more, and that status alone decides
 * against a commit.
 */
#include "server/api/Api.h"

#include <spdlog/spdlog.h>

#include "server/api/Json.h"
#include "server/core/Clock.h"

namespace server {

void AddRoutes(Router& router, Api& api) {
  AddSessionRoutes(router, api);
  AddMeRoutes(router, api);
  AddRunRoutes(router, api);
  AddBoardRoutes(router, api);
  AddAchievementRoutes(router, api);
  AddAvatarRoutes(router, api);
  AddHealthRoutes(router, api);
  AddWebRoutes(router, api);
}

// A database that failed: 503, counted and logged.
static Response DatabaseFailed(Api& api, const StoreError& e) {
  spdlog::warn("database: {}", e.what());
  if (api.metrics) api.metrics->CountDatabaseError();
  Response r = ErrorResponse(MakeError(ErrorCode::Unavailable, "The database cannot be reached; try again soon."));
  r.headers.emplace_back("Retry-After", "1");
  return r;
}

Response InTransaction(Api& api, bool write, const std::function<Response(Transaction&)>& body) {
  // At most two attempts: the first StoreConflict starts over with a new transaction, the second
  // answers 503. So body may run twice, and what it does outside the transaction is not undone
  // between the runs.
  for (int attempt = 0;; ++attempt) {
    try {
      if (write && api.writes) {
        Response response;
        api.writes->Run([&](Transaction& tx) {
          response = body(tx);
          // The returned bool tells the group whether to keep this request's writes: a 200 is
          // kept, a 404 is not.
          return response.status < 400;
        });
        return response;
      }
      auto tx = api.store.Begin(write);
      Response response = body(*tx);
      // Skipping Commit is the whole rollback: the transaction is dropped at the end of this
      // scope.
      if (response.status < 400) tx->Commit();
      return response;
    } catch (const StoreConflict&) {
      if (attempt == 0) continue;
      return ErrorResponse(MakeError(ErrorCode::Unavailable, "The database is busy; try again."));
    } catch (const StoreError& e) {
      return DatabaseFailed(api, e);
    }
  }
}

// A 401 answer, with the header that says how to sign in.
static Response Unauthorized(const Error& error) {
  Response r = ErrorResponse(error);
  r.headers.emplace_back("WWW-Authenticate", "Bearer");
  return r;
}

// The request's bearer token, or Unauthorized when it sends none.
static Result<std::string> BearerToken(const Request& request) {
  constexpr std::string_view Bearer = "Bearer ";
  std::string_view header = request.authorization;
  if (!header.starts_with(Bearer))
    return MakeError(ErrorCode::Unauthorized, "Sign in first: this request needs a session token.");
  // "Bearer abc" gives "abc". The token is only cut out here; whether it is valid is for the
  // caller to find out.
  return std::string(header.substr(Bearer.size()));
}

Response AsPlayer(Api& api, const Request& request, bool write,
                  const std::function<Response(Transaction&, const std::string& accountId)>& body) {
  auto token = BearerToken(request);
  // Refused before a transaction is opened, so a request without a token costs the database
  // nothing.
  if (!token) return Unauthorized(token.Err());
  return InTransaction(api, write, [&](Transaction& tx) {
    auto account = api.accounts.Authenticate(tx, *token, NowMillis());
    if (!account) return Unauthorized(account.Err());
    int retryAfter = 0;
    // The limit is kept per account, so it can only be charged once Authenticate has named one.
    // Reads are not charged, and Take fills retryAfter for the header below.
    if (write && api.perAccount && !api.perAccount->Take(*account, retryAfter)) {
      Response r = ErrorResponse(MakeError(ErrorCode::RateLimited, "Too many changes from this account; try again soon."));
      r.headers.emplace_back("Retry-After", std::to_string(retryAfter));
      r.accountId = *account;
      return r;
    }
    Response r = body(tx, *account);
    // Set on refusals from body too, so the answer still carries the account it was for.
    r.accountId = *account;
    return r;
  });
}

Response AsTokenHolder(Api& api, const Request& request,
                       const std::function<std::optional<Response>(const std::string& tokenHash, std::int64_t now)>& body) {
  auto token = BearerToken(request);
  if (!token) return Unauthorized(token.Err());
  auto hash = Accounts::TokenHash(*token);
  if (!hash) return Unauthorized(hash.Err());
  try {
    auto response = body(*hash, NowMillis());
    // An empty optional means no session matched, which is a 401 and not a failure of the store.
    if (!response) return Unauthorized(Accounts::UnknownToken());
    return std::move(*response);
  } catch (const StoreError& e) {
    return DatabaseFailed(api, e);
  }
}

std::string AvatarUrl(const std::string& accountId) { return "/v1/avatars/" + accountId + ".png"; }

}  // namespace server
