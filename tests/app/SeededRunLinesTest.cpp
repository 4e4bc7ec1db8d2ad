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
    {"seed 1", {"--autoplay", "--seed", "1"}, "run frames=11349 rows=150 score=206 combo=10 lost=4 continues=3 pauses=1 end=menu check=67a6e06ec35a2c10"},
    {"seed 2", {"--autoplay", "--seed", "2"}, "run frames=10922 rows=150 score=179 combo=22 lost=4 continues=3 pauses=1 end=menu check=dc45709827e47d4c"},
    {"seed 3", {"--autoplay", "--seed", "3"}, "run frames=10662 rows=140 score=186 combo=13 lost=4 continues=3 pauses=1 end=menu check=e5b517486d667e34"},
    {"seed 5", {"--autoplay", "--seed", "5"}, "run frames=3797 rows=40 score=39 combo=7 lost=4 continues=3 pauses=1 end=menu check=d6db3d8f3c9b7039"},
    {"seed 7", {"--autoplay", "--seed", "7"}, "run frames=11059 rows=150 score=182 combo=24 lost=4 continues=3 pauses=1 end=menu check=3439fd565420fcd8"},
    {"seed 11", {"--autoplay", "--seed", "11"}, "run frames=10309 rows=120 score=174 combo=30 lost=4 continues=3 pauses=1 end=menu check=b381080dc0e4e53d"},
    {"seed 42", {"--autoplay", "--seed", "42"}, "run frames=5939 rows=60 score=67 combo=12 lost=4 continues=3 pauses=1 end=menu check=6cf7c662afde5c40"},
    {"seed 138", {"--autoplay", "--seed", "138"}, "run frames=9578 rows=120 score=155 combo=42 lost=4 continues=3 pauses=1 end=menu check=4e39b58bdd397d16"},
    {"seed 1000", {"--autoplay", "--seed", "1000"}, "run frames=8048 rows=90 score=101 combo=6 lost=4 continues=3 pauses=1 end=menu check=682abed2d7f0a295"},
    {"seed 65535", {"--autoplay", "--seed", "65535"}, "run frames=8058 rows=90 score=96 combo=12 lost=4 continues=3 pauses=1 end=menu check=e6040b915602640d"},
    {"phone seed 3", {"--autoplay", "--phone", "--seed", "3"}, "run frames=11631 rows=150 score=227 combo=19 lost=4 continues=3 pauses=1 end=menu check=060b32fb7d0665c0"},
    {"phone seed 9", {"--autoplay", "--phone", "--seed", "9"}, "run frames=1787 rows=30 score=17 combo=8 lost=1 continues=0 pauses=0 end=menu check=4f5a13e2b503ff89"},
    {"phone seed 21", {"--autoplay", "--phone", "--seed", "21"}, "run frames=1608 rows=20 score=13 combo=3 lost=1 continues=0 pauses=0 end=menu check=ccc9f16561dc5adc"},
    {"second run of seed 4", {"--autoplay", "--runs", "2", "--seed", "4"}, "run frames=6345 rows=70 score=76 combo=10 lost=4 continues=3 pauses=1 end=menu check=c1224f2cd902f455"},
    {"narrow view seed 6", {"--autoplay", "--seed", "6", "--window", "250x960"}, "run frames=2852 rows=18 score=13 combo=4 lost=4 continues=3 pauses=1 end=menu check=3723445e25cc9c06"},
    {"wide view seed 8", {"--autoplay", "--seed", "8", "--window", "1280x720"}, "run frames=8132 rows=80 score=122 combo=18 lost=4 continues=3 pauses=1 end=menu check=bd64ec499dba044e"},
    {"daily 2026-12-25", {"--autoplay", "--date", "2026-12-25"}, "run frames=9653 rows=120 score=157 combo=13 lost=4 continues=3 pauses=1 end=menu check=07f80dc3040b0c5f"},
    {"daily 1969-12-31", {"--autoplay", "--date", "1969-12-31"}, "run frames=5743 rows=60 score=66 combo=15 lost=4 continues=3 pauses=1 end=menu check=914fa6a718688da6"},
    {"no ads seed 12", {"--autoplay", "--seed", "12", "--ads", "unsupported"}, "run frames=958 rows=20 score=10 combo=3 lost=1 continues=0 pauses=0 end=menu check=f828e0436f55839e"},
    {"largest seed", {"--autoplay", "--seed", "18446744073709551615"}, "run frames=12129 rows=160 score=217 combo=16 lost=4 continues=3 pauses=1 end=menu check=4b10436ff3fd97b0"},
}), testing_support::NamedCase());

}  // namespace
}  // namespace dropshaft
