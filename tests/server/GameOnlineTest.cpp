// The game online against the real server: each test starts
// dropshaft-server (SQLite, a free loopback port) and plays the game itself,
// headless and seeded, with its own data folders for its players.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "server/ServerProcess.h"
#include "support/TempFolder.h"

namespace {

using dropshaft::test::HttpClient;
using dropshaft::test::ServerProcess;
using dropshaft::test::TempFolder;
using Json = nlohmann::json;
namespace fs = std::filesystem;

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

struct Played {
  int exitCode = -1;
  std::string summary;  // the autopilot's line
  std::string log;
};

// The game, headless, with `args`; its summary line and its log.
Played Play(const TempFolder& scratch, const std::vector<std::string>& args) {
  static int n = 0;
  const fs::path out = scratch / ("out-" + std::to_string(n) + ".txt");
  const fs::path err = scratch / ("err-" + std::to_string(n++) + ".txt");
  std::string command = Quote(DROPSHAFT_PROGRAM) + " --headless";
  for (const auto& a : args) command += " " + Quote(a);
  command += " >" + Quote(out.string()) + " 2>" + Quote(err.string());
  Played p;
  const int status = std::system(command.c_str());
  p.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::istringstream lines(TempFolder::ReadText(out));
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("summary ", 0) == 0) p.summary = line;
  p.log = TempFolder::ReadText(err);
  return p;
}

std::string Field(const std::string& summary, const std::string& key) {
  std::smatch m;
  return std::regex_search(summary, m, std::regex(" " + key + "=([^ ]*)")) ? m[1].str() : std::string();
}

// The summary without what tells the services apart: what was played. The
// frames are left out too, as the menu waits for a sign-in as long as the
// network takes (headless frames are far shorter than a real answer).
std::string Gameplay(const std::string& summary) {
  return std::regex_replace(summary, std::regex(" (frames|signed_in|achievements|online|sent)=[^ ]*"), "");
}

std::string Url(const ServerProcess& server) { return "http://127.0.0.1:" + std::to_string(server.Port()); }

std::string NobodyThere() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(s);
  return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
}

