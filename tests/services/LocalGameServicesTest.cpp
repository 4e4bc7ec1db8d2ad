/*
 * Checks the game services that run on the player's own machine, with records kept in
 * services.json in a data folder. Requests change the records at once, but their answers come from
 * a later Update. The fixture plays the game loop: persistence writes changed records at the end
 * of a frame, then Update delivers the answers. Most requests need a service that was initialised,
 * activated and signed in, in that order. The file tests open a second service on the same folder,
 * or put a damaged entry there first, to see what a start makes of it.
 */
#include "services/LocalGameServices.h"
#include "services/PlayerAvatar.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include <functional>
#include <limits>
#include <memory>
#include <optional>

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/prefs/Persistence.h"
#include "support/HostileFiles.h"
#include "support/TempFolder.h"

namespace {

using dropshaft::test::TempFolder;
using engine::LogCapture;
using engine::LogLevel;
using services::LocalGameServices;
using services::LocalGameServicesOptions;
using Screen = LocalGameServices::Screen;
namespace fs = std::filesystem;

constexpr const char* kPlain = "PLAINplainPLAINpla";
constexpr const char* kSteps = "STEPSstepsSTEPSste";
constexpr const char* kBoard = "BOARDboardBOARDboa";
constexpr const char* kPlayer = "Ada Lovelace";

// Records the answers of one request: how many came, the last value, and
// whether any came while the request itself was still running.
struct Answers {
  int count = 0;
  // Empty until the first answer, so a missing answer cannot pass for false.
  std::optional<bool> last;
  services::GameServices::Completion Callback() {
    // The callback stores this, so the Answers object must outlive the request it was handed to.
    return [this](bool ok) {
      ++count;
      last = ok;
    };
  }
};

class LocalGameServicesTest : public ::testing::Test {
 protected:
  // Builds a small catalog and short delays that the frame counts in the tests rely on. A step
  // total of 0 marks a plain achievement, and 3 makes the other one incremental. Each call returns
  // a fresh copy, so a test can alter its options without touching those of another service.
  LocalGameServicesOptions Options(std::optional<fs::path> folder = std::nullopt) {
    LocalGameServicesOptions o;
    o.catalog.achievements = {{kPlain, "Plain One", 0}, {kSteps, "Step By Step", 3}};
    o.catalog.leaderboards = {{kBoard, "Best"}};
    // The fixture's own folder is the default, so two services built with plain Options() share
    // one records file.
    o.dataFolder = folder.value_or(dir.Path());
    o.playerName = kPlayer;
    o.signInFrames = 3;
    o.avatarFrames = 2;
    // Reads the member at the time of the call, so a test can change the date while the service is
    // running.
    o.today = [this] { return today; };
    return o;
  }

  // ConfigureDefault, Initialize and Activate run in this order; a sign-in without them is
  // answered with false.
  static void Activate(LocalGameServices& s) {
    s.Initialize(s.ConfigureDefault());
    s.Activate();
  }

  // The test's own calls stand for the game's code within a frame. Frames
  // runs the loop on from there as the game does: the frame ends with the
  // engine's persistence writing what changed, and the next one begins with
  // the service's Update, where answers are delivered; n times.
  void Frames(LocalGameServices& s, int n) {
    // The service is registered only for the length of this call. Services are locals of the test
    // body and die before the fixture's persistence, which must not be left with a pointer to one.
    persistence.Register(s);
    for (int i = 0; i < n; ++i) {
      persistence.EndOfFrame(frameEngine);
      s.Update(1.0f / 60.0f);
    }
    persistence.Forget(&s);
  }

  // The game quits (or is paused, or loses focus) with `s` running.
  void Leave(LocalGameServices& s) {
    persistence.Register(s);
    persistence.BeforeLeaving(frameEngine);
    persistence.Forget(&s);
  }

