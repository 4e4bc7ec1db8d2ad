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

// The page cache's key of a board's page.
static std::string PageKey(Request& request, int limit, const std::optional<std::string>& cursor) {
  return request.params["board"] + "\n" + std::to_string(limit) + "\n" + cursor.value_or("");
}

static std::optional<std::string> CursorParam(const Request& request) {
  if (auto it = request.query.find("cursor"); it != request.query.end()) return it->second;
  return std::nullopt;
}

// GET /v1/boards/{board}?limit=N&cursor=C
static Response GetBoard(Api& api, Request& request) {
  auto limit = IntParam(request, "limit", 20);
  if (!limit) return ErrorResponse(limit.Err());
  const auto cursor = CursorParam(request);
  const auto build = [&] {
    return InTransaction(api, false, [&](Transaction& tx) {
      auto view = api.boards.Top(tx, request.params["board"], *limit, cursor);
      if (!view) return ErrorResponse(view.Err());
      return JsonResponse(200, BoardJson(*view));
    });
  };
  return api.boardPages ? api.boardPages->GetOrBuild(PageKey(request, *limit, cursor), build) : build();
}

// The page as kept, when it is.
static std::optional<Response> KeptBoard(Api& api, Request& request) {
  auto limit = IntParam(request, "limit", 20);
  if (!limit || !api.boardPages) return std::nullopt;
  return api.boardPages->Peek(PageKey(request, *limit, CursorParam(request)));
}

// GET /v1/boards/{board}/around-me?count=N
// The session's holder and the rows are one read: on a database across
// the network, one statement with the other requests' of the moment
// (api.reads). A board or count that is refused is refused after the
// session is checked, as before.
static Response GetBoardAroundMe(Api& api, Request& request) {
  auto count = IntParam(request, "count", 5);
  if (!count) return ErrorResponse(count.Err());
  const std::string& board = request.params["board"];
  if (!api.boards.TakesAround(board, *count)) {
    return AsPlayer(api, request, false, [&](Transaction& tx, const std::string& accountId) {
      auto view = api.boards.AroundMe(tx, board, accountId, *count);
      if (!view) return ErrorResponse(view.Err());
      return JsonResponse(200, BoardJson(*view));
    });
  }
  const std::string resolved = *api.boards.Resolve(board);
  return AsTokenHolder(api, request, [&](const std::string& tokenHash, std::int64_t now) -> std::optional<Response> {
    const AroundAsk ask{resolved, tokenHash, *count};
    std::optional<PlayerAround> mine;
    if (api.reads) {
      mine = api.reads->AroundToken(ask, now);
    } else {
      auto tx = api.store.Begin(false);
      mine = tx->BoardAroundToken(ask.board, ask.tokenHash, now, ask.count);
      tx->Commit();
    }
    if (!mine) return std::nullopt;
    Response r = JsonResponse(200, BoardJson(Boards::AroundView(resolved, std::move(mine->slice))));
    r.accountId = std::move(mine->accountId);
    return r;
  });
}

// Boards are read at once on the connections' thread when they can be: a
// kept page always; on a database inside this process (it waits on no
// peer, and readers never wait for its writer), every read. A database
// across the network is read on a handler thread, so that its round trips
// hold up no other connection.
void AddBoardRoutes(Router& router, Api& api) {
  const bool embedded = api.store.Embedded();
  Route board{"GET", "/v1/boards/{board}", [&api](Request& r) { return GetBoard(api, r); }};
  board.quick = embedded ? QuickHandler([&api](Request& r) { return std::optional(GetBoard(api, r)); })
                         : QuickHandler([&api](Request& r) { return KeptBoard(api, r); });
  router.Add(std::move(board));
  Route around{"GET", "/v1/boards/{board}/around-me", [&api](Request& r) { return GetBoardAroundMe(api, r); }};
  if (embedded) around.quick = [&api](Request& r) { return std::optional(GetBoardAroundMe(api, r)); };
  router.Add(std::move(around));
}

}  // namespace server
