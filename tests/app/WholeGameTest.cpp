// The whole game, in process: the menu and game scenes as the program
// registers them, the local online clients, and the autopilot as the player.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/autopilot/Autopilot.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/application/Application.h"
#include "engine/core/Entity.h"
#include "engine/input/InputDevices.h"
#include "engine/input/TapeInput.h"
#include "engine/jobs/JobScheduler.h"
#include "engine/prefs/Persistence.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/clients/Clients.h"
#include "game/clients/ClientsPump.h"
#include "game/clients/GPGSIds.h"
#include "game/flow/InGameUIController.h"
#include "game/identity/SceneIndex.h"
#include "game/profile/ScoreController.h"
#include "game/run/ProcessState.h"
#include "game/run/RunHost.h"
#include "game/run/RunKeeper.h"
#include "game/run/SceneList.h"
#include "services/LocalGameServices.h"
#include "services/LocalRewardedAds.h"
#include "support/TempFolder.h"
#include "support/TestWorld.h"

namespace dropshaft {
namespace {

using testing_support::TestWorld;

// Builds the game's surroundings in order: process-wide state is reset, the local services and
// preferences are put in place, and then the engine systems and scenes are added to the world. The
// reset is repeated at the end, so one test's score or settings don't reach the next.
class WholeGame : public ::testing::Test {
 protected:
  WholeGame() {
    ResetProcessState(7);
    world.Engine().Jobs().SetRepeatable(true);
    services::LocalGameServicesOptions options;
    options.catalog = GPGSIds::Catalog();
    gameServices = std::make_unique<services::LocalGameServices>(std::move(options));
    rewardedAds = std::make_unique<services::LocalRewardedAds>(services::LocalRewardedAdsOptions{});
    // Takes plain pointers, so the services stay owned by the fixture and must live at least as
    // long as these clients.
    clients.emplace(gameServices.get(), rewardedAds.get());
    prefsInUse.emplace(prefs);
    world.Engine().Stores().Register(prefs);

    engine::Engine& e = world.Engine();
    e.App().SetIsEditor(true);
    animation = std::make_unique<engine::AnimationSystem>(e);
    ui = std::make_unique<engine::UiSystem>(e);
    pump = std::make_unique<ClientsPump>(e);
    RegisterScenes(e);
  }
  ~WholeGame() override {
    // Runs in the destructor's body, while the world, services and preferences all still exist for
    // whatever reacts to the quit.
    world.Engine().NotifyQuit();
    ResetProcessState();
  }

  // The menu's best-score caption.
  std::string BestShown() {
    // Looked up afresh on each call, so no pointer is kept across a scene load. A missing caption
    // or text component gives an empty string, which fails the caller's comparison without a
    // crash.
    engine::Entity* caption = world.Engine().FindByName("TopScoreText");
    if (caption == nullptr) return "";
    auto* text = caption->GetComponent<engine::Text>();
    return text != nullptr ? text->text : "";
  }