  // The three frames match signInFrames in Options. The callback points at the local a, so the
  // answer has to arrive before this helper returns. A failed ASSERT leaves only the helper, and
  // the calling test goes on.
  void SignIn(LocalGameServices& s) {
    Activate(s);
    Answers a;
    s.Authenticate(a.Callback());
    Frames(s, 3);
    ASSERT_EQ(a.last, std::optional<bool>(true));
  }

  static services::LocalGameServices::AchievementRow Row(const LocalGameServices& s, const std::string& id) {
    for (const auto& r : s.AchievementRows())
      if (r.id == id) return r;
    // ASSERT macros need a function returning void, so this records the failure and hands back an
    // empty row.
    ADD_FAILURE() << "no row";
    return {};
  }

  TempFolder dir;
  std::string today = "2025-03-01";
  engine::Engine frameEngine;
  engine::Persistence persistence;
};

TEST_F(LocalGameServicesTest, SignInAnswersFromUpdateOnTheConfiguredFrame) {
  LocalGameServices s(Options());
  Activate(s);
  Answers a;
  s.Authenticate(a.Callback());
  EXPECT_EQ(a.count, 0) << "never from inside the request";
  // Two of the three sign-in frames: still pending, with no name given out yet.
  Frames(s, 2);
  EXPECT_EQ(a.count, 0);
  EXPECT_FALSE(s.IsAuthenticated());
  EXPECT_EQ(s.UserName(), "");
  Frames(s, 1);
  EXPECT_EQ(a.count, 1);
  EXPECT_EQ(a.last, std::optional<bool>(true));
  EXPECT_TRUE(s.IsAuthenticated());
  EXPECT_EQ(s.UserName(), kPlayer);

  // The avatar follows a few frames later.
  EXPECT_EQ(s.AvatarImage(), nullptr);
  // avatarFrames is 2 and counts from the successful sign-in, so the picture is missing after this
  // frame and present after the next, the fifth since the request.
  Frames(s, 1);
  EXPECT_EQ(s.AvatarImage(), nullptr);
  Frames(s, 1);
  ASSERT_NE(s.AvatarImage(), nullptr);
  EXPECT_FALSE(s.AvatarImage()->Empty());
  EXPECT_EQ(s.AvatarImage()->rgba, services::PlayerAvatar::Generate(kPlayer).rgba) << "the mosaic of the player's id";

  Frames(s, 10);
  EXPECT_EQ(a.count, 1) << "exactly once";

  s.SignOut();
  EXPECT_FALSE(s.IsAuthenticated());
  EXPECT_EQ(s.AvatarImage(), nullptr);
  EXPECT_EQ(s.UserName(), "");
}

TEST_F(LocalGameServicesTest, EveryAnswerComesFromALaterUpdate) {
  LocalGameServices s(Options());
  SignIn(s);
  // The requests run one after another on a single signed-in service. Authenticating again is
  // answered after one frame rather than three, since there is no sign-in left to wait for. The
  // refused request is included because a refusal must not call back early either.
  const std::vector<std::pair<const char*, std::function<void(LocalGameServices&, services::GameServices::Completion)>>>
      requests = {
          {"Authenticate again", [](auto& svc, auto cb) { svc.Authenticate(cb); }},
          {"ReportScore", [](auto& svc, auto cb) { svc.ReportScore(5, kBoard, cb); }},
          {"UnlockAchievement", [](auto& svc, auto cb) { svc.UnlockAchievement(kPlain, cb); }},
          {"IncrementAchievement", [](auto& svc, auto cb) { svc.IncrementAchievement(kSteps, 1, cb); }},
          {"refused request", [](auto& svc, auto cb) { svc.UnlockAchievement("unknown", cb); }},
      };
  for (const auto& [name, request] : requests) {
    SCOPED_TRACE(name);
    Answers a;
    request(s, a.Callback());
    EXPECT_EQ(a.count, 0);
    Frames(s, 1);
    EXPECT_EQ(a.count, 1);
  }
}

TEST_F(LocalGameServicesTest, ARequestMadeInsideACallbackIsAnsweredOnALaterFrame) {
  LocalGameServices s(Options());
  SignIn(s);
  Answers inner;
  int outerFrame = -1, innerFrame = -1, frame = 0;
  s.ReportScore(1, kBoard, [&](bool) {
    outerFrame = frame;
    // This request is made while Update is delivering the outer answer. If its answer joined the
    // same delivery, innerFrame would be 1, and a callback that keeps asking could hold Update
    // forever.
    s.ReportScore(2, kBoard, [&](bool ok) {
      innerFrame = frame;
      inner.Callback()(ok);
    });
  });
  // Update is called directly because both callbacks read the loop counter frame. No persistence
  // step runs here, and the answers arrive all the same.
  for (frame = 1; frame <= 3; ++frame) s.Update(0.016f);
  EXPECT_EQ(outerFrame, 1);
  EXPECT_EQ(innerFrame, 2);
  EXPECT_EQ(inner.last, std::optional<bool>(true));
}

TEST_F(LocalGameServicesTest, FailingSwitchMakesSignInFail) {
  LocalGameServices s(Options());
  Activate(s);
  s.SetSignInFails(true);
  LogCapture log;
  Answers a;
  s.Authenticate(a.Callback());
  Frames(s, 3);
  EXPECT_EQ(a.last, std::optional<bool>(false));
  EXPECT_FALSE(s.IsAuthenticated());
  // The simulated failure is logged at Info, as one line for the attempt.
  EXPECT_EQ(log.Texts(LogLevel::Info).size(), 1u);

  // Turned off, the next attempt succeeds.
  s.SetSignInFails(false);
  // a still holds false from the failed attempt, so the true below must come from this one.
  s.Authenticate(a.Callback());
  Frames(s, 3);
  EXPECT_EQ(a.last, std::optional<bool>(true));

  // The same switch can be set before construction through the options.
  auto options = Options();
  options.signInFails = true;
  LocalGameServices viaOptions(options);
  Activate(viaOptions);
  Answers b;
  viaOptions.Authenticate(b.Callback());
  Frames(viaOptions, 3);
  EXPECT_EQ(b.last, std::optional<bool>(false));
}

TEST_F(LocalGameServicesTest, SignInBeforeActivationFails) {
  LocalGameServices s(Options());
  LogCapture log;
  Answers a;
  s.Authenticate(a.Callback());
  EXPECT_EQ(a.count, 0);
  // Even the refusal is answered from Update, not from inside Authenticate.
  Frames(s, 3);
  EXPECT_EQ(a.last, std::optional<bool>(false));
  EXPECT_EQ(log.Texts(LogLevel::Warning).size(), 1u);
}

TEST_F(LocalGameServicesTest, EachWaitingCallerHearsOnceAndSignOutCancelsAPendingSignIn) {
  LocalGameServices s(Options());
  Activate(s);
  Answers first, second;
  s.Authenticate(first.Callback());
  Frames(s, 1);
  // The second caller joins the sign-in already under way: it asks one frame in and hears after
  // two more, on the third frame of the first attempt.
  s.Authenticate(second.Callback());
  Frames(s, 2);
  EXPECT_EQ(first.count, 1);
  EXPECT_EQ(second.count, 1);
  EXPECT_EQ(second.last, std::optional<bool>(true));

  s.SignOut();
  Answers cancelled;
  s.Authenticate(cancelled.Callback());
  Frames(s, 1);
  // One of the three sign-in frames has passed. Signing out settles the waiting request with false
  // on the next update.
  s.SignOut();
  EXPECT_EQ(cancelled.count, 0) << "not from inside SignOut";
  Frames(s, 1);
  EXPECT_EQ(cancelled.last, std::optional<bool>(false));
  // These frames run past the point where the cancelled attempt would have completed, so a
  // forgotten countdown would sign the player in or answer a second time.
  Frames(s, 5);
  EXPECT_EQ(cancelled.count, 1);
  EXPECT_FALSE(s.IsAuthenticated()) << "the cancelled attempt must not sign in later";
}

TEST_F(LocalGameServicesTest, SignedOutRequestsFailThroughTheirCallbacksAndChangeNothing) {
  LocalGameServices s(Options());
  Activate(s);
  LogCapture log;
  Answers report, unlock, increment;
  s.ReportScore(100, kBoard, report.Callback());
  s.UnlockAchievement(kPlain, unlock.Callback());
  s.IncrementAchievement(kSteps, 1, increment.Callback());
  // The sum checks all three at once: none was answered from inside its request.
  EXPECT_EQ(report.count + unlock.count + increment.count, 0);
  Frames(s, 1);
  EXPECT_EQ(report.last, std::optional<bool>(false));
  EXPECT_EQ(unlock.last, std::optional<bool>(false));
  EXPECT_EQ(increment.last, std::optional<bool>(false));

  // Show requests while signed out open nothing, and say so.
  s.ShowLeaderboard(kBoard);
  s.ShowAchievements();
  EXPECT_EQ(s.OpenScreen(), Screen::None);
  // One line for each of the two show requests. The three refused requests above add nothing at
  // Info.
  EXPECT_EQ(log.Texts(LogLevel::Info).size(), 2u);

  Frames(s, 1);
  // The records can only be judged after signing in, to show that the refused requests left no
  // trace behind.
  SignIn(s);
  EXPECT_FALSE(Row(s, kPlain).unlocked);
  EXPECT_EQ(Row(s, kSteps).currentSteps, 0);
  s.ShowLeaderboard(kBoard);
  // The screen is open on a known board here, so no rows means that the refused score of 100 was
  // not stored.
  EXPECT_TRUE(s.LeaderboardRows().empty());
}

TEST_F(LocalGameServicesTest, UnknownIdentifiersAreRefusedWithALineThatDoesNotNameThem) {
  LocalGameServices s(Options());
  SignIn(s);
  LogCapture log;
  Answers unlock, increment, report, notIncremental, noSteps;
  // The unknown identifier has the same length as the real ones, 18 characters, so length alone
  // does not tell them apart.
  s.UnlockAchievement("NOPEnopeNOPEnopeNO", unlock.Callback());
  s.IncrementAchievement("NOPEnopeNOPEnopeNO", 1, increment.Callback());
  s.ReportScore(5, "NOPEnopeNOPEnopeNO", report.Callback());
  // A plain achievement has no steps to count, and the next line asks for zero steps on one that
  // has. Both are refused although the identifiers are known.
  s.IncrementAchievement(kPlain, 1, notIncremental.Callback());
  s.IncrementAchievement(kSteps, 0, noSteps.Callback());
  s.ShowLeaderboard("NOPEnopeNOPEnopeNO");
  Frames(s, 1);

  for (const Answers* a : {&unlock, &increment, &report, &notIncremental, &noSteps})
    EXPECT_EQ(a->last, std::optional<bool>(false));
  EXPECT_EQ(s.OpenScreen(), Screen::None);
  const auto warnings = log.Texts(LogLevel::Warning);
  // Five refused requests and the refused screen give one warning each.
  EXPECT_EQ(warnings.size(), 6u);
  for (const auto& line : warnings) EXPECT_EQ(line.find("NOPE"), std::string::npos) << line;
  EXPECT_FALSE(Row(s, kPlain).unlocked);
  EXPECT_EQ(Row(s, kSteps).currentSteps, 0);
}

TEST_F(LocalGameServicesTest, IncrementalAchievementCountsUpAndUnlocksAtItsTotal) {
  LocalGameServices s(Options());
  SignIn(s);
  s.IncrementAchievement(kSteps, 1);
  s.IncrementAchievement(kSteps, 1);
  // No frame has run since the increments, so the rows show that records change inside the call
  // and only the answers wait.
  auto row = Row(s, kSteps);
  EXPECT_TRUE(row.incremental);
  EXPECT_EQ(row.currentSteps, 2);
  EXPECT_EQ(row.totalSteps, 3);
  EXPECT_FALSE(row.unlocked);

  s.IncrementAchievement(kSteps, 1);
  row = Row(s, kSteps);
  EXPECT_EQ(row.currentSteps, 3);
  EXPECT_TRUE(row.unlocked);

  Answers more;
  // 3 + 5 is held at the total of 3, and the request still counts as a success.
  s.IncrementAchievement(kSteps, 5, more.Callback());
  Frames(s, 1);
  EXPECT_EQ(more.last, std::optional<bool>(true));
  EXPECT_EQ(Row(s, kSteps).currentSteps, 3) << "never past the total";
}

TEST_F(LocalGameServicesTest, HugeIncrementsAndDirectUnlockReachTheTotalExactly) {
  LocalGameServices s(Options());
  SignIn(s);
  s.IncrementAchievement(kSteps, 1);
  // Adding the largest int to the 1 step already there would overflow a plain int sum, so this
  // catches a cap applied only after the addition.
  s.IncrementAchievement(kSteps, std::numeric_limits<int>::max());
  EXPECT_EQ(Row(s, kSteps).currentSteps, 3);
  EXPECT_TRUE(Row(s, kSteps).unlocked);

  // A separate folder keeps the first service's steps out of this one, so the 3 below comes from
  // the unlock alone.
  LocalGameServices other(Options(dir / "other"));
  SignIn(other);
  // Unlocking directly also fills the steps, so the row never shows an unlocked achievement at 0
  // of 3.
  other.UnlockAchievement(kSteps);
  EXPECT_EQ(Row(other, kSteps).currentSteps, 3);
  EXPECT_TRUE(Row(other, kSteps).unlocked);
}

TEST_F(LocalGameServicesTest, UnlockingAnUnlockedAchievementChangesNothing) {
  LocalGameServices s(Options());
  SignIn(s);
  s.UnlockAchievement(kPlain);
  // Persistence writes the file at the end of this frame; without it there would be nothing to
  // compare with.
  Frames(s, 1);
  struct stat before{};
  ASSERT_EQ(::stat((dir / "services.json").c_str(), &before), 0);

  Answers again;
  s.UnlockAchievement(kPlain, again.Callback());
  Frames(s, 2);
  EXPECT_EQ(again.last, std::optional<bool>(true));
  EXPECT_TRUE(Row(s, kPlain).unlocked);
  struct stat after{};
  ASSERT_EQ(::stat((dir / "services.json").c_str(), &after), 0);
  // Replacing a file by renaming a new one over it changes the inode number, so equal numbers mean
  // that no write took place, even if the contents would have been the same.
  EXPECT_EQ(before.st_ino, after.st_ino) << "an atomic rewrite would have replaced the file";
}

TEST_F(LocalGameServicesTest, LeaderboardKeepsEachPlayersBestWithItsDate) {
  // Another player's entry from an earlier run of another profile.
  TempFolder::WriteText(dir / "services.json", nlohmann::json({{"leaderboards",
                                                                 {{kBoard,
                                                                   {{{"player", "Grace"},
                                                                     {"score", 60},
                                                                     {"date", "2025-01-01"}}}}}}})
                                                   .dump());
  // The service reads its records while it is constructed, so the file has to be in place before
  // this line.
  LocalGameServices s(Options());
  SignIn(s);
  s.ReportScore(50, kBoard, {});
  today = "2025-03-02";
  // 30 is below the stored 50, so neither the score nor its date may change, although the day has
  // moved on.
  s.ReportScore(30, kBoard, {});
  s.ShowLeaderboard(kBoard);
  ASSERT_EQ(s.OpenScreen(), Screen::Leaderboard);
  ASSERT_NE(s.OpenLeaderboard(), nullptr);
  EXPECT_EQ(s.OpenLeaderboard()->name, "Best");

  auto rows = s.LeaderboardRows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].player, "Grace");
  EXPECT_EQ(rows[0].rank, 1);
  EXPECT_FALSE(rows[0].localPlayer);
  EXPECT_EQ(rows[1].player, kPlayer);
  EXPECT_EQ(rows[1].score, 50);
  EXPECT_EQ(rows[1].date, "2025-03-01") << "a lower score keeps the date of the best";
  EXPECT_TRUE(rows[1].localPlayer);

  today = "2025-03-03";
  // Raises the local player from 50 to 60, level with Grace. The board is still open, so the rows
  // show the new score without opening it again.
  s.ReportScore(60, kBoard, {});
  rows = s.LeaderboardRows();
  EXPECT_EQ(rows[0].player, "Grace") << "the earlier holder of an equal score ranks first";
  EXPECT_EQ(rows[1].rank, 1) << "equal scores share a rank";
  EXPECT_EQ(rows[1].date, "2025-03-03");
  // The argument limits how many rows come back, counted from the top.
  EXPECT_EQ(s.LeaderboardRows(1).size(), 1u);

  s.CloseScreen();
  EXPECT_EQ(s.OpenScreen(), Screen::None);
  // Rows belong to the open board, so closing the screen leaves none to list.
  EXPECT_TRUE(s.LeaderboardRows().empty());
}

