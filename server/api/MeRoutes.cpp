/*
 * Reads and renames the signed-in player's own account. The account id comes from AsPlayer, not
 * from the path or the body, so a request has no field that could name another account.
 */
#include "server/api/Api.h"
#include "server/api/Json.h"

namespace server {

// GET /v1/me
static Response GetMe(Api& api, Request& request) {
  return AsPlayer(api, request, false, [&](Transaction& tx, const std::string& accountId) {
    auto account = api.accounts.Find(tx, accountId);
    if (!account) return ErrorResponse(account.Err());
    return JsonResponse(200, AccountJson(*account));
  });
}

// PATCH /v1/me {"name"}
static Response PatchMe(Api& api, Request& request) {
  // The body is checked before AsPlayer is called, so a malformed one gets BadRequest whether or
  // not the caller is signed in.
  auto body = ParseObject(request.body);
  if (!body) return ErrorResponse(body.Err());
  const auto name = body->find("name");
  if (name == body->end() || !name->is_string())
    return ErrorResponse(MakeError(ErrorCode::BadRequest, "name is a required text."));
  return AsPlayer(api, request, true, [&](Transaction& tx, const std::string& accountId) {
    auto account = api.accounts.Rename(tx, accountId, name->get<std::string>());
    if (!account) return ErrorResponse(account.Err());
    return JsonResponse(200, AccountJson(*account));
  });
}

void AddMeRoutes(Router& router, Api& api) {
  router.Add({"GET", "/v1/me", [&api](Request& r) { return GetMe(api, r); }});
  router.Add({"PATCH", "/v1/me", [&api](Request& r) { return PatchMe(api, r); }});
}

}  // namespace server
