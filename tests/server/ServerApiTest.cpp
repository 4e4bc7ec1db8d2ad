// The server as the game meets it: started for real on a loopback port,
// talked to over HTTP, against each database engine.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <unistd.h>

#include <regex>

#include "ServerProcess.h"
#include "TestDatabase.h"
#include "game/replay/RunSeeds.h"
#include "game/clients/GPGSIds.h"
#include "server/core/Boards.h"

namespace dropshaft::test {
namespace {

// Runs recorded by the game once for the whole suite.
const std::string& GenuineRun(int which) {
  // Both runs are recorded at the first call, whichever index it asks for. Later calls return the
  // same text, so a test can post identical bytes twice and read the claimed score from what it
  // posted.
  static const std::string runs[] = {RecordRun(7, 40), RecordRun(11, 40)};
  return runs[which];
}
const std::string& TodaysDailyRun() {
  // The date is taken at the first call and stays in the recorded run for the rest of the process.
  static const std::string run = RecordRun(1, 30, FormatDate(TodayUtc()));
  return run;
}

// Gives each test its own database, server process and client, once for each engine. The tests
// count board entries exactly, so they rely on the database starting empty.
class ServerApi : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    db_ = std::make_unique<TestDatabase>(GetParam());
    if (!db_->Available()) GTEST_SKIP() << "no PostgreSQL here: set DROPSHAFT_TEST_POSTGRES (scripts/test does)";
    server_ = std::make_unique<ServerProcess>(db_->ServerArgs());
    // A fatal failure here, like the skip above, keeps the test body from running, so tests can
    // use http_ without checking it.
    ASSERT_GT(server_->Port(), 0);
    http_ = std::make_unique<HttpClient>(server_->Port());
  }
  void TearDown() override {
    http_.reset();
    // TearDown also runs after a skipped SetUp, where no server was started. When there is one,
    // stopping with exit code 0 is part of what every test here checks, and the log is printed if
    // it does not.
    if (server_) {
      EXPECT_EQ(server_->Stop(), 0) << server_->Log();
    }
  }

  // Asks for up to 100 entries, far more than these tests create, so a board comes back whole in
  // one page.
  nlohmann::json Board(const std::string& board) { return http_->Get("/v1/boards/" + board + "?limit=100").Json(); }

  // Members are destroyed in reverse order: the client goes first, then the server, and the
  // database it uses last.
  std::unique_ptr<TestDatabase> db_;
  std::unique_ptr<ServerProcess> server_;
  std::unique_ptr<HttpClient> http_;
};

std::string SuiteName(const ::testing::TestParamInfo<std::string>& info) { return info.param; }

TEST_P(ServerApi, ADeviceSignsInKeepsItsAccountAndAWrongSecretIsRefused) {
  Player p = SignIn(*http_, "Ann");
  EXPECT_EQ(p.name, "Ann");
  EXPECT_EQ(p.token.size(), 43u);
  // Again with its secret: the same account, another token.
  auto again = http_->Post("/v1/sessions/device",
                           nlohmann::json{{"deviceId", p.deviceId}, {"secret", p.secret}}.dump());
  ASSERT_EQ(again.status, 200);
  EXPECT_EQ(again.Json()["accountId"], p.accountId);
  // Signing in again gives a new token without ending the old one: the requests below still use
  // p.token, after this sign-in and after the refused one.
  EXPECT_NE(again.Json()["token"], p.token);
  auto wrong = http_->Post("/v1/sessions/device",
                           nlohmann::json{{"deviceId", p.deviceId}, {"secret", RandomSecret()}}.dump());
  EXPECT_EQ(wrong.status, 401);
  EXPECT_EQ(wrong.ErrorCode(), "wrong_secret");

  auto me = http_->Get("/v1/me", p.token);
  ASSERT_EQ(me.status, 200);
  EXPECT_EQ(me.Json()["accountId"], p.accountId);
  EXPECT_EQ(me.Json()["avatarUrl"], "/v1/avatars/" + p.accountId + ".png");
  // The last of these has the same 43 characters as a real token, so its length alone cannot be
  // what gets it refused.
  for (const std::string& token : {std::string(), std::string("not-a-token"), std::string(43, 'A')}) {
    auto refused = http_->Get("/v1/me", token);
    EXPECT_EQ(refused.status, 401) << token;
    EXPECT_EQ(refused.ErrorCode(), "unauthorized");
  }
}

