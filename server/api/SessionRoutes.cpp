/*
 * Signs a device in over HTTP, and builds the account JSON that the /v1/me routes answer with too.
 * The request's form is checked first; SignInDevice then does its work inside one transaction.
 */
#include "server/api/Api.h"
#include "server/api/Json.h"
#include "server/core/Clock.h"

namespace server {

nlohmann::json AccountJson(const AccountRecord& account) {
  return {{"accountId", account.id}, {"name", account.name}, {"avatarUrl", AvatarUrl(account.id)}};
}

// POST /v1/sessions/device {"deviceId","secret","name"?}
static Response PostSessionsDevice(Api& api, Request& request) {
  auto body = ParseObject(request.body);
  if (!body) return ErrorResponse(body.Err());
  const auto deviceId = body->find("deviceId");
  const auto secret = body->find("secret");
  if (deviceId == body->end() || !deviceId->is_string() || secret == body->end() || !secret->is_string())
    return ErrorResponse(MakeError(ErrorCode::BadRequest, "deviceId and secret are required texts."));
  // A missing name is passed on as nullopt, and a new account then gets a generated one.
  auto name = OptionalText(*body, "name");
  if (!name) return ErrorResponse(name.Err());
  return InTransaction(api, true, [&](Transaction& tx) {
    auto signedIn = api.accounts.SignInDevice(tx, deviceId->get<std::string>(), secret->get<std::string>(), *name,
                                              NowMillis());
    if (!signedIn) return ErrorResponse(signedIn.Err());
    nlohmann::json answer = AccountJson(signedIn->account);
    // The store is given only the token's hash, so a client that loses this answer has to sign in
    // again for another token.
    answer["token"] = signedIn->token;
    answer["expiresAt"] = Iso8601(signedIn->expiresAt);
    Response r = JsonResponse(200, answer);
    r.accountId = signedIn->account.id;
    return r;
  });
}

void AddSessionRoutes(Router& router, Api& api) {
  router.Add({"POST", "/v1/sessions/device", [&api](Request& r) { return PostSessionsDevice(api, r); }});
}

}  // namespace server
