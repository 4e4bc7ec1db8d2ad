/*
 * Drives the online client frame by frame against a small server living in the same process.
 * Requests pass through a fake network into `server`, whose switches make it go down, answer late
 * or lose answers, and the client acts on the replies in later updates. Time passes only through
 * Update calls, so a minute of retries needs no waiting. A test usually starts a client on a data
 * folder, signs in, acts, runs some frames and then compares the client's view with the server's
 * accounts and runs. Clients started on the same folder share an identity; those on different
 * folders are different players.
 */
#include "services/online/OnlineGameServices.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <regex>
#include <string>

#include "engine/base/Log.h"
#include "services/online/TinyServer.h"
#include "services/testing/FakeHttpClient.h"
#include "support/TempFolder.h"

namespace {

using dropshaft::test::TempFolder;
using dropshaft::test::TinyServer;
using engine::LogCapture;
using engine::LogLevel;
using services::ServiceLink;
using services::online::FakeHttpClient;
using services::online::OnlineGameServices;
using services::online::OnlineGameServicesOptions;
using Json = nlohmann::json;

constexpr const char* kBoard = "BOARD";
constexpr const char* kPlain = "PLAIN";
constexpr const char* kSteps = "STEPS";
constexpr float kFrame = 1.0f / 60.0f;

// A replay document as far as the client looks into it.
std::string Replay(int score, std::uint64_t seed, std::optional<std::string> daily = std::nullopt) {
  Json doc = {{"format", "dropshaft-replay"}, {"score", score}, {"seed", seed}};
  // The date decides the board: a run with "2025-01-31" is expected on "daily-2025-01-31", one
  // without a date on "all-time".
  if (daily) doc["daily"] = *daily;
  return doc.dump();
}

// Counts the answers of one request and notes whether one came while the
// request itself was still running.
struct Answers {
  int count = 0;
  std::optional<bool> last;
  bool early = false;
  bool inRequest = false;
  // The callback keeps a pointer to this object, so the object must stay in place until the last
  // answer is in. `early` is only meaningful if the test sets inRequest around the call it makes.
  services::GameServices::Completion Callback() {
    return [this](bool ok) {
      ++count;
      last = ok;
      early = early || inRequest;
    };
  }
};

class OnlineGameServicesTest : public ::testing::Test {
 protected:
  // One copy of the game on the data folder `folder`; a new one on the
  // same folder is the game started again (after a quit or a kill).
  std::unique_ptr<OnlineGameServices> Start(const TempFolder& folder, std::string name = {}) {
    OnlineGameServicesOptions o;
    // The trailing slash is deliberate input: the boards page is expected at "/boards" with a
    // single slash. Requests are answered by `server`, so nothing has to listen at this address.
    o.serverUrl = "http://127.0.0.1:9/";
    // The number is the count of steps: 0 for an achievement unlocked in one go, 3 for one earned
    // by increments.
    o.catalog.achievements = {{kPlain, "Plain One", 0, "Do the plain thing"}, {kSteps, "Step By Step", 3, "Three steps"}};
    o.catalog.leaderboards = {{kBoard, "Best"}};
    o.dataFolder = folder.Path();
    o.playerName = std::move(name);
    o.randomBytes = [this](std::span<std::uint8_t> out) {
      // Repeatable bytes in place of random ones: 37, 74, 111 and so on, wrapping at 256, so the
      // seventh is 259 - 256 = 3. The counter belongs to the fixture and runs on from client to
      // client, so a second new player does not draw the same bytes as the first.
      for (auto& b : out) b = static_cast<std::uint8_t>(++counter * 37);
    };
    auto http = std::make_unique<FakeHttpClient>([this](const auto& r) { return server.Answer(r); });
    // Taken before the move, which empties `http`. It does not own the fake and refers to that of
    // the client started last, so it must not be used once that client is gone.
    network = http.get();
    o.http = std::move(http);
    // Gives a run only for the exact score it belongs to; other scores stand for results whose run
    // was not kept.
    o.runBehindScore = [this](std::int64_t score) -> std::optional<std::string> {
      if (bestRun && score == bestScore) return bestRun;
      return std::nullopt;
    };
    // Only the bytes "PNG" count as a picture. They become a 2 by 2 image, whose four pixels of
    // four channels need the 16 bytes.
    o.decodePicture = [](const std::string& png) -> std::optional<engine::Image> {
      if (png != "PNG") return std::nullopt;
      return engine::Image{2, 2, std::vector<std::uint8_t>(16, 200)};
    };
    o.watchRun = [this](std::string replay) { watched = std::move(replay); };
    // A fixed day, so the board of the day has the same name whenever the tests run.
    o.today = [] { return std::string("2025-01-31"); };
    auto client = std::make_unique<OnlineGameServices>(std::move(o));
    client->Initialize(client->ConfigureDefault());
    client->Activate();
    return client;
  }