TEST_F(LocalGameServicesTest, AchievementsScreenListsTheCatalogInOrder) {
  LocalGameServices s(Options());
  SignIn(s);
  s.IncrementAchievement(kSteps, 2);
  s.ShowAchievements();
  EXPECT_EQ(s.OpenScreen(), Screen::Achievements);
  const auto rows = s.AchievementRows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].name, "Plain One");
  EXPECT_FALSE(rows[0].incremental);
  EXPECT_EQ(rows[1].name, "Step By Step");
  EXPECT_EQ(rows[1].currentSteps, 2);
  EXPECT_EQ(rows[1].totalSteps, 3);

  s.SignOut();
  EXPECT_EQ(s.OpenScreen(), Screen::None) << "signing out closes the service's screens";
}

TEST_F(LocalGameServicesTest, RecordsSurviveARestartOfTheService) {
  {
    LocalGameServices s(Options());
    SignIn(s);
    s.UnlockAchievement(kPlain);
    s.IncrementAchievement(kSteps, 2);
    // What the file holds when the answer of success arrives.
    nlohmann::json onDisk;
    // Frames writes the file before Update delivers this answer, so the callback can read the
    // score back from disk. onDisk stays null if the answer is false or never comes, which the
    // check on is_object reports.
    s.ReportScore(77, kBoard, [&](bool ok) {
      if (ok) onDisk = nlohmann::json::parse(TempFolder::ReadText(dir / "services.json"));
    });
    Frames(s, 1);
    ASSERT_TRUE(onDisk.is_object()) << "answered with success";
    EXPECT_EQ(onDisk["leaderboards"][kBoard][0]["score"], 77) << "the score was on disk before it was answered";
  }
  {
    // The inner scope has destroyed the first service, so what this one knows can only come from
    // the file.
    LocalGameServices s(Options());
    SignIn(s);
    EXPECT_TRUE(Row(s, kPlain).unlocked);
    EXPECT_EQ(Row(s, kSteps).currentSteps, 2);
    s.ShowLeaderboard(kBoard);
    ASSERT_EQ(s.LeaderboardRows().size(), 1u);
    EXPECT_EQ(s.LeaderboardRows()[0].score, 77);
    // Changed in the frame the game quits in: still saved.
    s.IncrementAchievement(kSteps, 1);
    // No Update follows this change, so saving must not depend on another frame. The third step, 2
    // + 1, completes the achievement that the last service finds unlocked.
    Leave(s);
  }
  LocalGameServices s(Options());
  SignIn(s);
  EXPECT_TRUE(Row(s, kSteps).unlocked);
}