  // Members are destroyed in reverse order, so the order here matters: the pump, UI and animation
  // go before the world they were built on, and the world goes before the clients, the services
  // and this store, which is registered with its engine.
  engine::PrefsStore prefs;  // in memory
  std::optional<engine::ScopedPlayerPrefs> prefsInUse;
  std::unique_ptr<services::LocalGameServices> gameServices;
  std::unique_ptr<services::LocalRewardedAds> rewardedAds;
  std::optional<ScopedClients> clients;
  TestWorld world;
  std::unique_ptr<engine::AnimationSystem> animation;
  std::unique_ptr<engine::UiSystem> ui;
  std::unique_ptr<ClientsPump> pump;
};

// Plays one whole run on autopilot and checks it from two sides: what the engine shows frame by
// frame, and what the pilot counted itself.
TEST_F(WholeGame, MenuPlayDeathsContinuesUntilTheLimitAndBackToTheMenu) {
  Autopilot pilot(Autopilot::Options{.seed = 7, .runs = 1, .signIn = false});
  world.Input().SetDriver([&](engine::Engine& e, engine::ScriptedInput& input) { pilot.Drive(e, input); });
  world.Engine().BootScene(SceneIndex::Menu);
  EXPECT_EQ(world.Engine().ActiveSceneIndex(), 0) << "the game starts at the menu";
  world.RunFrames(1);
  EXPECT_EQ(BestShown(), "BEST 0") << "a first start has no best score";

  // Watch the scene loads go by: menu, game (with its continues), menu.
  int gameLoads = 0;
  int lastScene = 0;
  int highestWatchedAds = 0;
  // The condition doubles as the observer, noting scene changes and watched ads each time it is
  // checked. It ends on the quit request, or gives up after 60 * 60 * 20 = 72,000 frames.
  const bool ended = world.RunUntil(
      [&] {
        engine::Engine& e = world.Engine();
        if (e.ActiveSceneIndex() != lastScene) {
          lastScene = e.ActiveSceneIndex();
          if (lastScene == 1) ++gameLoads;
        }
        // The controller is not there in every scene, and its count belongs to one scene load, so
        // the highest value seen is kept for the checks after the run is back at the menu.
        if (auto* flow = e.FindObjectOfType<InGameUIController>())
          highestWatchedAds = std::max(highestWatchedAds, flow->WatchedAds());
        return e.App().QuitRequested();
      },
      60 * 60 * 20);
  ASSERT_TRUE(ended) << "the autopilot ends its one run within 20 minutes of play";

  const AutopilotStats& stats = pilot.Stats();
  EXPECT_EQ(gameLoads, 1) << "continues bring the ball back in the same scene load";
  EXPECT_EQ(highestWatchedAds, 3) << "three continues per scene load";
  EXPECT_EQ(stats.continues, 3);
  EXPECT_EQ(stats.lost, 4) << "three balls brought back, the fourth ends the run";
  EXPECT_EQ(stats.runs, 1);
  EXPECT_EQ(world.Engine().ActiveSceneIndex(), 0) << "the fourth end goes to the menu";
  // Without a score above zero, the caption check below could pass on the same BEST 0 that a first
  // start shows.
  EXPECT_GT(ScoreController::Score(), 0);
  EXPECT_EQ(BestShown(), "BEST " + std::to_string(ScoreController::Score()))
      << "the menu shows the stored best score";
}

}  // namespace
}  // namespace dropshaft

