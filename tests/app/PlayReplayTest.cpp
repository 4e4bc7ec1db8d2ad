// Replays played back in this process, one after the other, against what
// the processes that recorded them did: the headless player that --verify
// and the server stand on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "RunProgram.h"
#include "app/autopilot/Autopilot.h"
#include "engine/application/Application.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/NullPainter.h"
#include "game/run/Game.h"
#include "game/run/RunKeeper.h"
#include "engine/core/Engine.h"
#include "game/clients/Clients.h"
#include "game/replay/Replay.h"
#include "game/replay/RunDirector.h"
#include "game/run/PlayReplay.h"
#include "support/TempFolder.h"

namespace dropshaft {
namespace {

using test::Outcome;
using test::RunProgram;
using test::TempFolder;
namespace fs = std::filesystem;

// Three runs recorded by the program, each in a process of its own, with
// different settings: desktop keys, a phone's finger on a smaller screen,
// and a daily shaft on a device without ads.
class PlayReplayInProcess : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch_ = new TempFolder();
    const std::vector<std::vector<std::string>> runs{
        {"--autoplay", "--seed", "5"},
        {"--autoplay", "--phone", "--seed", "9", "--window", "400x800"},
        {"--autoplay", "--date", "2026-12-25", "--ads", "unsupported"},
    };
    replays_ = new std::vector<Replay>();
    for (std::size_t i = 0; i < runs.size(); ++i) {
      const fs::path file = *scratch_ / ("run" + std::to_string(i) + ".json");
      std::vector<std::string> args{"--headless", "--data-dir", (*scratch_ / ("data" + std::to_string(i))).string(),
                                    "--record", file.string()};
      args.insert(args.end(), runs[i].begin(), runs[i].end());
      const Outcome recorded = RunProgram(*scratch_, args);
      ASSERT_EQ(recorded.exitCode, 0);
      std::string error;
      const auto replay = Replay::ReadFile(file, error);
      ASSERT_TRUE(replay) << error;
      replays_->push_back(*replay);
    }
  }
  static void TearDownTestSuite() {
    delete replays_;
    delete scratch_;
  }
  static const Replay& Recorded(std::size_t i) { return replays_->at(i); }

  static TempFolder* scratch_;
  static std::vector<Replay>* replays_;
};
TempFolder* PlayReplayInProcess::scratch_ = nullptr;
std::vector<Replay>* PlayReplayInProcess::replays_ = nullptr;

TEST_F(PlayReplayInProcess, OneAfterAnotherEachReportsWhatItsOwnProcessDid) {
  ASSERT_EQ(replays_->size(), 3u);
  ASSERT_NE(Recorded(0).settings, Recorded(1).settings) << "the runs differ in what shapes play";
  ASSERT_TRUE(Recorded(2).daily);
  // The first again at the end: nothing the others left in the process
  // changes how it plays.
  for (const std::size_t i : {0u, 1u, 2u, 0u}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(PlayReplay(Recorded(i)).Line(), Recorded(i).result.Line());
  }
}

TEST_F(PlayReplayInProcess, AnEditedReplayPlaysItsOwnRunAndLeavesTheNextOneAlone) {
  Replay steered = Recorded(0);
  auto frames = steered.frames.Unrolled();
  for (std::size_t i = frames.size() / 3; i < frames.size() / 3 + 90; ++i)
    frames[i].axis = frames[i].axis > 0 ? -256 : 256;
  steered.frames = engine::InputTape(frames);

  const RunReport first = PlayReplay(steered);
  EXPECT_NE(first, Recorded(0).result) << "other input, another run";
  EXPECT_EQ(PlayReplay(steered), first) << "the same replay, the same run";
  EXPECT_EQ(PlayReplay(Recorded(0)), Recorded(0).result);
}

TEST_F(PlayReplayInProcess, TouchesNothingOfThePlayersAndLeavesNothingInstalled) {
  TempFolder home;
  const char* oldData = std::getenv("XDG_DATA_HOME");
  const std::string saved = oldData != nullptr ? oldData : "";
  setenv("XDG_DATA_HOME", home.Path().c_str(), 1);
  const RunReport report = PlayReplay(Recorded(1));
  if (oldData != nullptr) setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else unsetenv("XDG_DATA_HOME");

  EXPECT_EQ(report, Recorded(1).result);
  EXPECT_TRUE(fs::is_empty(home.Path())) << "no data folder is made or written";
  EXPECT_FALSE(engine::Engine::HasCurrent());
  EXPECT_EQ(RunDirector::Current(), nullptr);
  EXPECT_FALSE(Clients::HasGameServices());
  EXPECT_FALSE(Clients::HasRewardedAds());
}

// A phone's safe area moves the HUD's buttons, and so what a recorded touch
// presses. A run recorded with one keeps it in its replay and plays back
// with it, here and in --verify; the same input with the insets edited
// presses beside the pause button it pressed, and does not play out.
TEST(PlayReplayWithASafeArea, ARunRecordedWithInsetsPlaysBackWithThemAndNotWithOthers) {
  const engine::Insets notch{.top = 100, .right = 0, .bottom = 60, .left = 0};
  std::optional<Replay> recorded;
  {
    GameOptions options;
    options.desktopKeys = false;  // a phone: the autopilot taps and holds
    options.seed = 5;
    engine::NullPainter painter(options.screenWidth, options.screenHeight);
    Autopilot pilot(Autopilot::Options{.seed = 5, .runs = 1});
    auto scripted = std::make_unique<engine::ScriptedInput>();
    scripted->SetDriver([&pilot](engine::Engine& e, engine::ScriptedInput& input) { pilot.Drive(e, input); });
    Game game(std::move(options), painter, std::move(scripted));
    game.Engine().SetSafeArea(notch);  // as the page sets it from the browser's insets
    game.Boot();
    for (int frame = 0; frame < 60 * 60 * 20 && !game.Engine().App().QuitRequested(); ++frame) game.Step();
    game.Finish();
    recorded = game.Keeper().LastReplay();
  }
  ASSERT_TRUE(recorded);
  EXPECT_EQ(recorded->settings.safeArea, notch);
  ASSERT_GT(recorded->result.pauses, 0) << "the autopilot pressed the pause button where the insets put it";

  TempFolder scratch;
  const fs::path file = scratch / "notched.json";
  std::string error;
  ASSERT_TRUE(recorded->WriteFile(file, error)) << error;
  const auto back = Replay::ReadFile(file, error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(PlayReplay(*back), recorded->result);
  const Outcome verified = RunProgram(scratch, {"--verify", file.string()});
  EXPECT_EQ(verified.exitCode, 0) << verified.out;

  for (const engine::Insets& other : {engine::Insets{}, engine::Insets{.top = 20, .right = 0, .bottom = 60, .left = 0}}) {
    SCOPED_TRACE(other.top);
    Replay edited = *back;
    edited.settings.safeArea = other;
    const RunReport replayed = PlayReplay(edited);
    EXPECT_NE(replayed, recorded->result) << "the taps land beside the pause button";
    EXPECT_NE(replayed.pauses, recorded->result.pauses) << replayed.Line();
    const fs::path editedFile = scratch / "edited.json";
    ASSERT_TRUE(edited.WriteFile(editedFile, error)) << error;
    const Outcome refused = RunProgram(scratch, {"--verify", editedFile.string()});
    EXPECT_EQ(refused.exitCode, 1) << refused.out;
    EXPECT_NE(refused.out.find("mismatch"), std::string::npos) << refused.out;
  }
}

}  // namespace
}  // namespace dropshaft