TEST_F(LocalGameServicesTest, ADamagedRecordsFileIsMovedAsideAndTheServiceStartsEmpty) {
  // Broken JSON, a wrong root, a wrong container, steps as text, negative steps, a missing date
  // and a fractional score. One bad entry condemns the whole file, even when the rest of its
  // structure is sound.
  const std::vector<std::string> cases = {
      "{ not json",
      "[]",
      R"({"achievements": []})",
      R"({"achievements": {"X": {"steps": "3", "unlocked": false}}})",
      R"({"achievements": {"X": {"steps": -1, "unlocked": false}}})",
      R"({"leaderboards": {"B": [{"player": "Ada Lovelace", "score": 5}]}})",
      R"({"leaderboards": {"B": [{"player": "Ada Lovelace", "score": 1.5, "date": "2025-01-01"}]}})",
  };
  for (const auto& contents : cases) {
    SCOPED_TRACE(contents);
    TempFolder folder;
    TempFolder::WriteText(folder / "services.json", contents);
    LogCapture log;
    LocalGameServices s(Options(folder.Path()));

    const auto warnings = log.Texts(LogLevel::Warning);
    // Checked before signing in, so the warning comes from construction.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("start empty"), std::string::npos) << warnings[0];
    EXPECT_EQ(warnings[0].find(kPlayer), std::string::npos) << "no player data in the log";

    std::vector<fs::path> aside;
    // The moved file has a varying ending, so it is found by the start of its name. There must be
    // exactly one, with its contents unchanged.
    for (const auto& e : fs::directory_iterator(folder.Path()))
      if (e.path().filename().string().rfind("services.json.corrupt-", 0) == 0) aside.push_back(e.path());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(TempFolder::ReadText(aside[0]), contents);

    SignIn(s);
    EXPECT_FALSE(Row(s, kPlain).unlocked);
    s.UnlockAchievement(kPlain);
    Frames(s, 1);
    EXPECT_TRUE(fs::exists(folder / "services.json")) << "a fresh file is written beside the old one";
  }
}

