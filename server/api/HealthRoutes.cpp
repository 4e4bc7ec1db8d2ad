/*
 * Reports the server's state to monitoring. The health answer depends on the database, while the
 * metrics answer leaves out what it can't read and still goes out.
 */
#include "server/api/Api.h"
#include "server/api/Json.h"

namespace server {

// GET /healthz: 200 while the database answers, 503 while it does not.
static Response GetHealthz(Api& api, Request&) {
  return InTransaction(api, false, [&](Transaction& tx) {
    // A real query, so "ok" means the database has just answered; a StoreError here becomes
    // InTransaction's 503.
    const auto pending = tx.CountPending();
    return JsonResponse(200, {{"status", "ok"}, {"database", api.store.Engine()}, {"pendingRuns", pending}});
  });
}

// GET /metrics: Prometheus' text format
static Response GetMetrics(Api& api, Request&) {
  std::vector<Metrics::Gauge> gauges;
  // Caught here so that a failing database costs only this gauge. The error is counted before
  // Render runs below.
  try {
    const auto pending = api.store.Begin(false)->CountPending();
    gauges.push_back({"dropshaft_verification_queue", "Runs waiting to be verified (all servers of the database).",
                      static_cast<double>(pending)});
  } catch (const StoreError&) {
    if (api.metrics) api.metrics->CountDatabaseError();
  }
  // Requests divided by groups gives the mean group size: 300 requests in 100 groups is 3 a
  // commit.
  if (api.writes) {
    gauges.push_back({"dropshaft_write_groups_total", "Transactions that committed writing requests together.",
                      static_cast<double>(api.writes->Groups()), "counter"});
    gauges.push_back({"dropshaft_write_group_requests_total", "Writing requests those transactions held.",
                      static_cast<double>(api.writes->Requests()), "counter"});
  }
  if (api.openConnections)
    gauges.push_back({"dropshaft_http_open_connections", "Connections open to this server.",
                      static_cast<double>(api.openConnections())});
  Response r;
  r.contentType = "text/plain; version=0.0.4; charset=utf-8";
  // Without a Metrics object the body is empty and the gauges gathered above are dropped.
  r.body = api.metrics ? api.metrics->Render(gauges) : std::string();
  r.headers.emplace_back("Cache-Control", "no-store");
  return r;
}

void AddHealthRoutes(Router& router, Api& api) {
  router.Add({"GET", "/healthz", [&api](Request& r) { return GetHealthz(api, r); }});
  router.Add({"GET", "/metrics", [&api](Request& r) { return GetMetrics(api, r); }});
}

}  // namespace server
