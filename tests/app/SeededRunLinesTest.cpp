// Seeded runs as the program plays them, against the lines they printed
// before a change that must not touch play (the frame loop's speed-ups, the
// engine's new floors, the run code's new home). Each case plays a seeded
// headless autopilot run, records it, and replays the recording: both must
// print the recorded `run` line exactly. A change that means to change play
// updates this table in the same commit and says why.
#include <gtest/gtest.h>

#include <string>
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

class SeededRunLines : public ::testing::TestWithParam<SeededRun> {};

TEST_P(SeededRunLines, PlayAndReplayPrintTheRecordedLine) {
  const SeededRun& run = GetParam();
  TempFolder scratch;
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
INSTANTIATE_TEST_SUITE_P(Table, SeededRunLines, ::testing::ValuesIn(std::vector<SeededRun>{
    {"seed 1", {"--autoplay", "--seed", "1"}, "run frames=11339 rows=150 score=206 combo=10 lost=4 continues=3 pauses=1 end=menu check=fcb2dfec78c5910d"},
    {"seed 2", {"--autoplay", "--seed", "2"}, "run frames=7646 rows=90 score=105 combo=22 lost=4 continues=3 pauses=1 end=menu check=924dff9cf3c5443f"},
    {"seed 3", {"--autoplay", "--seed", "3"}, "run frames=11054 rows=150 score=200 combo=13 lost=4 continues=3 pauses=1 end=menu check=d9e60f1dc963aae4"},
    {"seed 5", {"--autoplay", "--seed", "5"}, "run frames=3805 rows=40 score=37 combo=7 lost=4 continues=3 pauses=1 end=menu check=56be246ddc9572b1"},
    {"seed 7", {"--autoplay", "--seed", "7"}, "run frames=11031 rows=150 score=181 combo=24 lost=4 continues=3 pauses=1 end=menu check=80059ec837e63cc8"},
    {"seed 11", {"--autoplay", "--seed", "11"}, "run frames=10308 rows=120 score=174 combo=30 lost=4 continues=3 pauses=1 end=menu check=8ed44cfd397e92f4"},
    {"seed 42", {"--autoplay", "--seed", "42"}, "run frames=5939 rows=60 score=69 combo=12 lost=4 continues=3 pauses=1 end=menu check=dc7fbba45491278b"},
    {"seed 138", {"--autoplay", "--seed", "138"}, "run frames=9576 rows=120 score=160 combo=42 lost=4 continues=3 pauses=1 end=menu check=345537c473f31087"},
    {"seed 1000", {"--autoplay", "--seed", "1000"}, "run frames=8048 rows=90 score=101 combo=6 lost=4 continues=3 pauses=1 end=menu check=1ca5e2c14eb4586f"},
    {"seed 65535", {"--autoplay", "--seed", "65535"}, "run frames=10782 rows=140 score=165 combo=12 lost=4 continues=3 pauses=1 end=menu check=a4600822da82ca19"},
    {"phone seed 3", {"--autoplay", "--phone", "--seed", "3"}, "run frames=11630 rows=150 score=234 combo=19 lost=4 continues=3 pauses=1 end=menu check=eb5927482f9dd2e0"},
    {"phone seed 9", {"--autoplay", "--phone", "--seed", "9"}, "run frames=1787 rows=30 score=17 combo=8 lost=1 continues=0 pauses=0 end=menu check=4f5a13e2b503ff89"},
    {"phone seed 21", {"--autoplay", "--phone", "--seed", "21"}, "run frames=1608 rows=20 score=13 combo=3 lost=1 continues=0 pauses=0 end=menu check=ccc9f16561dc5adc"},
    {"second run of seed 4", {"--autoplay", "--runs", "2", "--seed", "4"}, "run frames=6344 rows=70 score=76 combo=10 lost=4 continues=3 pauses=1 end=menu check=d547f760261b2eb9"},
    {"narrow view seed 6", {"--autoplay", "--seed", "6", "--window", "250x960"}, "run frames=2856 rows=18 score=15 combo=4 lost=4 continues=3 pauses=1 end=menu check=f0f0e8f6cbd3eacb"},
    {"wide view seed 8", {"--autoplay", "--seed", "8", "--window", "1280x720"}, "run frames=8132 rows=80 score=122 combo=18 lost=4 continues=3 pauses=1 end=menu check=bd64ec499dba044e"},
    {"daily 2026-12-25", {"--autoplay", "--date", "2026-12-25"}, "run frames=10164 rows=130 score=174 combo=13 lost=4 continues=3 pauses=1 end=menu check=400f4749b4c0b639"},
    {"daily 1969-12-31", {"--autoplay", "--date", "1969-12-31"}, "run frames=5743 rows=60 score=66 combo=15 lost=4 continues=3 pauses=1 end=menu check=914fa6a718688da6"},
    {"no ads seed 12", {"--autoplay", "--seed", "12", "--ads", "unsupported"}, "run frames=958 rows=20 score=10 combo=3 lost=1 continues=0 pauses=0 end=menu check=f828e0436f55839e"},
    {"largest seed", {"--autoplay", "--seed", "18446744073709551615"}, "run frames=12129 rows=160 score=215 combo=16 lost=4 continues=3 pauses=1 end=menu check=e1c3cbab8c867d1f"},
}), testing_support::NamedCase());

}  // namespace
}  // namespace dropshaft