// Whatever sits where the records belong, the start is normal: one warning,
// the entry moved aside as it stood, empty records; the next start is clean.
TEST_F(LocalGameServicesTest, HostileFilesAreMovedAsideOnceAndTheNextStartIsClean) {
  for (const auto& hostile : dropshaft::test::HostileFiles()) {
    SCOPED_TRACE(hostile.name);
    TempFolder folder;
    hostile.make(folder / "services.json");
    // Noted before the service starts, because starting it moves the entry away.
    const std::string kind = dropshaft::test::EntryKind(folder / "services.json");
    {
      LogCapture log;
      LocalGameServices s(Options(folder.Path()));
      EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
      const auto warnings = log.Texts(LogLevel::Warning);
      ASSERT_EQ(warnings.size(), 1u);
      EXPECT_NE(warnings[0].find("start empty"), std::string::npos) << warnings[0];
      SignIn(s);
      EXPECT_FALSE(Row(s, kPlain).unlocked);
      s.UnlockAchievement(kPlain);
      // Writes the fresh file that the second start reads.
      Frames(s, 1);
    }
    const auto aside = dropshaft::test::MovedAside(folder.Path(), "services.json");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(dropshaft::test::EntryKind(aside[0]), kind) << "moved as it stood";

    LogCapture log;
    LocalGameServices again(Options(folder.Path()));
    // The message after << is evaluated only when the check fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().text;
    SignIn(again);
    EXPECT_TRUE(Row(again, kPlain).unlocked);
    // Still the one entry from the first start: the second start accepted the new file and moved
    // nothing.
    EXPECT_EQ(dropshaft::test::MovedAside(folder.Path(), "services.json").size(), 1u);
  }
}

