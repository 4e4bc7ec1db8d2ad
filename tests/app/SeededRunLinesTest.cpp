// Seeded runs as the program plays them, against the lines they printed
// before a change that must not touch play (the frame loop's speed-ups, the
// engine's new floors, the run code's new home). Each case plays a seeded
// headless autopilot run, records it, and replays the recording: both must
// print the recorded `run` line exactly. A change that means to change play
// updates this table in the same commit and says why.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "RunProgram.h"
#include "support/CaseName.h"
#include "support/TempFolder.h"

namespace dropshaft {
namespace {

using test::Outcome;
using test::RunProgram;
using test::TempFolder;

struct SeededRun {
  std::string name;
  std::vector<std::string> args;
  std::string line;
};

std::string LastRunLine(const Outcome& outcome) {
  std::string last;
  for (const auto& line : test::Lines(outcome.out))
    if (line.rfind("run ", 0) == 0) last = line;
  return last;
}

// Every case is played twice: with the juice of a landing, a loss and a new
// colour all on (the defaults), and with reduced motion, which takes the
// view's shake, the flashes and the ball's squash away. Neither may touch
// play, so both print the same line.
class SeededRunLines : public ::testing::TestWithParam<std::tuple<SeededRun, bool>> {};

TEST_P(SeededRunLines, PlayAndReplayPrintTheRecordedLine) {
  const SeededRun& run = std::get<0>(GetParam());
  const bool reducedMotion = std::get<1>(GetParam());
  TempFolder scratch;
  if (reducedMotion) {
    std::filesystem::create_directories(scratch / "data");
    std::ofstream(scratch / "data" / "prefs.json") << "{\"reducedMotion\": 1}\n";
  }
  std::vector<std::string> args{"--headless"};
  args.insert(args.end(), run.args.begin(), run.args.end());
  const std::string recording = (scratch / "run.json").string();
  for (const std::string& extra : {std::string("--data-dir"), (scratch / "data").string(), std::string("--record"), recording})
    args.push_back(extra);

  const Outcome played = RunProgram(scratch, args);
  ASSERT_EQ(played.exitCode, 0);
  EXPECT_EQ(LastRunLine(played), run.line);

  const Outcome replayed = RunProgram(scratch, {"--headless", "--replay", recording});
  EXPECT_EQ(replayed.exitCode, 0);
  EXPECT_EQ(LastRunLine(replayed), run.line);
}

// Desktop keys and the phone's finger, later runs of one process, narrow and
// wide views, daily shafts, a device without ads, and the seed range's end.
INSTANTIATE_TEST_SUITE_P(Table, SeededRunLines, ::testing::Combine(::testing::ValuesIn(std::vector<SeededRun>{
    {"seed 1", {"--autoplay", "--seed", "1"}, "run frames=11063 rows=150 score=192 combo=10 lost=4 continues=3 pauses=1 end=menu check=8d995dc7b915c02b"},
    {"seed 2", {"--autoplay", "--seed", "2"}, "run frames=10927 rows=150 score=189 combo=22 lost=4 continues=3 pauses=1 end=menu check=7b013b05251583b5"},
    {"seed 3", {"--autoplay", "--seed", "3"}, "run frames=10631 rows=140 score=189 combo=13 lost=4 continues=3 pauses=1 end=menu check=496ddaad6aa84e99"},
    {"seed 5", {"--autoplay", "--seed", "5"}, "run frames=3795 rows=40 score=38 combo=7 lost=4 continues=3 pauses=1 end=menu check=1301d5f0ba0de4f7"},
    {"seed 7", {"--autoplay", "--seed", "7"}, "run frames=11097 rows=150 score=186 combo=24 lost=4 continues=3 pauses=1 end=menu check=75b2726a10c8e8da"},
    {"seed 11", {"--autoplay", "--seed", "11"}, "run frames=10309 rows=120 score=171 combo=23 lost=4 continues=3 pauses=1 end=menu check=ceaf22823ed3e32d"},
    {"seed 42", {"--autoplay", "--seed", "42"}, "run frames=5935 rows=60 score=66 combo=12 lost=4 continues=3 pauses=1 end=menu check=10904a165d7b076d"},
    {"seed 138", {"--autoplay", "--seed", "138"}, "run frames=9577 rows=120 score=165 combo=41 lost=4 continues=3 pauses=1 end=menu check=a40f0a7fe47b44a8"},
    {"seed 1000", {"--autoplay", "--seed", "1000"}, "run frames=11714 rows=150 score=188 combo=18 lost=4 continues=3 pauses=1 end=menu check=bccdf943260c0702"},
    {"seed 65535", {"--autoplay", "--seed", "65535"}, "run frames=8111 rows=90 score=103 combo=12 lost=4 continues=3 pauses=1 end=menu check=b0817e7803b8d0f1"},
    {"phone seed 3", {"--autoplay", "--phone", "--seed", "3"}, "run frames=11631 rows=150 score=227 combo=19 lost=4 continues=3 pauses=1 end=menu check=060b32fb7d0665c0"},
    {"phone seed 9", {"--autoplay", "--phone", "--seed", "9"}, "run frames=1787 rows=30 score=17 combo=8 lost=1 continues=0 pauses=0 end=menu check=4f5a13e2b503ff89"},
    {"phone seed 21", {"--autoplay", "--phone", "--seed", "21"}, "run frames=1608 rows=20 score=10 combo=3 lost=1 continues=0 pauses=0 end=menu check=ccc9f16561dc5adc"},
    {"second run of seed 4", {"--autoplay", "--runs", "2", "--seed", "4"}, "run frames=6332 rows=70 score=76 combo=10 lost=4 continues=3 pauses=1 end=menu check=12dd4d04000b3425"},
    {"narrow view seed 6", {"--autoplay", "--seed", "6", "--window", "250x960"}, "run frames=2852 rows=18 score=13 combo=4 lost=4 continues=3 pauses=1 end=menu check=36b30f3b08287580"},
    {"wide view seed 8", {"--autoplay", "--seed", "8", "--window", "1280x720"}, "run frames=8132 rows=80 score=122 combo=18 lost=4 continues=3 pauses=1 end=menu check=0b4f88c89e93778f"},
    {"daily 2026-12-25", {"--autoplay", "--date", "2026-12-25"}, "run frames=10160 rows=130 score=167 combo=13 lost=4 continues=3 pauses=1 end=menu check=a8a294d2b9002ba2"},
    {"daily 1969-12-31", {"--autoplay", "--date", "1969-12-31"}, "run frames=5743 rows=60 score=74 combo=15 lost=4 continues=3 pauses=1 end=menu check=591a24540544945f"},
    {"no ads seed 12", {"--autoplay", "--seed", "12", "--ads", "unsupported"}, "run frames=1050 rows=20 score=12 combo=3 lost=1 continues=0 pauses=1 end=menu check=612c7d1fba74e554"},
    {"largest seed", {"--autoplay", "--seed", "18446744073709551615"}, "run frames=12134 rows=160 score=216 combo=16 lost=4 continues=3 pauses=1 end=menu check=94ff2ee7ce19f49b"},
}), ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<SeededRun, bool>>& c) {
      return testing_support::CaseName(std::get<0>(c.param).name) + (std::get<1>(c.param) ? "_reduced_motion" : "");
    });

// A headless run that keeps no screenshot draws no frame, and leaves out
// what only shapes the picture; one that keeps its last frame keeps every
// frame's picture up to date. Both play the same run (lines of the table).
TEST(SeededRunLinesDrawn, ARunWhoseFramesAreDrawnPlaysTheRecordedLine) {
  const std::vector<std::pair<std::string, std::string>> runs{
      {"1", "run frames=11063 rows=150 score=192 combo=10 lost=4 continues=3 pauses=1 end=menu check=8d995dc7b915c02b"},
      {"5", "run frames=3795 rows=40 score=38 combo=7 lost=4 continues=3 pauses=1 end=menu check=1301d5f0ba0de4f7"},
      {"42", "run frames=5935 rows=60 score=66 combo=12 lost=4 continues=3 pauses=1 end=menu check=10904a165d7b076d"}};
  for (const auto& [seed, line] : runs) {
    SCOPED_TRACE("seed " + seed);
    TempFolder scratch;
    const Outcome played =
        RunProgram(scratch, {"--headless", "--autoplay", "--seed", seed, "--data-dir", (scratch / "data").string(),
                             "--record", (scratch / "run.json").string(), "--screenshot",
                             (scratch / "last.png").string()});
    ASSERT_EQ(played.exitCode, 0);
    EXPECT_TRUE(std::filesystem::exists(scratch / "last.png"));
    EXPECT_EQ(LastRunLine(played), line);
  }
}

}  // namespace
}  // namespace dropshaft
