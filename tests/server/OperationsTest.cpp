// What an operator sees and relies on: rate limits, /metrics, the log.
#include <gtest/gtest.h>

#include <cstdio>

#include "ServerProcess.h"
#include "TestDatabase.h"
#include "support/TempFolder.h"

namespace dropshaft::test {
namespace {

// Starts a real server on an SQLite database of its own for each test and looks at it from
// outside, through HTTP answers, the metrics page and the log. Two tests set tight limits on the
// command line and count how many of a quick series of requests are answered 429. The third makes
// traffic of known size first, because the counts it then expects in the metrics are exact, and
// reads the log after the server has stopped.
TEST(Operations, ClientsThatComeTooFastAreToldWhenToComeBack) {
  TestDatabase db("sqlite");
  auto args = db.ServerArgs();
  args.insert(args.end(), {"--rate-per-address", "5", "--rate-per-account", "1"});
  ServerProcess server(args);
  ASSERT_GT(server.Port(), 0);
  HttpClient http(server.Port());
  int ok = 0, limited = 0;
  for (int i = 0; i < 30; ++i) {
    auto answer = http.Get("/healthz");
    if (answer.status == 200) ++ok;
    if (answer.status == 429) {
      ++limited;
      EXPECT_EQ(answer.ErrorCode(), "rate_limited");
      // The header must be a number of at least 1; without it std::stoi throws and the test fails.
      EXPECT_GE(std::stoi(answer.headers["retry-after"]), 1);
    }
  }
  // No third status is allowed. With the two bounds below, between 10 and 15 of the 30 requests
  // get through, which leaves room for a few more as time passes during the loop.
  EXPECT_EQ(ok + limited, 30);
  EXPECT_GE(ok, 10);       // the burst
  EXPECT_GE(limited, 15);  // and little more
}

TEST(Operations, OneAccountsWritesAreLimitedAndNobodyElsesAre) {
  TestDatabase db("sqlite");
  auto args = db.ServerArgs();
  // Both players go through one HttpClient, so a limit by address could not tell them apart; the
  // account's limit is the one under test.
  args.insert(args.end(), {"--rate-per-address", "0", "--rate-per-account", "1"});
  ServerProcess server(args);
  ASSERT_GT(server.Port(), 0);
  HttpClient http(server.Port());
  const Player busy = SignIn(http);
  const Player other = SignIn(http);
  int limited = 0;
  for (int i = 0; i < 12; ++i) {
    auto answer = http.Send("PATCH", "/v1/me", R"({"name":"Busy"})", busy.token);
    if (answer.status == 429) {
      ++limited;
      EXPECT_EQ(answer.ErrorCode(), "rate_limited");
      EXPECT_FALSE(answer.headers["retry-after"].empty());
    } else {
      EXPECT_EQ(answer.status, 200);
    }
  }
  // At most 7 of the 12 renames may pass.
  EXPECT_GE(limited, 5);
  EXPECT_EQ(http.Send("PATCH", "/v1/me", R"({"name":"Other"})", other.token).status, 200);
  EXPECT_EQ(http.Get("/v1/me", busy.token).status, 200);  // reading is not limited by the account
}

TEST(Operations, MetricsReadAsPrometheusTextAndTheLogHoldsNoSecret) {
  TestDatabase db("sqlite");
  ServerProcess server(db.ServerArgs());
  ASSERT_GT(server.Port(), 0);
  HttpClient http(server.Port());
  const Player p = SignIn(http, "Logged");
  const std::string run = RecordRun(7, 10);
  const std::string id = http.Post("/v1/runs", run, p.token).Json()["runId"];
  // Verification happens after the answer to the post, so the metrics are fetched only once it is
  // done; otherwise its histogram might still lack the one sample expected below.
  AwaitRun(http, id);
  // Gives the metrics a 404, which is labelled with the catch-all route and not with the path
  // asked for.
  http.Get("/nothing");
  auto metrics = http.Get("/metrics");
  ASSERT_EQ(metrics.status, 200);
  // rfind from position 0 tests the beginning only, so a charset may follow the version.
  EXPECT_EQ(metrics.headers["content-type"].rfind("text/plain; version=0.0.4", 0), 0u);

  // Read by Prometheus' own client library, not by us.
  TempFolder folder;
  TempFolder::WriteText(folder / "metrics.txt", metrics.body);
  // The parser names a counter's family without its _total ending. The count for /v1/runs is
  // exactly 1, so the polling of the run must fall under another route.
  const std::string script = R"(
import sys
from prometheus_client.parser import text_string_to_metric_families
families = {f.name: f for f in text_string_to_metric_families(open(sys.argv[1]).read())}
requests = families["dropshaft_http_requests"]
assert requests.type == "counter", requests.type
routes = {(s.labels["route"], s.labels["status"]) for s in requests.samples}
assert ("/v1/sessions/device", "200") in routes, routes
assert ("/v1/runs", "202") in routes, routes
assert ("/{path*}", "404") in routes, routes
latency = families["dropshaft_http_request_duration_seconds"]
assert latency.type == "histogram"
counts = [s for s in latency.samples if s.name.endswith("_count") and s.labels["route"] == "/v1/runs"]
assert counts and counts[0].value == 1, counts
verified = [s for s in families["dropshaft_verification_duration_seconds"].samples
            if s.name.endswith("_count") and s.labels["outcome"] == "verified"]
assert verified and verified[0].value == 1, verified
assert families["dropshaft_verification_queue"].type == "gauge"
assert families["dropshaft_database_errors"].samples[0].value == 0
print("ok")
)";
  TempFolder::WriteText(folder / "check.py", script);
  const std::string command = "/usr/bin/python3 '" + (folder / "check.py").string() + "' '" +
                              (folder / "metrics.txt").string() + "' 2>&1";
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  char buffer[512];
  while (pipe && std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
  // pclose gives 0 only if the script ran through; a failed assert ends Python with a nonzero
  // status, and its traceback is in `out` through 2>&1.
  EXPECT_EQ(pipe ? ::pclose(pipe) : -1, 0) << out << metrics.body;

  // One line per request, naming the route and the account, never a token,
  // a device's secret or anything of the replay.
  ASSERT_EQ(server.Stop(), 0);
  const std::string log = server.Log();
  EXPECT_NE(log.find("route=/v1/runs status=202"), std::string::npos) << log;
  EXPECT_NE(log.find("account=" + p.accountId), std::string::npos);
  // The replay is represented by its `check` value, taken from the very document that was posted.
  for (const std::string& secret : {p.token, p.secret, p.deviceId, nlohmann::json::parse(run)["run"]["check"].get<std::string>()})
    EXPECT_EQ(log.find(secret), std::string::npos) << secret;
}

}  // namespace
}  // namespace dropshaft::test
