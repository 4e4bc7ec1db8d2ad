/*
 * Lists a player's achievements, unlocks one or adds steps to one. The two writing handlers check
 * the body before they call AsPlayer, so a malformed request is refused before its token is looked
 * at or a transaction opened. The achievement work then runs inside AsPlayer's transaction, which
 * an error answer rolls back.
 */
#include "server/api/Api.h"
#include "server/api/Json.h"

namespace server {
namespace {

nlohmann::json AchievementJson(const AchievementView& a) {
  return {{"id", a.entry.id},
          {"name", a.entry.name},
          {"description", a.entry.description},
          {"steps", a.entry.steps},
          {"progress", a.progress},
          {"unlocked", a.unlocked}};
}

}  // namespace

// GET /v1/achievements
static Response GetAchievements(Api& api, Request& request) {
  return AsPlayer(api, request, false, [&](Transaction& tx, const std::string& accountId) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& a : api.achievements.List(tx, accountId)) list.push_back(AchievementJson(a));
    return JsonResponse(200, {{"achievements", std::move(list)}});
  });
}

// POST /v1/achievements/{id}/unlock {"requestId"?}
static Response PostAchievementUnlock(Api& api, Request& request) {
  std::optional<std::string> requestId;
  // ParseObject would refuse an empty body as not JSON, so it is skipped here and means no
  // requestId, as {} does.
  if (!request.body.empty()) {
    auto body = ParseObject(request.body);
    if (!body) return ErrorResponse(body.Err());
    auto id = OptionalText(*body, "requestId");
    if (!id) return ErrorResponse(id.Err());
    requestId = *id;
  }
  // The callback can run a second time after a StoreConflict, so it must leave its captures, such
  // as requestId, intact.
  return AsPlayer(api, request, true, [&](Transaction& tx, const std::string& accountId) {
    auto view = api.achievements.Unlock(tx, accountId, request.params["id"], requestId);
    if (!view) return ErrorResponse(view.Err());
    return JsonResponse(200, AchievementJson(*view));
  });
}

// POST /v1/achievements/{id}/increment {"steps","requestId"}
static Response PostAchievementIncrement(Api& api, Request& request) {
  auto body = ParseObject(request.body);
  if (!body) return ErrorResponse(body.Err());
  const auto steps = body->find("steps");
  // The test is on the JSON type: 3 passes, while 3.0 and "3" are refused.
  if (steps == body->end() || !steps->is_number_integer())
    return ErrorResponse(MakeError(ErrorCode::BadRequest, "steps is a required whole number."));
  auto requestId = OptionalText(*body, "requestId");
  if (!requestId) return ErrorResponse(requestId.Err());
  const auto count = steps->get<std::int64_t>();
  // Clamping comes before the cast because a 64-bit count may not fit an int: 5000000000 becomes
  // 1000000, and -7 becomes -1, still negative for Increment to see.
  const int clamped = count < 0 ? -1 : count > 1000000 ? 1000000 : static_cast<int>(count);
  return AsPlayer(api, request, true, [&](Transaction& tx, const std::string& accountId) {
    auto view = api.achievements.Increment(tx, accountId, request.params["id"], clamped, *requestId);
    if (!view) return ErrorResponse(view.Err());
    return JsonResponse(200, AchievementJson(*view));
  });
}

// The handlers hold api by reference, so it must outlive the router.
void AddAchievementRoutes(Router& router, Api& api) {
  router.Add({"GET", "/v1/achievements", [&api](Request& r) { return GetAchievements(api, r); }});
  router.Add({"POST", "/v1/achievements/{id}/unlock", [&api](Request& r) { return PostAchievementUnlock(api, r); }});
  router.Add(
      {"POST", "/v1/achievements/{id}/increment", [&api](Request& r) { return PostAchievementIncrement(api, r); }});
}

}  // namespace server