TEST_P(ServerApi, BadSignInsAndNamesAreRefusedWithTheirCodes) {
  struct Case {
    std::string body;
    int status;
    const char* code;
  };
  // A well-formed secret, so that in the cases about the device id or the name the secret cannot
  // be the reason for the refusal.
  const std::string secret = RandomSecret();
  // The name case holds U+202E, which reverses the direction of text, as its UTF-8 bytes. Its
  // literal is split before "b" because b is a hexadecimal digit and would otherwise be read as
  // part of \xAE. The last case is well-formed JSON, but twenty arrays deep and not an object.
  const Case cases[] = {
      {"not json", 400, "bad_request"},
      {"[]", 400, "bad_request"},
      {nlohmann::json{{"deviceId", "short"}, {"secret", secret}}.dump(), 400, "bad_request"},
      {nlohmann::json{{"deviceId", RandomDeviceId()}, {"secret", "short"}}.dump(), 400, "bad_request"},
      {nlohmann::json{{"deviceId", RandomDeviceId() + "/../x"}, {"secret", secret}}.dump(), 400, "bad_request"},
      {nlohmann::json{{"deviceId", RandomDeviceId()}, {"secret", secret}, {"name", "a\xE2\x80\xAE" "b"}}.dump(), 400,
       "invalid_name"},
      {std::string(20, '[') + std::string(20, ']'), 400, "bad_request"},
  };
  for (const auto& c : cases) {
    auto answer = http_->Post("/v1/sessions/device", c.body);
    EXPECT_EQ(answer.status, c.status) << c.body;
    EXPECT_EQ(answer.ErrorCode(), c.code) << c.body;
    EXPECT_FALSE(answer.Json()["error"].value("message", "").empty());
  }
  Player p = SignIn(*http_);
  // No name was given at sign-in, so the server made one up: "Player" and four digits.
  EXPECT_TRUE(std::regex_match(p.name, std::regex("Player [0-9]{4}"))) << p.name;
  auto renamed = http_->Send("PATCH", "/v1/me", R"({"name":" Zo\u00eb "})", p.token);
  ASSERT_EQ(renamed.status, 200);
  EXPECT_EQ(renamed.Json()["name"], "Zo\xC3\xAB");
  // The same U+202E as above, now written as an escape: names have to be checked after the JSON is
  // decoded.
  auto refused = http_->Send("PATCH", "/v1/me", R"({"name":"\u202eevil"})", p.token);
  EXPECT_EQ(refused.status, 400);
  EXPECT_EQ(refused.ErrorCode(), "invalid_name");
  // A refused rename leaves the earlier name in place.
  EXPECT_EQ(http_->Get("/v1/me", p.token).Json()["name"], "Zo\xC3\xAB");
}