  static void Frames(OnlineGameServices& c, int n) {
    for (int i = 0; i < n; ++i) c.Update(kFrame);
  }
  // The extra frame makes up for the cut to a whole number and for rounding in the summed frame
  // times: one second is 61 updates.
  static void Seconds(OnlineGameServices& c, double s) { Frames(c, static_cast<int>(s * 60.0) + 1); }

  // Success here means that the player may play, not that the server accepted: it is also expected
  // with the server down or the credentials refused. Tests that care check Link afterwards. The
  // answer has to come within the three frames, since the callback points to a local. A failed
  // ASSERT leaves only this helper, not the calling test.
  void SignIn(OnlineGameServices& c) {
    Answers a;
    c.Authenticate(a.Callback());
    Frames(c, 3);
    ASSERT_EQ(a.count, 1);
    ASSERT_TRUE(*a.last);
  }

  TempFolder dir;
  // Shared by all clients of a test, so it plays the one server that several devices, or one
  // restarted device, talk to.
  TinyServer server;
  FakeHttpClient* network = nullptr;
  std::optional<std::string> bestRun;
  std::int64_t bestScore = 0;
  std::optional<std::string> watched;
  int counter = 0;
};

// ---- sign-in --------------------------------------------------------------

TEST_F(OnlineGameServicesTest, SignInIsAnsweredOnALaterUpdateAndTheDeviceKeepsItsAccount) {
  auto game = Start(dir);
  Answers a;
  // Marks the time spent inside Authenticate; a callback run in that window would set `early`.
  a.inRequest = true;
  game->Authenticate(a.Callback());
  a.inRequest = false;
  EXPECT_EQ(a.count, 0);
  EXPECT_EQ(game->Link(), ServiceLink::Connecting);
  Frames(*game, 2);
  EXPECT_EQ(a.count, 1);
  EXPECT_FALSE(a.early);
  EXPECT_TRUE(game->IsAuthenticated());
  EXPECT_EQ(game->Link(), ServiceLink::Online);
  EXPECT_EQ(game->BoardsPageUrl(), "http://127.0.0.1:9/boards") << "what a shared run links to";
  ASSERT_EQ(server.accounts.size(), 1u);
  const std::string name = game->UserName();
  EXPECT_EQ(server.accounts.begin()->second.name, name);
  // Writes the identity to the folder, from which the next client has to pick it up.
  ASSERT_TRUE(game->Flush());
  game.reset();

  // Started again: the same device, the same account, no new one.
  auto again = Start(dir);
  SignIn(*again);
  // A second account here would mean that the restarted client had made itself new credentials.
  EXPECT_EQ(server.accounts.size(), 1u);
  EXPECT_EQ(again->UserName(), name);
}

TEST_F(OnlineGameServicesTest, TheDeviceCredentialsAreWellFormedKeptForThePlayerAloneAndNeverLogged) {
  // Capturing begins before the client exists, so lines written during start-up are checked as
  // well.
  LogCapture log;
  auto game = Start(dir);
  game->SetDebugLogging(true);
  SignIn(*game);
  ASSERT_TRUE(game->Flush());
  const auto file = dir / "online-player.json";
  const Json stored = Json::parse(TempFolder::ReadText(file));
  const std::string id = stored["deviceId"], secret = stored["secret"];
  EXPECT_TRUE(std::regex_match(id, std::regex("[A-Za-z0-9_-]{16,64}")));
  EXPECT_TRUE(std::regex_match(secret, std::regex("[A-Za-z0-9_-]{43}")));
  struct stat st{};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // The mask removes the file type bits. What remains is read and write for the owner and nothing
  // for anyone else.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const std::string token = server.accounts.begin()->second.accountId;
  for (const auto& line : log.Lines()) {
    EXPECT_EQ(line.text.find(secret), std::string::npos) << line.text;
    EXPECT_EQ(line.text.find(id), std::string::npos) << line.text;
    EXPECT_EQ(line.text.find(game->UserName()), std::string::npos) << line.text;
    // Wider than the token itself: any line containing these three letters fails, even one that
    // only says "token".
    EXPECT_EQ(line.text.find("tok"), std::string::npos) << line.text;
  }
}

TEST_F(OnlineGameServicesTest, TheNameIsTheOneAskedForCleanedOrAFriendlyGeneratedOne) {
  auto named = Start(dir, "  Ada\tLove\x01lace   the    Great and Powerful ");
  SignIn(*named);
  // The outer spaces go, the tab becomes a space, the control byte vanishes without leaving a gap,
  // and runs of spaces shrink to one. The result is then cut to 24 characters, which ends it after
  // the "a" of "and".
  EXPECT_EQ(named->UserName(), "Ada Lovelace the Great a");
  EXPECT_EQ(server.accounts.begin()->second.name, "Ada Lovelace the Great a");
  // Renamed from the settings: the server hears it.
  EXPECT_TRUE(named->SetUserName("Grace"));
  Frames(*named, 2);
  EXPECT_EQ(server.accounts.begin()->second.name, "Grace");
  // Nothing is left of this name after cleaning, so the change is turned down.
  EXPECT_FALSE(named->SetUserName(" \t "));

  TempFolder other;
  auto unnamed = Start(other);
  SignIn(*unnamed);
  // Two capitalised words and a number from 10 to 99.
  EXPECT_TRUE(std::regex_match(unnamed->UserName(), std::regex("[A-Z][a-z]+ [A-Z][a-z]+ [1-9][0-9]")))
      << unnamed->UserName();
  // The generated name must not give away the login name. A user without a password entry yields
  // null, and the check is skipped.
  if (const passwd* pw = ::getpwuid(::getuid())) {
    EXPECT_EQ(unnamed->UserName().find(pw->pw_name), std::string::npos);
  }
}

TEST_F(OnlineGameServicesTest, WithTheServerDownThePlayerPlaysOnOfflineAndTheClientComesBackOnItsOwn) {
  server.down = true;
  LogCapture log;
  auto game = Start(dir);
  SignIn(*game);
  EXPECT_TRUE(game->IsAuthenticated());
  EXPECT_EQ(game->Link(), ServiceLink::Offline);
  EXPECT_NE(game->AvatarImage(), nullptr);  // drawn here until the server's arrives
  EXPECT_EQ(log.Count(LogLevel::Warning, log.Texts(LogLevel::Warning).front()), 1u);
  // Still down at the next tries: no new line each time.
  Seconds(*game, 10);
  // The capture still runs from before the start, so this counts the first failure and the later
  // tries together.
  EXPECT_EQ(log.Texts(LogLevel::Warning).size(), 1u);
  server.down = false;
  // No call asks for a new sign-in; the client's own retry has to fall within these 70 seconds.
  Seconds(*game, 70);
  EXPECT_EQ(game->Link(), ServiceLink::Online);
}

TEST_F(OnlineGameServicesTest, ASlowServerLetsThePlayerPlayOnAndIsHeardWhenItAnswers) {
  server.slow = true;
  auto game = Start(dir);
  Answers a;
  game->Authenticate(a.Callback());
  Seconds(*game, 1);
  EXPECT_EQ(a.count, 0);  // waiting, the menu locked as while any sign-in
  // With the second above this makes about six seconds without a reply, by which time the client
  // must have stopped waiting and let the player in offline.
  Seconds(*game, 5);
  ASSERT_EQ(a.count, 1);
  EXPECT_TRUE(*a.last);
  EXPECT_EQ(game->Link(), ServiceLink::Offline);
  server.slow = false;
  Frames(*game, 2);
  EXPECT_EQ(game->Link(), ServiceLink::Online);
  // The late reply changes the link but must not run the sign-in callback a second time.
  EXPECT_EQ(a.count, 1);
}

TEST_F(OnlineGameServicesTest, RefusedCredentialsLeaveThePlayerOfflineWithEverythingKept) {
  auto game = Start(dir);
  SignIn(*game);
  server.accounts.begin()->second.secret = "another";  // the server now knows this device by another secret
  // Signing out first makes the next sign-in present the stored secret again, which no longer
  // matches.
  game->SignOut();
  LogCapture log;
  SignIn(*game);
  EXPECT_EQ(game->Link(), ServiceLink::Refused);
  EXPECT_TRUE(game->IsAuthenticated());
  game->SubmitRun(Replay(12, 1));
  Frames(*game, 5);
  // The refusal concerns the device, not the run, so the run stays in the queue.
  EXPECT_EQ(game->RunsWaiting(), 1u);
  EXPECT_EQ(log.Texts(LogLevel::Warning).size(), 1u);
}

TEST_F(OnlineGameServicesTest, SignOutDropsTheAnswerOfASignInStillOnItsWay) {
  server.slow = true;
  auto game = Start(dir);
  Answers a;
  game->Authenticate(a.Callback());
  game->SignOut();
  server.slow = false;
  Frames(*game, 3);
  // Signing out settles the open request with a single false. The server's reply, free to arrive
  // in the frames above, must neither call back again nor sign the player in.
  ASSERT_EQ(a.count, 1);
  EXPECT_FALSE(*a.last);
  EXPECT_FALSE(game->IsAuthenticated());
  EXPECT_EQ(game->Link(), ServiceLink::SignedOut);
}

// ---- runs -----------------------------------------------------------------

TEST_F(OnlineGameServicesTest, ReportingAScoreSendsTheRunBehindItAndAScoreWithoutOneGoesToNoBoard) {
  auto game = Start(dir);
  SignIn(*game);
  bestRun = Replay(40, 7);
  bestScore = 40;
  Answers a;
  game->ReportScore(40, kBoard, a.Callback());
  Frames(*game, 3);
  EXPECT_TRUE(*a.last);
  ASSERT_EQ(server.runs.size(), 1u);
  // The run is sent exactly as the game supplied it, not rebuilt from parsed JSON.
  EXPECT_EQ(server.runs[0].body, *bestRun);
  EXPECT_EQ(game->RunsSent(), 1);

  // The same best reported again (every sign-in does): not sent again.
  game->ReportScore(40, kBoard, a.Callback());
  // A best from before runs were kept: accepted, sent nowhere.
  game->ReportScore(99, kBoard, a.Callback());
  Frames(*game, 3);
  // The count includes the first report, so both later ones were answered although neither caused
  // a request.
  EXPECT_EQ(a.count, 3);
  EXPECT_TRUE(*a.last);
  EXPECT_EQ(network->Count("POST", "/v1/runs"), 1u);

  game->ReportScore(40, "ELSEWHERE", a.Callback());
  Frames(*game, 2);
  // A board missing from the catalogue is the one case here that answers false.
  EXPECT_FALSE(*a.last);
}

TEST_F(OnlineGameServicesTest, AnOfflineRunSurvivesAKillAndIsSentOnceTheServerAnswers) {
  server.down = true;
  {
    auto game = Start(dir);
    SignIn(*game);
    game->SubmitRun(Replay(25, 3));
    game->SubmitRun(Replay(31, 4, "2025-01-31"));
    Frames(*game, 10);
    EXPECT_EQ(game->RunsWaiting(), 2u);
    // The end-of-frame write; then the process is killed (nothing else runs).
    ASSERT_TRUE(game->FlushIfDirty());
  }
  server.down = false;
  auto game = Start(dir);
  // Read before signing in, so the two runs can only have come from the data folder.
  EXPECT_EQ(game->RunsWaiting(), 2u);
  SignIn(*game);
  Frames(*game, 10);
  EXPECT_EQ(game->RunsWaiting(), 0u);
  ASSERT_EQ(server.runs.size(), 2u);
  // The runs leave in the order they were submitted.
  EXPECT_EQ(server.runs[0].board, "all-time");
  EXPECT_EQ(server.runs[1].board, "daily-2025-01-31");
  // The daily run's rank, once the server has verified it.
  Seconds(*game, 3);
  EXPECT_EQ(game->BoardRank("daily-2025-01-31"), 1);
}

TEST_F(OnlineGameServicesTest, ARunWhoseAnswerWasLostIsSentAgainAndCountsOnce) {
  auto game = Start(dir);
  SignIn(*game);
  // Requests still take effect on the server; only the replies are lost, so the client cannot tell
  // this from a failed send.
  server.loseAnswers = true;
  game->SubmitRun(Replay(50, 9));
  Frames(*game, 3);
  EXPECT_EQ(server.runs.size(), 1u);  // the server has it; the client does not know
  EXPECT_EQ(game->RunsWaiting(), 1u);
  EXPECT_EQ(game->Link(), ServiceLink::Offline);
  server.loseAnswers = false;
  Seconds(*game, 5);
  EXPECT_EQ(game->RunsWaiting(), 0u);
  EXPECT_EQ(server.runs.size(), 1u);
  EXPECT_EQ(server.Board("all-time").size(), 1u);
  // Two posts show that the run really was sent again, while the single entry above shows that the
  // server recognised the repeat.
  EXPECT_EQ(network->Count("POST", "/v1/runs"), 2u);
}

TEST_F(OnlineGameServicesTest, ARunRefusedForGoodIsDroppedWithOneLineAndTheNextOneStillGoes) {
  auto game = Start(dir);
  SignIn(*game);
  // Matches the text as Replay writes it: dump() puts no space after the colon.
  server.refuseRunsWith = "\"seed\":666";
  LogCapture log;
  game->SubmitRun(Replay(10, 666));
  game->SubmitRun(Replay(11, 5));
  Frames(*game, 6);
  // Both runs have left the queue, but only the second reached the server's list. A refused run
  // that stayed at the front would have held up the one behind it.
  EXPECT_EQ(game->RunsWaiting(), 0u);
  EXPECT_EQ(server.runs.size(), 1u);
  const auto warnings = log.Texts(LogLevel::Warning);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "Online play: the server refused a run for good (422, replay_invalid); it was dropped.");
}

