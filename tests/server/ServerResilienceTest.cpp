// What the server keeps when it, or its database, is stopped under load:
// nothing it acknowledged is ever lost.
#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

#include "ServerProcess.h"
#include "TestDatabase.h"
#include <unistd.h>

#include <filesystem>

namespace dropshaft::test {
namespace {

// Distinct replays that the server accepts at once: one recorded run with
// its seed changed. None would verify, so the servers here verify nothing.
std::vector<std::string> DistinctReplays(int count) {
  static const std::string base = RecordRun(5, 5);
  auto document = nlohmann::json::parse(base);
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) {
    document["seed"] = 1000000 + i;
    out.push_back(document.dump());
  }
  return out;
}

class Resilience : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    db_ = std::make_unique<TestDatabase>(GetParam());
    if (!db_->Available()) GTEST_SKIP() << "no PostgreSQL here: set DROPSHAFT_TEST_POSTGRES (scripts/test does)";
  }
  std::vector<std::string> Args(std::vector<std::string> more = {}) const {
    auto args = db_->ServerArgs();
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }
  std::unique_ptr<TestDatabase> db_;
};

std::string SuiteName(const ::testing::TestParamInfo<std::string>& info) { return info.param; }

// Submits `replays` from `threads` clients until `stopAfter` are
// acknowledged (or all are sent), then calls `interrupt`; returns the ids
// the server acknowledged.
std::set<std::string> SubmitUnder(int port, const Player& player, const std::vector<std::string>& replays,
                                  std::size_t stopAfter, const std::function<void()>& interrupt) {
  std::mutex mutex;
  std::set<std::string> acknowledged;
  std::atomic<std::size_t> next{0};
  std::atomic<bool> interrupted{false};
  std::vector<std::thread> clients;
  for (int t = 0; t < 4; ++t) {
    clients.emplace_back([&] {
      HttpClient http(port);
      for (std::size_t i = next++; i < replays.size(); i = next++) {
        auto answer = http.Send("POST", "/v1/runs", replays[i], player.token, std::chrono::seconds(5));
        if (answer.status == 0 && interrupted) return;  // the server is gone
        if (answer.status == 202 || answer.status == 200) {
          std::lock_guard lock(mutex);
          acknowledged.insert(answer.Json()["runId"].get<std::string>());
          if (acknowledged.size() == stopAfter && !interrupted.exchange(true)) interrupt();
        }
      }
    });
  }
  for (auto& c : clients) c.join();
  return acknowledged;
}

TEST_P(Resilience, AServerKilledDuringFiveHundredSubmissionsLosesNoAcknowledgedRun) {
  const auto replays = DistinctReplays(500);
  auto server = std::make_unique<ServerProcess>(Args({"--workers", "0", "--rate-per-address", "0", "--rate-per-account", "0"}));
  ASSERT_GT(server->Port(), 0);
  HttpClient http(server->Port());
  const Player player = SignIn(http);
  const auto acknowledged = SubmitUnder(server->Port(), player, replays, 250, [&] { ::kill(server->Pid(), SIGKILL); });
  server->Kill();
  ASSERT_GE(acknowledged.size(), 250u);
  // Every run it said it had is there after the restart, still pending.
  ServerProcess again(Args({"--workers", "0", "--rate-per-address", "0"}));
  HttpClient check(again.Port());
  std::size_t found = 0;
  for (const auto& id : acknowledged) {
    auto run = check.Get("/v1/runs/" + id);
    EXPECT_EQ(run.status, 200) << id;
    if (run.status == 200) ++found;
  }
  EXPECT_EQ(found, acknowledged.size());
  EXPECT_LE(check.Get("/healthz").Json()["pendingRuns"].get<std::size_t>(), replays.size());
}

TEST_P(Resilience, SigtermAnswersTheRequestsUnderWayAndLosesNothingAcknowledged) {
  const auto replays = DistinctReplays(300);
  auto server = std::make_unique<ServerProcess>(Args({"--workers", "0", "--rate-per-address", "0", "--rate-per-account", "0"}));
  ASSERT_GT(server->Port(), 0);
  HttpClient http(server->Port());
  const Player player = SignIn(http);
  const auto acknowledged = SubmitUnder(server->Port(), player, replays, 100, [&] { ::kill(server->Pid(), SIGTERM); });
  EXPECT_EQ(server->Stop(), 0) << server->Log();
  ServerProcess again(Args({"--workers", "0", "--rate-per-address", "0"}));
  HttpClient check(again.Port());
  for (const auto& id : acknowledged) EXPECT_EQ(check.Get("/v1/runs/" + id).status, 200) << id;
}