TEST_F(LocalGameServicesTest, UnwritableDataFolderGivesOneErrorAndKeepsRecordsInMemory) {
  // A regular file stands where a folder is needed, so the data folder below it cannot be created.
  // Unlike permission bits, this also holds for a test run as root.
  TempFolder::WriteText(dir / "blocker", "x");
  LogCapture log;
  LocalGameServices s(Options(dir / "blocker" / "dropshaft"));
  SignIn(s);
  Answers a;
  s.UnlockAchievement(kPlain, a.Callback());
  Frames(s, 3);
  // A second change gives persistence another reason to write, yet the log must stay at one error.
  // Success is answered all the same, because the records in memory are valid.
  s.IncrementAchievement(kSteps, 1);
  Frames(s, 3);
  EXPECT_EQ(a.last, std::optional<bool>(true));
  EXPECT_TRUE(Row(s, kPlain).unlocked);
  EXPECT_EQ(Row(s, kSteps).currentSteps, 1);
  EXPECT_EQ(log.Texts(LogLevel::Error).size(), 1u);
}

TEST_F(LocalGameServicesTest, LogLinesNeverCarryThePlayerNameOrIdentifiers) {
  LocalGameServices s(Options());
  LogCapture log;
  s.SetDebugLogging(true);
  SignIn(s);
  s.ReportScore(10, kBoard, {});
  s.UnlockAchievement(kPlain);
  s.IncrementAchievement(kSteps, 3);
  s.ShowLeaderboard(kBoard);
  s.ShowAchievements();
  Frames(s, 2);
  // Signing out and asking for a screen afterwards brings the refusal line into the log as well.
  s.SignOut();
  s.ShowAchievements();
  ASSERT_FALSE(log.Lines().empty()) << "debug logging is on";
  for (const auto& line : log.Lines()) {
    // The first name is searched for separately, so a shortened form of the player's name would be
    // caught too.
    for (const char* secret : {kPlayer, "Ada", kPlain, kSteps, kBoard}) {
      EXPECT_EQ(line.text.find(secret), std::string::npos) << line.text;
    }
  }
}