TEST_F(OnlineGameServicesTest, ATokenTheServerNoLongerTakesIsRenewedAndTheRunStillGoes) {
  auto game = Start(dir);
  SignIn(*game);
  server.forgetTokens = true;
  game->SubmitRun(Replay(20, 2));
  Frames(*game, 2);
  // A rejected token says nothing against the run, so the run waits until the client has a new
  // one.
  EXPECT_EQ(game->RunsWaiting(), 1u);
  server.forgetTokens = false;
  Frames(*game, 6);
  EXPECT_EQ(game->RunsWaiting(), 0u);
  EXPECT_EQ(server.runs.size(), 1u);
  EXPECT_EQ(game->Link(), ServiceLink::Online);
}

TEST_F(OnlineGameServicesTest, AnswersThatAreNotTheApiNeverSignInAndCostNothingButALine) {
  // Nested so deeply that a parser recursing once per bracket could run out of stack.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  for (const std::string& garbage : {std::string("<html>oops</html>"), std::string("{\"token\":7}"), deep,
                                     std::string("{\"token\":\"x\"}"), std::string("\xff\xfe")}) {
    SCOPED_TRACE(garbage.substr(0, 20));
    TempFolder folder;
    auto game = Start(folder);
    // Replaces the server before the first request, so each reply has status 200 with the garbage
    // as its body. The status alone must not pass for a sign-in.
    network->SetResponder([&](const auto&) { return services::online::HttpResponse{200, garbage, {}}; });
    SignIn(*game);
    EXPECT_NE(game->Link(), ServiceLink::Online);
    game->SubmitRun(Replay(5, 1));
    Frames(*game, 3);
    // The run must outlast a server that talks nonsense, just as it outlasts one that is down.
    EXPECT_EQ(game->RunsWaiting(), 1u);
  }
}

