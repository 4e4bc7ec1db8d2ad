#include <charconv>

#include "server/api/Api.h"
#include "server/api/Json.h"
#include "server/core/Clock.h"

namespace server {
namespace {

Result<int> IntParam(const Request& request, const char* name, int fallback) {
  const auto it = request.query.find(name);
  if (it == request.query.end()) return fallback;
  int value = 0;
  const auto& text = it->second;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size())
    return MakeError(ErrorCode::BadRequest, std::string(name) + " must be a whole number.");
  return value;
}

// A board's answer, written straight as text: as the json value would dump
// it (the same fields, in its order), at a fraction of the cost, which was
// most of an around-me request's.
std::string BoardJson(const BoardView& view) {
  std::string out;
  out.reserve(64 + view.entries.size() * 200);
  out += "{\"board\":";
  AppendJsonString(out, view.board);
  out += ",\"entries\":[";
  for (std::size_t i = 0; i < view.entries.size(); ++i) {
    const auto& e = view.entries[i];
    if (i > 0) out.push_back(',');
    out += "{\"accountId\":";
    AppendJsonString(out, e.row.key.accountId);
    out += ",\"at\":";
    AppendJsonString(out, Iso8601(e.row.key.at));
    out += ",\"avatarUrl\":";
    AppendJsonString(out, AvatarUrl(e.row.key.accountId));
    out += ",\"name\":";
    AppendJsonString(out, e.row.name);
    out += ",\"rank\":";
    out += std::to_string(e.rank);
    out += ",\"runId\":";
    AppendJsonString(out, e.row.runId);
    out += ",\"score\":";
    out += std::to_string(e.row.key.score);
    out.push_back('}');
  }
  out.push_back(']');
  if (view.next) {
    out += ",\"next\":";
    AppendJsonString(out, *view.next);
  }
  out.push_back('}');
  return out;
}

}  // namespace

// GET /v1/boards/{board}?limit=N&cursor=C
static Response GetBoard(Api& api, Request& request) {
  auto limit = IntParam(request, "limit", 20);
  if (!limit) return ErrorResponse(limit.Err());
  std::optional<std::string> cursor;
  if (auto it = request.query.find("cursor"); it != request.query.end()) cursor = it->second;
  const std::string key = request.params["board"] + "\n" + std::to_string(*limit) + "\n" + cursor.value_or("");
  const auto build = [&] {
    return InTransaction(api, false, [&](Transaction& tx) {
      auto view = api.boards.Top(tx, request.params["board"], *limit, cursor);
      if (!view) return ErrorResponse(view.Err());
      return JsonResponse(200, BoardJson(*view));
    });
  };
  return api.boardPages ? api.boardPages->GetOrBuild(key, build) : build();
}

// GET /v1/boards/{board}/around-me?count=N
static Response GetBoardAroundMe(Api& api, Request& request) {
  auto count = IntParam(request, "count", 5);
  if (!count) return ErrorResponse(count.Err());
  return AsPlayer(api, request, false, [&](Transaction& tx, const std::string& accountId) {
    auto view = api.boards.AroundMe(tx, request.params["board"], accountId, *count);
    if (!view) return ErrorResponse(view.Err());
    return JsonResponse(200, BoardJson(*view));
  });
}

void AddBoardRoutes(Router& router, Api& api) {
  router.Add({"GET", "/v1/boards/{board}", [&api](Request& r) { return GetBoard(api, r); }});
  router.Add({"GET", "/v1/boards/{board}/around-me", [&api](Request& r) { return GetBoardAroundMe(api, r); }});
}

}  // namespace server
