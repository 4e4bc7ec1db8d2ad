#include "server/api/Api.h"
#include "server/api/Json.h"

namespace server {

// GET /healthz: 200 while the database answers, 503 while it does not.
static Response GetHealthz(Api& api, Request&) {
  return InTransaction(api, false, [&](Transaction& tx) {
    const auto pending = tx.CountPending();
    return JsonResponse(200, {{"status", "ok"}, {"database", api.store.Engine()}, {"pendingRuns", pending}});
  });
}

void AddHealthRoutes(Router& router, Api& api) {
  router.Add({"GET", "/healthz", [&api](Request& r) { return GetHealthz(api, r); }});
}

}  // namespace server