TEST_P(ServerApi, AGenuineRunIsVerifiedOntoTheAllTimeAndWeeklyBoardsAndADailyOntoItsDay) {
  Player p = SignIn(*http_, "Ann");
  auto submitted = http_->Post("/v1/runs", GenuineRun(0), p.token);
  // 202 means taken but not yet played: the run is pending until the server has replayed it, so
  // everything about boards has to wait for AwaitRun.
  ASSERT_EQ(submitted.status, 202) << submitted.body;
  EXPECT_EQ(submitted.Json()["status"], "pending");
  const std::string runId = submitted.Json()["runId"];
  const auto claimed = nlohmann::json::parse(GenuineRun(0))["score"].get<int>();

  auto run = AwaitRun(*http_, runId);
  ASSERT_EQ(run["status"], "verified") << run.dump() << server_->Log();
  EXPECT_EQ(run["score"], claimed);
  EXPECT_EQ(run["accountId"], p.accountId);
  EXPECT_EQ(run["board"], "all-time");

  // The daily run is verified before any board is read, so the single entry expected on the
  // all-time board also shows that the daily run stayed off it.
  auto daily = http_->Post("/v1/runs", TodaysDailyRun(), p.token);
  ASSERT_EQ(daily.status, 202) << daily.body;
  const std::string dailyId = daily.Json()["runId"];
  auto dailyRun = AwaitRun(*http_, dailyId);
  const std::string today = "daily-" + FormatDate(TodayUtc());
  ASSERT_EQ(dailyRun["status"], "verified") << dailyRun.dump();
  EXPECT_EQ(dailyRun["board"], today);

  // The all-time board answers to two names, its own and the game's leaderboard id, with the same
  // entry under both.
  for (const std::string& board : {std::string("all-time"), std::string(GPGSIds::leaderboard_top_score)}) {
    auto top = Board(board);
    ASSERT_EQ(top["entries"].size(), 1u) << top.dump();
    const auto& e = top["entries"][0];
    EXPECT_EQ(e["rank"], 1);
    EXPECT_EQ(e["accountId"], p.accountId);
    EXPECT_EQ(e["name"], "Ann");
    EXPECT_EQ(e["score"], claimed);
    EXPECT_EQ(e["runId"], runId);
    // Whole seconds in UTC, as in 2026-12-23T09:44:01Z, with no fraction.
    EXPECT_TRUE(std::regex_match(e["at"].get<std::string>(), std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)")));
  }
  auto day = Board(today);
  ASSERT_EQ(day["entries"].size(), 1u);
  EXPECT_EQ(day["entries"][0]["runId"], dailyId);
  // The daily run is not on the all-time board, and the weekly board holds the other.
  auto weekly = Board(server::Boards::WeeklyBoardAt(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count()));
  ASSERT_EQ(weekly["entries"].size(), 1u);
  EXPECT_EQ(weekly["entries"][0]["runId"], runId);

  // The replay can be watched: it is the document the game wrote.
  auto replay = http_->Get("/v1/runs/" + runId + "/replay");
  ASSERT_EQ(replay.status, 200);
  // Compares parsed documents, so spacing and the order of keys do not matter.
  EXPECT_EQ(replay.Json(), nlohmann::json::parse(GenuineRun(0)));

  // The same run again: 200 with the first run's id.
  auto twice = http_->Post("/v1/runs", GenuineRun(0), p.token);
  // A new run gets 202, a known one 200. Its status is already verified, so it was not queued a
  // second time.
  EXPECT_EQ(twice.status, 200);
  EXPECT_EQ(twice.Json()["runId"], runId);
  EXPECT_EQ(twice.Json()["status"], "verified");
  // Also when only its spacing differs.
  auto respaced = http_->Post("/v1/runs", nlohmann::json::parse(GenuineRun(0)).dump(), p.token);
  EXPECT_EQ(respaced.status, 200);
  EXPECT_EQ(respaced.Json()["runId"], runId);
}

TEST_P(ServerApi, ForgedRunsAreRefusedAndNothingOfThemReachesABoard) {
  Player p = SignIn(*http_, "Mallory");
  // Each forgery is a copy of one genuine document with one claim or input changed, so its refusal
  // can be traced to that change.
  const auto genuine = nlohmann::json::parse(GenuineRun(1));

  auto editedScore = genuine;
  editedScore["score"] = genuine["score"].get<int>() + 25;
  auto editedResult = genuine;
  editedResult["run"]["rows"] = genuine["run"]["rows"].get<int>() + 3;  // the score kept, the run's other claims not
  auto editedInput = genuine;
  {
    // Another steering, its old claims kept: the axis channel replaced by
    // one that steers right all along.
    auto& channels = editedInput["input"]["channels"];
    channels["axis"] = "CCCC";
  }
  auto otherVersion = genuine;
  otherVersion["version"] = "0.0.9";
  auto daily = nlohmann::json::parse(TodaysDailyRun());
  // Keeps the seed of today's run under another date, so date and seed no longer belong together.
  auto wrongDay = daily;
  wrongDay["daily"] = "2026-01-02";
  auto tomorrow = daily;
  tomorrow["daily"] = "2099-01-01";
  // Here the seed does fit its date, which leaves only the date's being in the future as a reason
  // to refuse it.
  tomorrow["seed"] = RunSeeds::Daily(*ParseDate("2099-01-01"));

  struct Refused {
    const char* what;
    std::string body;
    int status;
    const char* code;
  };
  std::string deep = std::string(100, '[') + std::string(100, ']');
  // These must be refused in the answer to the post itself. The huge body is 3 MiB of spaces,
  // which is no replay either; getting 413 and not 422 shows that size is judged before content.
  const Refused atOnce[] = {
      {"another version", otherVersion.dump(), 422, "wrong_version"},
      {"a wrong daily date", wrongDay.dump(), 422, "wrong_daily_seed"},
      {"a day not come", tomorrow.dump(), 422, "wrong_daily_seed"},
      {"garbage", "\x01\x02garbage", 422, "invalid_replay"},
      {"not a replay", R"({"format":"something else"})", 422, "invalid_replay"},
      {"a deep body", deep, 422, "invalid_replay"},
      {"a huge body", std::string(3u << 20, ' '), 413, "body_too_large"},
  };
  for (const auto& r : atOnce) {
    auto answer = http_->Post("/v1/runs", r.body, p.token);
    EXPECT_EQ(answer.status, r.status) << r.what << ": " << answer.body.substr(0, 200);
    EXPECT_EQ(answer.ErrorCode(), r.code) << r.what;
  }
  // Refused once replayed: the server plays them and they do not hold.
  std::vector<std::string> ids;
  // Pointers, so that the three documents are not copied into the list.
  for (const auto* forged : {&editedScore, &editedResult, &editedInput}) {
    auto answer = http_->Post("/v1/runs", forged->dump(), p.token);
    if (answer.status == 422) continue;  // refused at once is as good
    ASSERT_EQ(answer.status, 202) << answer.body;
    ids.push_back(answer.Json()["runId"]);
  }
  // The loop tolerates a refusal at once, but at least two of the three must have been taken in;
  // otherwise the check by replaying would hardly be tested.
  EXPECT_GE(ids.size(), 2u);
  for (const auto& id : ids) {
    auto run = AwaitRun(*http_, id);
    // A rejected run can still be looked up. It gives a reason and names no board.
    EXPECT_EQ(run["status"], "rejected") << run.dump();
    EXPECT_FALSE(run.value("reason", "").empty());
    EXPECT_FALSE(run.contains("board"));
  }
  // No board holds anything.
  for (const std::string& board : {std::string("all-time"), "daily-" + FormatDate(TodayUtc()), std::string("daily-2026-01-02")})
    EXPECT_TRUE(Board(board)["entries"].empty()) << board;
  // The run is genuine and only the token is missing, so 401 is about the sender.
  auto unsigned_ = http_->Post("/v1/runs", GenuineRun(1));
  EXPECT_EQ(unsigned_.status, 401);
}

TEST_P(ServerApi, TwoAccountsAreRankedByTheirVerifiedScores) {
  Player a = SignIn(*http_, "A");
  Player b = SignIn(*http_, "B");
  const int scoreA = nlohmann::json::parse(GenuineRun(0))["score"];
  const int scoreB = nlohmann::json::parse(GenuineRun(1))["score"];
  // With equal scores the order expected below could not be told from the scores alone.
  ASSERT_NE(scoreA, scoreB);
  const auto idA = http_->Post("/v1/runs", GenuineRun(0), a.token).Json()["runId"].get<std::string>();
  const auto idB = http_->Post("/v1/runs", GenuineRun(1), b.token).Json()["runId"].get<std::string>();
  // Both runs must be verified before the board is read, or it could hold only one of them.
  EXPECT_EQ(AwaitRun(*http_, idA)["status"], "verified");
  EXPECT_EQ(AwaitRun(*http_, idB)["status"], "verified");
  auto top = Board("all-time")["entries"];
  ASSERT_EQ(top.size(), 2u);
  const auto& first = scoreA > scoreB ? a : b;
  EXPECT_EQ(top[0]["accountId"], first.accountId);
  EXPECT_EQ(top[0]["rank"], 1);
  EXPECT_EQ(top[1]["rank"], 2);
  auto around = http_->Get("/v1/boards/all-time/around-me?count=1", a.token);
  ASSERT_EQ(around.status, 200);
  // One neighbour on each side could make three rows, but the board has two players, so there are
  // two whichever place A has.
  EXPECT_EQ(around.Json()["entries"].size(), 2u);
  auto page = http_->Get("/v1/boards/all-time?limit=1").Json();
  ASSERT_TRUE(page.contains("next"));
  // The cursor goes into the address unescaped, so it must consist of characters a query allows.
  // Ranks continue across pages, starting at 2 here, and a page without `next` is the last.
  auto second = http_->Get("/v1/boards/all-time?limit=1&cursor=" + page["next"].get<std::string>()).Json();
  ASSERT_EQ(second["entries"].size(), 1u);
  EXPECT_EQ(second["entries"][0]["rank"], 2);
  EXPECT_FALSE(second.contains("next"));
}

TEST_P(ServerApi, AchievementsComeFromTheGamesListAndCountOnceUnderRetries) {
  Player p = SignIn(*http_);
  auto list = http_->Get("/v1/achievements", p.token);
  ASSERT_EQ(list.status, 200);
  const auto all = list.Json()["achievements"];
  // The server's list is compared in size with the game's own catalog, so an achievement added to
  // only one of them fails here.
  EXPECT_EQ(all.size(), GPGSIds::Catalog().achievements.size());
  for (const auto& a : all) EXPECT_FALSE(a["description"].get<std::string>().empty()) << a.dump();

  const std::string donator = GPGSIds::achievement_donator;  // 10 steps
  const std::string path = "/v1/achievements/" + donator + "/increment";
  // A retry repeats its requestId and must not count again: after three posts of 2 steps the
  // progress is 2, not 6.
  for (int i = 0; i < 3; ++i) {
    auto answer = http_->Post(path, R"({"steps":2,"requestId":"retried-1"})", p.token);
    ASSERT_EQ(answer.status, 200) << answer.body;
    EXPECT_EQ(answer.Json()["progress"], 2);
  }
  // A new requestId does count: 2 + 1 = 3.
  EXPECT_EQ(http_->Post(path, R"({"steps":1,"requestId":"next-2"})", p.token).Json()["progress"], 3);
  // Without a requestId a retry could not be told from a new request, so it is required; zero
  // steps are refused too.
  EXPECT_EQ(http_->Post(path, R"({"steps":1})", p.token).status, 400);
  EXPECT_EQ(http_->Post(path, R"({"steps":0,"requestId":"zero"})", p.token).status, 400);
  const std::string champion = GPGSIds::achievement_champion;
  auto unlock = http_->Post("/v1/achievements/" + champion + "/unlock", "", p.token);
  ASSERT_EQ(unlock.status, 200);
  EXPECT_TRUE(unlock.Json()["unlocked"]);
  // This achievement is unlocked in one go, so adding steps to it is an error with a code of its
  // own.
  EXPECT_EQ(http_->Post("/v1/achievements/" + champion + "/increment", R"({"steps":1,"requestId":"x"})", p.token)
                .ErrorCode(),
            "not_incremental");
  EXPECT_EQ(http_->Post("/v1/achievements/nope/unlock", "", p.token).status, 404);
  // Read afresh: the progress is still 3, so neither the retries nor the refused increments added
  // anything.
  const auto after = http_->Get("/v1/achievements", p.token).Json()["achievements"];
  for (const auto& a : after) {
    if (a["id"] == donator) {
      EXPECT_EQ(a["progress"], 3);
    }
    if (a["id"] == champion) {
      EXPECT_TRUE(a["unlocked"]);
    }
  }
}

TEST_P(ServerApi, EveryAccountHasAPngAvatar) {
  Player p = SignIn(*http_);
  auto png = http_->Get("/v1/avatars/" + p.accountId + ".png");
  ASSERT_EQ(png.status, 200);
  EXPECT_EQ(png.headers["content-type"], "image/png");
  // Makes sure there is more than the signature, and that substr below has its 8 bytes.
  ASSERT_GT(png.body.size(), 8u);
  // The eight bytes every PNG file begins with.
  EXPECT_EQ(png.body.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_EQ(http_->Get("/v1/avatars/nobody.png").status, 404);
}

TEST_P(ServerApi, PendingRunsSurviveARestartAndAreVerifiedAfterIt) {
  // A server that verifies nothing takes the run...
  http_.reset();
  server_->Stop();
  auto args = db_->ServerArgs();
  // Without workers the run cannot be verified in the meantime, so the "pending" expected below
  // does not depend on timing.
  args.insert(args.end(), {"--workers", "0"});
  // make_unique starts the new process before the old object is released, so the old server has to
  // be stopped first or both would run on one database.
  server_ = std::make_unique<ServerProcess>(args);
  http_ = std::make_unique<HttpClient>(server_->Port());
  Player p = SignIn(*http_);
  const std::string id = http_->Post("/v1/runs", GenuineRun(0), p.token).Json()["runId"];
  EXPECT_EQ(http_->Get("/v1/runs/" + id).Json()["status"], "pending");
  http_.reset();
  ASSERT_EQ(server_->Stop(), 0);
  // ...and the next one verifies it.
  server_ = std::make_unique<ServerProcess>(db_->ServerArgs());
  // The client is bound to a port, and the new process may have another, so it is made anew after
  // each start.
  http_ = std::make_unique<HttpClient>(server_->Port());
  // No token is sent: a run's status can be read by anyone who has its id.
  EXPECT_EQ(AwaitRun(*http_, id)["status"], "verified");
}

TEST_P(ServerApi, ErrorsAreJsonWithTheRightStatus) {
  struct Case {
    const char* method;
    const char* target;
    int status;
    const char* code;
  };
  // None of these requests carries a token. DELETE on /v1/me still gets 405 and not 401, so the
  // method is judged before the sign-in.
  const Case cases[] = {
      {"GET", "/nothing/here", 404, "not_found"},
      {"DELETE", "/v1/me", 405, "method_not_allowed"},
      {"GET", "/v1/runs/unknown", 404, "not_found"},
      {"GET", "/v1/boards/nope", 404, "not_found"},
      {"GET", "/v1/boards/all-time?limit=0", 400, "bad_request"},
      {"GET", "/v1/boards/all-time?limit=x", 400, "bad_request"},
  };
  for (const auto& c : cases) {
    auto answer = http_->Send(c.method, c.target);
    EXPECT_EQ(answer.status, c.status) << c.target;
    EXPECT_EQ(answer.ErrorCode(), c.code) << c.target;
    EXPECT_EQ(answer.headers["content-type"], "application/json");
  }
  auto health = http_->Get("/healthz");
  EXPECT_EQ(health.status, 200);
  // The health answer names the engine, which confirms that the server really runs on the one this
  // test was instantiated for.
  EXPECT_EQ(health.Json()["database"], GetParam());
}

// Runs each TEST_P above once for each engine, with the engine's name as the suffix of the test's
// name.
INSTANTIATE_TEST_SUITE_P(Engines, ServerApi, ::testing::ValuesIn(TestDatabase::Engines()), SuiteName);

// Raw connections, for what a client library would never send.
int Connect(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    // A negative value tells the caller that there is no connection; the socket is already closed
    // then.
    return -1;
  }
  return fd;
}

// Collects what the server sends until it closes the connection. The caller keeps ownership of the
// descriptor.
std::string ReadAll(int fd) {
  // Without a limit a connection the server keeps open would block read forever; with it, five
  // seconds of silence end the reading.
  timeval timeout{5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  std::string out;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    // 0 is the server's close, a negative value the timeout or an error. In each case what has
    // arrived so far is returned.
    if (n <= 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  return out;
}

TEST(ServerHttp, KeepsConnectionsAliveAndClosesOnesThatBreakTheRules) {
  TestDatabase db("sqlite");
  ServerProcess server(db.ServerArgs());
  ASSERT_GT(server.Port(), 0);
  {
    // Two requests on one connection, pipelined.
    const int fd = Connect(server.Port());
    // Only the second request asks for the close. Both answers therefore have to come over one
    // connection, and ReadAll can end without waiting for its timeout.
    const std::string two = "GET /healthz HTTP/1.1\r\nHost: x\r\n\r\nGET /healthz HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    ASSERT_EQ(::write(fd, two.data(), two.size()), static_cast<ssize_t>(two.size()));
    const std::string answer = ReadAll(fd);
    ::close(fd);
    std::size_t count = 0;
    // Counts status lines by searching on from one character after the last match; two answers
    // give 2.
    for (auto at = answer.find("HTTP/1.1 200"); at != std::string::npos; at = answer.find("HTTP/1.1 200", at + 1))
      ++count;
    EXPECT_EQ(count, 2u) << answer;
  }
  struct Case {
    const char* what;
    std::string request;
    const char* status;
  };
  // The last case sends no body at all: the declared length of 99999999 must be enough for the
  // refusal.
  const Case cases[] = {
      {"not HTTP", "HELLO\r\n\r\n", "HTTP/1.1 400"},
      {"huge headers", "GET /healthz HTTP/1.1\r\nX: " + std::string(20000, 'a') + "\r\n\r\n", "HTTP/1.1 431"},
      {"a declared body over the cap",
       "POST /v1/sessions/device HTTP/1.1\r\nHost: x\r\nContent-Length: 99999999\r\n\r\n", "HTTP/1.1 413"},
  };
  for (const auto& c : cases) {
    const int fd = Connect(server.Port());
    ASSERT_GE(fd, 0);
    ::write(fd, c.request.data(), c.request.size());
    const std::string answer = ReadAll(fd);
    ::close(fd);
    // Twelve characters cover the version and the status, as in "HTTP/1.1 400"; the reason text
    // after them is left open.
    EXPECT_EQ(answer.substr(0, 12), c.status) << c.what << ": " << answer;
    // Even requests that cannot be parsed are answered with the JSON error body.
    EXPECT_NE(answer.find("\"error\""), std::string::npos) << c.what;
  }
}

TEST(ServerHttp, TwoHundredSlowConnectionsDoNotHoldUpAnother) {
  TestDatabase db("sqlite");
  ServerProcess server(db.ServerArgs());
  ASSERT_GT(server.Port(), 0);
  std::vector<int> slow;
  for (int i = 0; i < 200; ++i) {
    const int fd = Connect(server.Port());
    ASSERT_GE(fd, 0);
    // Half a request head, then nothing: a client on a very slow line.
    const std::string part = "POST /v1/runs HTTP/1.1\r\nHost: x\r\nContent-Len";
    ::write(fd, part.data(), part.size());
    // The sockets stay open until the end of the test, so that all 200 unfinished requests are
    // pending while the next client asks.
    slow.push_back(fd);
  }
  HttpClient http(server.Port());
  // Timed from here, so that opening the 200 connections does not count towards the one second
  // allowed.
  const auto started = std::chrono::steady_clock::now();
  auto answer = http.Get("/healthz");
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(answer.status, 200);
  EXPECT_LT(took, std::chrono::seconds(1));
  for (int fd : slow) ::close(fd);
}

}  // namespace
}  // namespace dropshaft::test