// ---- achievements ---------------------------------------------------------

TEST_F(OnlineGameServicesTest, AchievementsEarnedOfflineReachTheServerAndAnIncrementRetriedCountsOnce) {
  server.down = true;
  auto game = Start(dir);
  SignIn(*game);
  Answers a;
  game->UnlockAchievement(kPlain, a.Callback());
  game->IncrementAchievement(kSteps, 1, a.Callback());
  game->IncrementAchievement(kSteps, 1, a.Callback());
  Frames(*game, 2);
  EXPECT_EQ(a.count, 3);
  EXPECT_TRUE(*a.last);
  const auto rows = game->AchievementRows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].id, kPlain);
  EXPECT_TRUE(rows[0].unlocked);
  // Both increments show at once in the local count, though the server has heard of neither.
  EXPECT_EQ(rows[1].progress, 2);

  server.down = false;
  server.loseAnswers = true;  // the first answers are lost on the way back
  Seconds(*game, 3);
  server.loseAnswers = false;
  Seconds(*game, 10);
  EXPECT_EQ(game->AchievementRequestsWaiting(), 0u);
  const auto& account = server.accounts.begin()->second;
  EXPECT_TRUE(account.unlocked.contains(kPlain));
  // Still 2 after the repeats: a retried increment that was applied again would have raised the
  // count.
  EXPECT_EQ(account.progress.at(kSteps), 2);
}

