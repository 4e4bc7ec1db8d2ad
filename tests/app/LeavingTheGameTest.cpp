// A player called away in the middle of a run: the whole program in a real
// (SDL dummy-driver) window, its input from SDL's event queue, where the
// test pushes what the window system would: clicks, then the window losing
// its focus or being minimised, then coming back.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "app/SdlPlatform.h"
#include "app/Session.h"
#include "engine/base/Log.h"
#include "game/flow/InGameUIController.h"
#include "game/flow/PauseController.h"
#include "game/profile/ScoreController.h"
#include "game/run/ProcessState.h"
#include "support/SdlEvents.h"
#include "support/TempFolder.h"
#include "toolkit/Singletons.h"

namespace {

using dropshaft::PauseController;
using dropshaft::RunOptions;
using dropshaft::Session;
using dropshaft::test::TempFolder;

// Sets an environment variable for the test's life.
class Variable {
 public:
  Variable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value, 1);
  }
  ~Variable() {
    if (old_.empty()) {
      unsetenv(name_);
    } else {
      setenv(name_, old_.c_str(), 1);
    }
  }

 private:
  const char* name_;
  std::string old_;
};

using testing_support::PushSdlEvent;
void Click(int x, int y) {
  for (const bool down : {true, false}) testing_support::PushMouseButton(down, x, y);
}
void Window(SDL_WindowEventID id) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = static_cast<Uint8>(id);
  PushSdlEvent(e);
}

std::string Read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class LeavingTheGame : public ::testing::TestWithParam<SDL_WindowEventID> {
 protected:
  LeavingTheGame() { dropshaft::ResetProcessState(); }
  ~LeavingTheGame() override { dropshaft::ResetProcessState(); }

  // Steps until `done` holds, at most `frames` frames; true if it held.
  bool StepUntil(Session& s, const std::function<bool()>& done, int frames) {
    for (int i = 0; i < frames; ++i) {
      if (done()) return true;
      if (!s.Step()) return false;
    }
    return done();
  }
  static PauseController* Pause() { return Velmora::Singletons::Get<PauseController>(); }
  static bool PanelShown() {
    const PauseController* p = Pause();
    return p != nullptr && p->IsPaused() && !p->Pausing() && !p->UnPausing();
  }

  Variable video{"SDL_VIDEODRIVER", "dummy"};
  Variable audio{"SDL_AUDIODRIVER", "dummy"};
  TempFolder data;
};

// Focus lost or minimised two seconds into a signed-in player's run: the
// score is stored (the preferences on disk change in that frame) and
// reported, the pause panel comes in and stays, and neither the window
// coming back nor ten seconds of frames resumes the run.
TEST_P(LeavingTheGame, PausesBehindThePanelAfterStoringAndReportingAndNeverResumesByItself) {
  RunOptions options;
  options.dataDir = data.Path().string();
  options.seed = 4;
  options.frames = 20000;  // far more than the test steps
  // A small window, so that drawing the frames costs little.
  options.windowWidth = 270;
  options.windowHeight = 480;
  Session session(options, std::make_unique<dropshaft::SdlPlatform>());
  ASSERT_TRUE(session.Start()) << "the dummy video driver opens a window";
  engine::LogCapture log;
  const auto count = [&log](const std::string& piece) {
    int n = 0;
    for (const std::string& line : log.Texts(engine::LogLevel::Info)) n += line.find(piece) != std::string::npos;
    return n;
  };

  // The menu: sign in, then PLAY.
  for (int i = 0; i < 40; ++i) ASSERT_TRUE(session.Step());
  Click(112, 327);
  ASSERT_TRUE(StepUntil(session, [&] { return count("Game services: signed in.") == 1; }, 300));
  for (int i = 0; i < 30; ++i) ASSERT_TRUE(session.Step());
  Click(88, 216);
  ASSERT_TRUE(StepUntil(session, [] { return Pause() != nullptr; }, 300)) << "PLAY loads the game";
  const auto ui = [] { return Velmora::Singletons::Get<dropshaft::InGameUIController>(); };
  ASSERT_TRUE(StepUntil(session, [&] { return ui() != nullptr && ui()->Score() >= 1; }, 600))
      << "the ball lands and scores";
  for (int i = 0; i < 30; ++i) ASSERT_TRUE(session.Step());
  ASSERT_FALSE(Pause()->IsPaused());
  ASSERT_EQ(dropshaft::ScoreController::Score(), 0) << "nothing is stored before the run ends or is left";

  const std::filesystem::path prefs = data.Path() / "prefs.json";
  const std::string before = Read(prefs);
  const int reportsBefore = count("Game services: score reported.");
  Window(GetParam());
  ASSERT_TRUE(session.Step());
  EXPECT_EQ(dropshaft::ScoreController::Score(), ui()->Score()) << "the run's score is the best now";
  EXPECT_NE(Read(prefs), before) << "and on disk, in the frame the window is left";
  EXPECT_GT(count("Game services: score reported."), reportsBefore) << "and reported";
  EXPECT_EQ(count("Pausing"), 1);
  ASSERT_TRUE(StepUntil(session, PanelShown, 120)) << "the pause panel comes in";

  // Coming back, and ten seconds more, changes nothing.
  Window(GetParam() == SDL_WINDOWEVENT_MINIMIZED ? SDL_WINDOWEVENT_RESTORED : SDL_WINDOWEVENT_FOCUS_GAINED);
  for (int i = 0; i < 600; ++i) {
    ASSERT_TRUE(session.Step());
    ASSERT_TRUE(PanelShown()) << "resumed by itself after " << i << " frames";
  }
  EXPECT_EQ(count("Pausing"), 1) << "paused once";
  EXPECT_EQ(session.Finish(), 0);
}

INSTANTIATE_TEST_SUITE_P(Window, LeavingTheGame,
                         ::testing::Values(SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED),
                         [](const auto& param) {
                           return std::string(param.param == SDL_WINDOWEVENT_FOCUS_LOST ? "FocusLost" : "Minimised");
                         });

}  // namespace