TEST_P(Resilience, TwoServersOnOneDatabaseServeTheSameBoards) {
  ServerProcess a(Args());
  ServerProcess b(Args());
  ASSERT_GT(a.Port(), 0);
  ASSERT_GT(b.Port(), 0);
  HttpClient toA(a.Port());
  HttpClient toB(b.Port());
  // Signed in on one, known to the other.
  const Player p = SignIn(toA, "Both");
  EXPECT_EQ(toB.Get("/v1/me", p.token).Json()["name"], "Both");
  const std::string run = RecordRun(7, 20);
  auto submitted = toB.Post("/v1/runs", run, p.token);
  ASSERT_EQ(submitted.status, 202);
  const std::string id = submitted.Json()["runId"];
  EXPECT_EQ(AwaitRun(toA, id)["status"], "verified");
  // The same submission through the other server is the same run.
  EXPECT_EQ(toA.Post("/v1/runs", run, p.token).Json()["runId"], id);
  const auto boardA = toA.Get("/v1/boards/all-time").Json();
  const auto boardB = toB.Get("/v1/boards/all-time").Json();
  EXPECT_EQ(boardA, boardB);
  ASSERT_EQ(boardA["entries"].size(), 1u);
  EXPECT_EQ(boardA["entries"][0]["runId"], id);
}

INSTANTIATE_TEST_SUITE_P(Engines, Resilience, ::testing::ValuesIn(TestDatabase::Engines()), SuiteName);

// PostgreSQL stopped and started again under the server's feet: a private
// cluster of this test's own, so that no other test shares the outage.
TEST(PostgresOutage, RequestsGet503MeanwhileThenServiceResumesWithNothingLost) {
  if (!std::getenv("DROPSHAFT_TEST_POSTGRES")) GTEST_SKIP() << "no PostgreSQL here (scripts/test starts one)";
  const std::string script = std::string(DROPSHAFT_SOURCE_DIR) + "/scripts/postgres";
  // Straight under the temporary folder: the cluster's own user must reach it.
  const std::string cluster =
      (std::filesystem::temp_directory_path() / ("dropshaft-outage-" + std::to_string(::getpid()))).string();
  auto run = [&](const std::string& command) {
    const std::string line = "DROPSHAFT_PG_FSYNC=off '" + script + "' " + command + " '" + cluster + "' 2>&1";
    std::string out;
    FILE* p = ::popen(line.c_str(), "r");
    char buffer[512];
    while (p && std::fgets(buffer, sizeof buffer, p)) out += buffer;
    const int status = p ? ::pclose(p) : -1;
    EXPECT_EQ(status, 0) << line << ": " << out;
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  };
  struct Stopper {
    std::function<void()> stop;
    ~Stopper() { stop(); }
  } stopper{[&] {
    run("stop");
    std::error_code ec;
    std::filesystem::remove_all(cluster, ec);
  }};
  const std::string address = run("start");
  ASSERT_EQ(address.rfind("postgresql://", 0), 0u) << address;

  const auto replays = DistinctReplays(400);
  ServerProcess server({"--database", address, "--workers", "0", "--rate-per-address", "0", "--rate-per-account", "0"});
  ASSERT_GT(server.Port(), 0);
  HttpClient http(server.Port());
  const Player player = SignIn(http);

  std::atomic<bool> done{false};
  std::atomic<int> unavailable{0}, otherFailures{0};
  std::mutex mutex;
  std::set<std::string> acknowledged;
  std::thread load([&] {
    HttpClient client(server.Port());
    for (std::size_t i = 0; i < replays.size() && !done; ++i) {
      auto answer = client.Send("POST", "/v1/runs", replays[i], player.token, std::chrono::seconds(20));
      if (answer.status == 202) {
        std::lock_guard lock(mutex);
        acknowledged.insert(answer.Json()["runId"].get<std::string>());
      } else if (answer.status == 503) {
        ++unavailable;
        EXPECT_EQ(answer.ErrorCode(), "unavailable");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      } else {
        ++otherFailures;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));  // a steady load, not a burst
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  run("stop");
  // While the database is down: 503 with a reason, at once.
  auto health = http.Get("/healthz");
  EXPECT_EQ(health.status, 503);
  EXPECT_EQ(health.ErrorCode(), "unavailable");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  run("start");
  // Service resumes by itself.
  int status = 0;
  for (int i = 0; i < 100 && status != 200; ++i) {
    status = http.Get("/healthz").status;
    if (status != 200) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(status, 200);
  load.join();
  done = true;
  EXPECT_GT(unavailable.load(), 0);
  EXPECT_EQ(otherFailures.load(), 0);
  EXPECT_EQ(http.Get("/v1/me", player.token).status, 200);
  for (const auto& id : acknowledged) EXPECT_EQ(http.Get("/v1/runs/" + id).status, 200) << id;
}

}  // namespace
}  // namespace dropshaft::test
