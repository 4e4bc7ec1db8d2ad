/*
 * Serves an account's picture as a PNG, made from its id on each request.
 */
#include "server/api/Api.h"
#include "server/api/Json.h"
#include "server/core/Avatar.h"

namespace server {

// GET /v1/avatars/{accountId}.png
static Response GetAvatar(Api& api, Request& request) {
  return InTransaction(api, false, [&](Transaction& tx) {
    // The picture needs only the id, yet the account is looked up first so that an unknown id gets
    // an error instead of a picture.
    auto account = api.accounts.Find(tx, request.params["accountId"]);
    if (!account) return ErrorResponse(account.Err());
    Response r;
    r.contentType = "image/png";
    r.body = Avatar::Png(account->id);
    // An account's picture follows from its id alone and never changes.
    r.headers.emplace_back("Cache-Control", "public, max-age=86400");
    // Lets pages of any origin read the picture; the route asks for no token either.
    r.headers.emplace_back("Access-Control-Allow-Origin", "*");
    return r;
  });
}

void AddAvatarRoutes(Router& router, Api& api) {
  router.Add({"GET", "/v1/avatars/{accountId}.png", [&api](Request& r) { return GetAvatar(api, r); }});
}

}  // namespace server