namespace dropshaft {
namespace {

// Back at the menu after a run, the player's first press on play starts the
// next run: nothing left over from the last run keeps the menu locked.
TEST_F(WholeGame, PlayWorksAtOnceAfterComingBackFromARun) {
  Autopilot pilot(Autopilot::Options{.seed = 7, .runs = 1, .signIn = false});
  // The driver stays installed for the whole test; clearing this flag silences the pilot, so the
  // tap below is the only thing that can start the next run.
  bool piloting = true;
  world.Input().SetDriver([&](engine::Engine& e, engine::ScriptedInput& input) {
    if (piloting) pilot.Drive(e, input);
  });
  world.Engine().BootScene(SceneIndex::Menu);
  ASSERT_TRUE(world.RunUntil([&] { return world.Engine().App().QuitRequested(); }, 60 * 60 * 20));
  ASSERT_EQ(world.Engine().ActiveSceneIndex(), 0);
  piloting = false;

  // The first tap that reaches the game scene ends the test. A tap that does nothing is recorded
  // as a failure and the loop goes on, so the report also tells whether a later tap works.
  for (int delay : {1, 10}) {
    world.RunFrames(delay);
    engine::Entity* play = world.Engine().FindByName("PlayButton");
    ASSERT_NE(play, nullptr);
    const engine::RectF r = play->GetComponent<engine::RectTransform>()->ScreenRect();
    // ScreenRect measures y down from the top and Tap measures up from the bottom, so the centre
    // is flipped. On a screen 960 high, a button with y 800 and height 60 is tapped at 960 - 830 =
    // 130.
    world.Input().Tap({r.x + r.w / 2.0f, static_cast<float>(world.Engine().ScreenHeight()) - (r.y + r.h / 2.0f)});
    if (world.RunUntil([&] { return world.Engine().ActiveSceneIndex() == 1; }, 120)) {
      SUCCEED() << "play answered after " << delay << " frames";
      return;
    }
    ADD_FAILURE() << "a tap on play " << delay << " frames after the menu came back did nothing";
  }
}

// A run recorded as the program records every run, then watched from the
// menu of a later start (a new recorder over the same folder): the watched
// run is the recorded one, frame for frame, and it changes nothing stored.
TEST_F(WholeGame, TheBestRunIsKeptAndWatchedFromTheMenuExactlyAsItWasPlayed) {
  engine::Engine& e = world.Engine();
  // Taking the backend out hands over its ownership, so the tape can wrap it and still pass on the
  // world's scripted input. The reference below stays valid after the move, because only ownership
  // changes hands, not the object.
  auto taped = std::make_unique<engine::TapeInput>(e.Devices().SetBackend(nullptr));
  engine::TapeInput& tape = *taped;
  e.Devices().SetBackend(std::move(taped));
  test::TempFolder data;
  RunHostOptions options;
  options.gameVersion = "test";
  options.processSeed = 3;

  // Declared outside the block so that the recording outlives the keeper and host that made it.
  std::optional<Replay> recorded;
  {
    RunKeeper keeper(data.Path(), true);
    RunHost host(options, e, tape, keeper);
    e.Stores().Register(keeper);  // as the game does: written at the end of the frame the run ends in
    ScopedRunDirector use(&host);
    // The fixture registered the scenes without a host; registering them again ties them to this
    // one before the menu boots.
    RegisterScenes(e, &host);
    Autopilot pilot(Autopilot::Options{.seed = 7, .runs = 1, .signIn = false});
    world.Input().SetDriver([&](engine::Engine& en, engine::ScriptedInput& input) { pilot.Drive(en, input); });
    e.BootScene(SceneIndex::Menu);
    ASSERT_TRUE(world.RunUntil([&] { return e.App().QuitRequested(); }, 60 * 60 * 20));
    recorded = keeper.LastReplay();
    // The driver refers to the pilot and the stores hold a pointer to the keeper. Both die at the
    // end of this block while the engine runs on, so both links are cut first.
    world.Input().SetDriver(nullptr);
    e.Stores().Forget(&keeper);
  }
  ASSERT_TRUE(recorded);
  // Makes sure the run holds pauses and continues, so the comparison at the end covers more than
  // plain falling.
  EXPECT_GT(recorded->result.pauses, 0);
  EXPECT_EQ(recorded->result.continues, 3);
  const int bestBefore = ScoreController::Score();

  // Shares only the folder with the first keeper, so the run it offers must have come from disk.
  // The host gets the same options, since a replay is offered only for a matching version.
  RunKeeper laterKeeper(data.Path(), true);
  RunHost later(options, e, tape, laterKeeper);
  ScopedRunDirector use(&later);
  RegisterScenes(e, &later);
  e.LoadScene(SceneIndex::Menu);
  world.RunFrames(60);
  engine::Entity* watch = e.FindByName("WatchBestButton");
  ASSERT_NE(watch, nullptr);
  ASSERT_TRUE(watch->ActiveInHierarchy()) << "a best replay of this version and these settings can be watched";
  const engine::RectF r = watch->GetComponent<engine::RectTransform>()->ScreenRect();
  world.Input().Tap({r.x + r.w * 0.5f, static_cast<float>(e.ScreenHeight()) - (r.y + r.h * 0.5f)});
  // The watched run has a value only once the replay has played to its end, so this wait gets the
  // same 72,000 frames as a played run.
  ASSERT_TRUE(world.RunUntil([&] { return later.WatchedRun().has_value(); }, 60 * 60 * 20));

  EXPECT_EQ(*later.WatchedRun(), recorded->result);
  // The score was read before watching began, so a replay that stored its own result would show up
  // as a difference here.
  EXPECT_EQ(ScoreController::Score(), bestBefore) << "watching stores no score";
  EXPECT_FALSE(laterKeeper.LastReplay()) << "a watched run is not recorded again";
  ASSERT_TRUE(world.RunUntil([&] { return e.ActiveSceneIndex() == 0; }, 600)) << "back to the menu";
}

}  // namespace
}  // namespace dropshaft