// The game's toast hears of each achievement this player unlocks for the
// first time, once, on a later frame, with the server down or up; nothing
// is told again after a restart, and a listener cleared meanwhile hears
// nothing.
TEST_F(OnlineGameServicesTest, TheUnlockListenerHearsOfEachFirstUnlockOnceOnlineOrNot) {
  server.down = true;
  auto game = Start(dir);
  SignIn(*game);
  std::vector<std::string> heard;
  const auto listen = [&heard](const std::string& id, const std::string& name) { heard.push_back(id + " " + name); };
  game->SetUnlockListener(listen);
  game->UnlockAchievement(kPlain);
  EXPECT_TRUE(heard.empty()) << "told from the frame loop, never inside the call";
  Frames(*game, 2);
  EXPECT_EQ(heard, (std::vector<std::string>{std::string(kPlain) + " Plain One"}));
  game->UnlockAchievement(kPlain);
  // Two of three steps, so the achievement stays locked until the single step further down
  // completes it with 2 + 1 = 3.
  game->IncrementAchievement(kSteps, 2);
  Frames(*game, 2);
  EXPECT_EQ(heard.size(), 1u) << "an unlock again, and steps short of the total, are no news";

  server.down = false;
  Seconds(*game, 3);
  game->IncrementAchievement(kSteps, 1);
  Frames(*game, 2);
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard.back(), std::string(kSteps) + " Step By Step");
  game->SetUnlockListener({});
  // Stores what has been unlocked; the client started next on this folder relies on it to stay
  // quiet.
  game->Flush();

  TempFolder other;
  game.reset();
  {
    auto again = Start(dir);
    SignIn(*again);
    again->SetUnlockListener(listen);
    again->UnlockAchievement(kPlain);
    // All three steps are already done, so another one unlocks nothing.
    again->IncrementAchievement(kSteps, 1);
    Frames(*again, 3);
    EXPECT_EQ(heard.size(), 2u) << "a restart tells nothing again";
  }

  // A listener cleared before the news is due hears nothing.
  auto third = Start(other);
  SignIn(*third);
  third->SetUnlockListener(listen);
  third->UnlockAchievement(kPlain);
  third->SetUnlockListener({});
  Frames(*third, 3);
  EXPECT_EQ(heard.size(), 2u);
}