// One player's game: a data folder of its own.
std::vector<std::string> Game(const TempFolder& scratch, const std::string& player, const std::string& server,
                              std::vector<std::string> more) {
  std::vector<std::string> args = {"--data-dir", (scratch / player).string(), "--services", "online", "--server",
                                   server};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// The board's entries once every run the game sent has been replayed (the
// server puts a run on its board after verifying it).
Json Board(HttpClient& http, const std::string& board, std::size_t expected) {
  Json entries = Json::array();
  // Up to a minute: a sanitized build replays slowly.
  for (int i = 0; i < 3000; ++i) {
    entries = http.Get("/v1/boards/" + board + "?limit=10").Json().value("entries", Json::array());
    if (entries.size() >= expected) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return entries;
}

// Signs in with the device's own credentials, as the game did.
std::string TokenOf(HttpClient& http, const TempFolder& scratch, const std::string& player) {
  const Json device = Json::parse(TempFolder::ReadText(scratch / player / "online-player.json"));
  const Json body = {{"deviceId", device["deviceId"]}, {"secret", device["secret"]}};
  return http.Post("/v1/sessions/device", body.dump()).Json().value("token", "");
}

class GameOnlineTest : public ::testing::Test {
 protected:
  TempFolder scratch;
};

TEST_F(GameOnlineTest, ThreePlayersAreOnTheBoardInOrderAndEachRowsReplayVerifies) {
  ServerProcess server({"--data", (scratch / "server").string()});
  HttpClient http(server.Port());
  const std::vector<std::pair<std::string, std::string>> players = {{"Amber", "11"}, {"Basil", "22"}, {"Cyan", "33"}};
  std::map<std::string, int> scores;
  for (const auto& [name, seed] : players) {
    const Played p = Play(scratch, Game(scratch, name, Url(server),
                                        {"--autoplay", "--seed", seed, "--seconds", "300", "--name", name}));
    ASSERT_EQ(p.exitCode, 0) << p.log;
    EXPECT_EQ(Field(p.summary, "online"), "online") << p.summary;
    EXPECT_EQ(Field(p.summary, "sent"), "1") << p.summary;
    scores[name] = std::stoi(Field(p.summary, "score"));
  }
  const Json entries = Board(http, "all-time", 3);
  ASSERT_EQ(entries.size(), 3u) << entries.dump();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Json& e = entries[i];
    SCOPED_TRACE(e.dump());
    EXPECT_EQ(e["rank"], static_cast<int>(i) + 1);
    EXPECT_EQ(e["score"], scores[e["name"]]);
    if (i > 0) {
      EXPECT_GE(entries[i - 1]["score"].get<int>(), e["score"].get<int>());
    }
    // Its replay, downloaded, verifies with the game.
    const auto replay = http.Get("/v1/runs/" + e["runId"].get<std::string>() + "/replay");
    ASSERT_EQ(replay.status, 200);
    const fs::path file = scratch / ("row" + std::to_string(i) + ".json");
    TempFolder::WriteText(file, replay.body);
    const Played verified = Play(scratch, {"--verify", file.string()});
    EXPECT_EQ(verified.exitCode, 0) << verified.log;
  }
}

TEST_F(GameOnlineTest, ADailyRunGoesToItsDatesBoardOnly) {
  ServerProcess server({"--data", (scratch / "server").string()});
  HttpClient http(server.Port());
  const std::string today = [] {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
    return std::string(buf);
  }();
  const Played p = Play(scratch, Game(scratch, "Dana", Url(server), {"--autoplay", "--daily", "--seconds", "200"}));
  ASSERT_EQ(p.exitCode, 0) << p.log;
  EXPECT_EQ(Field(p.summary, "sent"), "1") << p.summary;
  const Json daily = Board(http, "daily-" + today, 1);
  ASSERT_EQ(daily.size(), 1u);
  EXPECT_EQ(daily[0]["score"], std::stoi(Field(p.summary, "score")));
  EXPECT_TRUE(http.Get("/v1/boards/all-time?limit=10").Json()["entries"].empty());
}

TEST_F(GameOnlineTest, AnOfflineRunAndItsAchievementsReachTheServerOnceItIsUp) {
  // Played with no server: the same game as offline, the run kept for later.
  const std::vector<std::string> play = {"--autoplay", "--seed", "11", "--seconds", "300"};
  const Played offline = Play(scratch, Game(scratch, "Eve", NobodyThere(), play));
  ASSERT_EQ(offline.exitCode, 0) << offline.log;
  EXPECT_EQ(Field(offline.summary, "online"), "offline");
  EXPECT_EQ(Field(offline.summary, "sent"), "0");
  std::vector<std::string> local = {"--data-dir", (scratch / "local").string()};
  local.insert(local.end(), play.begin(), play.end());
  EXPECT_EQ(Gameplay(offline.summary), Gameplay(Play(scratch, local).summary));
  ASSERT_GE(std::stoi(Field(offline.summary, "score")), 50) << "the run must earn FIRST STEPS for this test";

  // The server is up; the game starts again and only visits the menu.
  ServerProcess server({"--data", (scratch / "server").string()});
  HttpClient http(server.Port());
  const Played later = Play(scratch, Game(scratch, "Eve", Url(server), {"--autoplay", "--frames", "120"}));
  EXPECT_EQ(Field(later.summary, "sent"), "1") << later.summary;
  const Json entries = Board(http, "all-time", 1);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0]["score"], std::stoi(Field(offline.summary, "score")));

  const std::string token = TokenOf(http, scratch, "Eve");
  ASSERT_FALSE(token.empty());
  const Json achievements = http.Send("GET", "/v1/achievements", "", token).Json()["achievements"];
  int unlocked = 0;
  for (const Json& a : achievements) unlocked += a.value("unlocked", false) ? 1 : 0;
  EXPECT_EQ(unlocked, std::stoi(Field(offline.summary, "achievements"))) << achievements.dump();
  EXPECT_GE(unlocked, 1);
}

