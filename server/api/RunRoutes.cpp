#include "server/api/Api.h"
#include "server/api/Json.h"
#include "server/core/Clock.h"

namespace server {

// POST /v1/runs, body: a replay document
static Response PostRuns(Api& api, Request& request) {
  // The document is read and checked before the transaction, so that the
  // writes of everyone else wait for none of it; a player who is not signed
  // in is still told that first.
  const std::int64_t now = NowMillis();
  const auto checked = api.runs.Check(request.body, now);
  Response response = AsPlayer(api, request, true, [&](Transaction& tx, const std::string& accountId) {
    if (!checked) return ErrorResponse(checked.Err());
    const auto submitted = api.runs.Submit(tx, accountId, *checked, now);
    Response r = JsonResponse(submitted.seenBefore ? 200 : 202, {{"runId", submitted.runId}, {"status", "pending"}});
    if (submitted.seenBefore) {
      // The first run's own status, which may be past pending by now.
      if (auto first = tx.FindRun(submitted.runId)) {
        r = JsonResponse(200, {{"runId", submitted.runId}, {"status", RunStatusName(first->status)}});
      }
    }
    r.headers.emplace_back("Location", "/v1/runs/" + submitted.runId);
    return r;
  });
  // Committed: the verifiers may take it now.
  if (response.status == 202 && api.runQueued) api.runQueued();
  return response;
}

// GET /v1/runs/{runId}
static Response GetRun(Api& api, Request& request) {
  return InTransaction(api, false, [&](Transaction& tx) {
    auto run = api.runs.Find(tx, request.params["runId"]);
    if (!run) return ErrorResponse(run.Err());
    nlohmann::json answer = {{"runId", run->id},
                             {"accountId", run->accountId},
                             {"status", RunStatusName(run->status)},
                             {"score", run->score ? *run->score : run->claimedScore},
                             {"claimedScore", run->claimedScore},
                             {"submittedAt", Iso8601(run->submittedAt)}};
    if (run->reason) answer["reason"] = *run->reason;
    if (run->board) answer["board"] = *run->board;
    if (run->daily) answer["daily"] = *run->daily;
    return JsonResponse(200, answer);
  });
}

// GET /v1/runs/{runId}/replay
static Response GetRunReplay(Api& api, Request& request) {
  return InTransaction(api, false, [&](Transaction& tx) {
    auto replay = api.runs.Replay(tx, request.params["runId"]);
    if (!replay) return ErrorResponse(replay.Err());
    Response r;
    r.body = std::move(replay.Value());
    // A run's replay never changes once submitted.
    r.headers.emplace_back("Cache-Control", "public, max-age=31536000, immutable");
    r.headers.emplace_back("Access-Control-Allow-Origin", "*");
    return r;
  });
}

void AddRunRoutes(Router& router, Api& api) {
  // The body cap sits a little over the replay cap, so that a replay just
  // over its cap is told so by the rules of runs, with their own sentence.
  const std::size_t limit = api.runs.Options().maxReplayBytes + 1024;
  router.Add({"POST", "/v1/runs", [&api](Request& r) { return PostRuns(api, r); }, limit});
  router.Add({"GET", "/v1/runs/{runId}", [&api](Request& r) { return GetRun(api, r); }});
  router.Add({"GET", "/v1/runs/{runId}/replay", [&api](Request& r) { return GetRunReplay(api, r); }});
}

}  // namespace server