TEST_F(OnlineGameServicesTest, TheAchievementsScreenListsTheUnlockedFirstWithHowToEarnEach) {
  auto game = Start(dir);
  SignIn(*game);
  // More steps than the achievement has: progress is expected to stop at 3.
  game->IncrementAchievement(kSteps, 5);
  Frames(*game, 3);
  game->ShowAchievements();
  EXPECT_EQ(game->OpenScreen(), OnlineGameServices::Screen::Achievements);
  Frames(*game, 2);
  EXPECT_EQ(game->AchievementsLoading(), OnlineGameServices::Loading::Ready);
  const auto rows = game->AchievementRows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].id, kSteps);
  EXPECT_TRUE(rows[0].unlocked);
  EXPECT_EQ(rows[0].progress, 3);
  // The server's wording replaces the game's own where the server knows the achievement.
  EXPECT_EQ(rows[0].description, "from the server");
  EXPECT_EQ(rows[1].id, kPlain);
  EXPECT_FALSE(rows[1].unlocked);
  EXPECT_EQ(rows[1].description, "Do the plain thing");  // the server does not know it; the game does

  Answers refused;
  // Three requests that cannot be met: steps on an achievement without any, an increment of zero,
  // and an unknown id. Each is still answered, with false.
  game->IncrementAchievement(kPlain, 1, refused.Callback());
  game->IncrementAchievement(kSteps, 0, refused.Callback());
  game->UnlockAchievement("NOPE", refused.Callback());
  Frames(*game, 2);
  EXPECT_EQ(refused.count, 3);
  EXPECT_FALSE(*refused.last);
}