TEST_F(GameOnlineTest, ARunSentAgainAfterALostAnswerIsOnTheBoardOnce) {
  // The run waits in the outbox (no server)...
  const Played offline =
      Play(scratch, Game(scratch, "Finn", NobodyThere(), {"--autoplay", "--seed", "22", "--seconds", "300"}));
  ASSERT_EQ(offline.exitCode, 0);
  const fs::path outbox = scratch / "Finn" / "online-outbox.json";
  const std::string waiting = TempFolder::ReadText(outbox);
  // ...is sent...
  ServerProcess server({"--data", (scratch / "server").string()});
  HttpClient http(server.Port());
  EXPECT_EQ(Field(Play(scratch, Game(scratch, "Finn", Url(server), {"--autoplay", "--frames", "60"})).summary, "sent"),
            "1");
  // ...and, as if the server's answer had never arrived, sent again.
  TempFolder::WriteText(outbox, waiting);
  const Played again = Play(scratch, Game(scratch, "Finn", Url(server), {"--autoplay", "--frames", "60"}));
  EXPECT_EQ(Field(again.summary, "sent"), "1") << again.summary;
  EXPECT_EQ(Json::parse(TempFolder::ReadText(outbox))["runs"].size(), 0u);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const Json entries = Board(http, "all-time", 1);
  EXPECT_EQ(entries.size(), 1u) << entries.dump();
}

TEST_F(GameOnlineTest, TheServerKilledMidRunChangesNothingForThePlayer) {
  auto server = std::make_unique<ServerProcess>(std::vector<std::string>{"--data", (scratch / "server").string()});
  const std::string url = Url(*server);
  const std::vector<std::string> play = {"--autoplay", "--seed", "33", "--runs", "4", "--seconds", "2000"};
  // The game plays in the background; the server dies once it has the first run.
  const fs::path out = scratch / "killed-out.txt";
  std::string command = Quote(DROPSHAFT_PROGRAM) + " --headless";
  for (const auto& a : Game(scratch, "Gus", url, play)) command += " " + Quote(a);
  command += " >" + Quote(out.string()) + " 2>/dev/null";
  std::thread game([&] { EXPECT_EQ(std::system(command.c_str()), 0); });
  HttpClient http(server->Port());
  bool sawRun = false;
  for (int i = 0; i < 2000 && !sawRun; ++i) {
    sawRun = !http.Get("/v1/boards/all-time?limit=1").Json().value("entries", Json::array()).empty();
    if (!sawRun) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  server->Kill();
  game.join();
  std::string summary;
  std::istringstream lines(TempFolder::ReadText(out));
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("summary ", 0) == 0) summary = line;
  ASSERT_FALSE(summary.empty());
  if (!sawRun || Field(summary, "online") != "offline")
    GTEST_SKIP() << "the game ended before the server could be killed in its middle: " << summary;

  // The same game as the player would have had with no server at all...
  std::vector<std::string> local = {"--data-dir", (scratch / "local").string()};
  local.insert(local.end(), play.begin(), play.end());
  EXPECT_EQ(Gameplay(summary), Gameplay(Play(scratch, local).summary));
  // ...with everything kept: the best run, and the runs not sent waiting.
  EXPECT_TRUE(fs::exists(scratch / "Gus" / "best-run.json"));
  const Json outbox = Json::parse(TempFolder::ReadText(scratch / "Gus" / "online-outbox.json"));
  EXPECT_EQ(static_cast<int>(outbox["runs"].size()) + std::stoi(Field(summary, "sent")), 4) << summary;
}

}  // namespace