TEST_F(LocalGameServicesTest, InMemoryServiceWritesNothing) {
  auto options = Options();
  // No data folder means that records live in memory only. The fixture's folder is not passed on
  // and serves to show that nothing landed there.
  options.dataFolder.clear();
  {
    LocalGameServices s(options);
    SignIn(s);
    s.UnlockAchievement(kPlain);
    Frames(s, 1);
    EXPECT_TRUE(Row(s, kPlain).unlocked);
  }
  EXPECT_TRUE(fs::is_empty(dir.Path()));
}

}  // namespace

namespace {

// The game's toast hears of each first unlock once, by the achievement's
// shown name, on a later frame; unlocking again, or an increment that does
// not reach the total, tells nothing.
TEST_F(LocalGameServicesTest, TheUnlockListenerHearsOfEachFirstUnlockOnce) {
  LocalGameServices s(Options());
  SignIn(s);
  std::vector<std::string> heard;
  s.SetUnlockListener([&](const std::string& id, const std::string& name) { heard.push_back(id + " " + name); });
  s.UnlockAchievement(kPlain);
  EXPECT_TRUE(heard.empty()) << "told from the frame loop, never inside the call";
  Frames(s, 3);
  s.UnlockAchievement(kPlain);
  // 2 of 3 steps unlock nothing, so the list still has the single entry from the plain
  // achievement.
  s.IncrementAchievement(kSteps, 2);
  Frames(s, 3);
  EXPECT_EQ(heard, (std::vector<std::string>{std::string(kPlain) + " Plain One"}));
  s.IncrementAchievement(kSteps, 1);
  Frames(s, 3);
  EXPECT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard.back(), std::string(kSteps) + " Step By Step");
  // heard is declared after the service and so is destroyed before it. Clearing the listener keeps
  // the service from holding a reference to a dead vector.
  s.SetUnlockListener({});
}

}  // namespace