// ---- boards ---------------------------------------------------------------

TEST_F(OnlineGameServicesTest, TheBoardsShowTenRowsTheOwnRowMarkedAndWatchPlaysThatRun) {
  // Twelve other players on the board, and this one.
  for (int i = 0; i < 12; ++i) {
    // Each player needs a folder of their own; on a shared one they would all be the same account.
    TempFolder other;
    auto player = Start(other, "P" + std::to_string(i));
    SignIn(*player);
    // The scores run from 100 for P0 to 210 for P11, ten apart.
    player->SubmitRun(Replay(100 + i * 10, 1000 + i));
    Frames(*player, 3);
  }
  auto game = Start(dir);
  SignIn(*game);
  game->SubmitRun(Replay(175, 1));
  // A dated run counts for the day's board only, so it does not appear among the all-time rows.
  game->SubmitRun(Replay(60, 2, "2025-01-31"));
  Frames(*game, 4);

  game->ShowLeaderboard(kBoard);
  EXPECT_EQ(game->BoardLoading(), OnlineGameServices::Loading::Loading);
  Frames(*game, 2);
  ASSERT_EQ(game->BoardLoading(), OnlineGameServices::Loading::Ready);
  const auto& rows = game->BoardRows();
  // Thirteen players have an all-time run, but the screen shows ten.
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(rows[0].score, 210);
  EXPECT_EQ(rows[0].name, "P11");
  // 210, 200, 190 and 180 stand above 175, which puts the own row at index 4.
  EXPECT_EQ(rows[4].score, 175);
  EXPECT_TRUE(rows[4].own);
  EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const auto& r) { return r.own; }), 1);
  // Pictures are fetched apart from the rows and need some further frames.
  Frames(*game, 2);
  EXPECT_NE(game->RowAvatar(rows[0]), nullptr);

  game->SelectTab(OnlineGameServices::Tab::Today);
  Frames(*game, 2);
  ASSERT_EQ(game->BoardRows().size(), 1u);
  EXPECT_EQ(game->BoardRows()[0].score, 60);

  game->SelectTab(OnlineGameServices::Tab::AroundMe);
  Frames(*game, 2);
  ASSERT_FALSE(game->BoardRows().empty());
  EXPECT_TRUE(game->BoardRows()[0].own);

  // Watch takes an index into the rows on show, so the all-time tab has to be back before row 0
  // means the 210 run.
  game->SelectTab(OnlineGameServices::Tab::AllTime);
  Frames(*game, 2);
  game->Watch(0);
  // The replay has to be fetched first, so it is handed to the game on a later frame, and the
  // screen closes by itself.
  EXPECT_FALSE(watched);
  Frames(*game, 2);
  ASSERT_TRUE(watched);
  EXPECT_EQ(Json::parse(*watched)["score"], 210);
  EXPECT_EQ(game->OpenScreen(), OnlineGameServices::Screen::None);
}

TEST_F(OnlineGameServicesTest, WithTheServerDownTheBoardSaysSoAndTheGameGoesOn) {
  auto game = Start(dir);
  SignIn(*game);
  // Switched off only after the sign-in, so the client still believes it is online when it asks
  // for the board.
  server.down = true;
  game->ShowLeaderboard(kBoard);
  Frames(*game, 2);
  // The request must end in a failed state, not stay loading for ever.
  EXPECT_EQ(game->BoardLoading(), OnlineGameServices::Loading::Failed);
  EXPECT_TRUE(game->BoardRows().empty());
  game->CloseScreen();
  EXPECT_EQ(game->OpenScreen(), OnlineGameServices::Screen::None);
}

}  // namespace
