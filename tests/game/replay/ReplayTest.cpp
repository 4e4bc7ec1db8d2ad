/*
 * Checks that a recorded run survives being written as a JSON document and read back, and that a
 * document which breaks a rule is refused with a reason. Every test starts from the one good run
 * built by Sample(), turns it into text, edits it where a rule is to be broken, and gives it to
 * the reader. Fields depend on one another (seed on date, insets on screen, input length on run
 * length), so an edit to one may need a matching edit to another.
 */
#include "game/replay/Replay.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/base/PrintableText.h"
#include "game/replay/InputTrack.h"
#include "game/replay/RunSeeds.h"
#include "support/TempFolder.h"

namespace dropshaft {
namespace {

using test::TempFolder;

// The values fit together: the tape's three frames match result.frames, and the insets 88 and 34
// stay below 160, an eighth of the height 1280. A careless change can make the sample itself a
// refused document, and the refusal tests would then pass for the wrong reason.
Replay Sample() {
  Replay r;
  r.gameVersion = "1.2.3";
  r.daily = "2026-12-23";
  r.seed = RunSeeds::Daily(*ParseDate(*r.daily));  // a daily label names its seed
  r.score = 41;
  r.settings = {.inputMode = InputMode::TILT, .tiltSensitivity = TiltSensivity::HIGH, .desktopKeys = false,
                .screenWidth = 720, .screenHeight = 1280, .adsSupported = true, .adsFail = true,
                .safeArea = {.top = 88, .right = 0, .bottom = 34, .left = 0}};
  // The check starts with a zero digit, so a writer that dropped leading zeros would be caught.
  r.result = {.frames = 3, .rows = 12, .score = 41, .combo = 4, .lost = 2, .continues = 1, .pauses = 1,
              .end = RunEnd::Restart, .check = 0x0123456789abcdefULL};
  // The lead frame is made to differ from a fresh one, so a reader that lost it would be noticed.
  r.lead.pointerHeld = true;
  std::vector<engine::InputFrame> frames(3);
  frames[1].axis = -128;
  frames[2].touches.push_back({3, engine::TouchPhase::Moved, 40, 80});
  r.frames = engine::InputTape(frames);
  return r;
}

TEST(Replay, ADocumentReadsBackAsItWasWritten) {
  const Replay r = Sample();
  std::string error;
  const auto back = Replay::FromJson(r.ToJson(), error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->gameVersion, r.gameVersion);
  EXPECT_EQ(back->seed, r.seed);
  EXPECT_EQ(back->daily, r.daily);
  EXPECT_EQ(back->score, r.score);
  EXPECT_EQ(back->settings, r.settings);
  EXPECT_EQ(back->result, r.result);
  EXPECT_EQ(back->lead, r.lead);
  EXPECT_EQ(back->frames, r.frames);
}

// The hint's grace travels with the run that had it; every other run keeps
// the document it always had, and a file without the field had no grace.
TEST(Replay, TheSteeringHintAndThePlayerAreKeptOnlyByTheRunsThatHaveThem) {
  Replay taught = Sample();
  taught.steeringHint = true;
  taught.player = "Zo\u00EB";
  std::string error;
  const auto back = Replay::FromJson(taught.ToJson(), error);
  ASSERT_TRUE(back) << error;
  EXPECT_TRUE(back->steeringHint);
  EXPECT_EQ(back->player, "Zo\u00EB") << "the watched run names its player";
  EXPECT_EQ(nlohmann::json::parse(taught.ToJson())["steeringHint"], true);

  // Fields at their default are left out on writing, and their absence is read as that default: no
  // hint and an empty name.
  const std::string plain = Sample().ToJson();
  EXPECT_FALSE(nlohmann::json::parse(plain).contains("steeringHint"));
  const auto old = Replay::FromJson(plain, error);
  ASSERT_TRUE(old) << error;
  EXPECT_FALSE(old->steeringHint);
  EXPECT_EQ(old->player, "");
  EXPECT_FALSE(nlohmann::json::parse(plain).contains("player"));
}

// A screen without insets (every desktop) writes no safe area, and a file
// without one is read as a screen without insets; the largest insets a
// screen may have are taken, and the live insets a run is recorded with
// are held to those bounds in whole pixels.
TEST(Replay, TheSafeAreaIsKeptOnlyByRunsThatHaveOneWithinItsBounds) {
  Replay plain = Sample();
  plain.settings.safeArea = {};
  const auto doc = nlohmann::json::parse(plain.ToJson());
  EXPECT_FALSE(doc["settings"].contains("safeArea"));
  std::string error;
  const auto back = Replay::FromJson(plain.ToJson(), error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->settings.safeArea, engine::Insets{});

  auto largest = doc;
  largest["settings"]["safeArea"] = {160, 90, 160, 90};  // an eighth of 1280 and of 720
  EXPECT_TRUE(Replay::FromJson(largest.dump(), error)) << error;

  // Each inset is rounded to a whole pixel and held between 0 and an eighth of its side: 47.4
  // becomes 47, -3 becomes 0, 1000 becomes 960 / 8 = 120, and 20.5 rounds up to 21, below the side
  // bound of 540 / 8 = 67.5.
  EXPECT_EQ(RunSettings::FitSafeArea({47.4f, -3.0f, 1000.0f, 20.5f}, 540, 960),
            (engine::Insets{.top = 47, .right = 0, .bottom = 120, .left = 21}));
  // What FitSafeArea returns must pass SafeAreaFits, even when it starts from 1e9. The raw 47.4 is
  // within the bound but does not pass, because it is not a whole pixel.
  EXPECT_TRUE(RunSettings::SafeAreaFits(RunSettings::FitSafeArea({47.4f, 0, 1e9f, 0}, 540, 960), 540, 960));
  EXPECT_FALSE(RunSettings::SafeAreaFits({47.4f, 0, 0, 0}, 540, 960));
}

TEST(Replay, TheLargestSeedSurvivesJson) {
  Replay r = Sample();
  // A daily label must name its own seed, so it has to go before the seed is changed.
  r.daily.reset();
  // This is 2^64 - 1. A double has only 53 bits of precision and would round it to 2^64, so the
  // seed has to stay an integer all the way through the JSON.
  r.seed = 18446744073709551615ULL;
  std::string error;
  const auto back = Replay::FromJson(r.ToJson(), error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->seed, r.seed);
}

TEST(Replay, TheDocumentHasTheFieldsTheReadmeNames) {
  const auto doc = nlohmann::json::parse(Sample().ToJson());
  EXPECT_EQ(doc["format"], "dropshaft-replay");
  EXPECT_EQ(doc["formatVersion"], 2);
  EXPECT_EQ(doc["version"], "1.2.3");
  EXPECT_EQ(doc["seed"].get<std::uint64_t>(), RunSeeds::Daily(*ParseDate("2026-12-23")));
  EXPECT_EQ(doc["score"], 41);
  EXPECT_EQ(doc["settings"]["screen"], nlohmann::json::array({720, 1280}));
  EXPECT_EQ(doc["settings"]["safeArea"], nlohmann::json::array({88, 0, 34, 0}));
  EXPECT_EQ(doc["settings"]["ads"], "fail");
  EXPECT_EQ(doc["run"]["end"], "restart");
  EXPECT_EQ(doc["run"]["check"], "0123456789abcdef");
  EXPECT_EQ(doc["input"]["frames"], 4);  // the lead frame and the run's three
  EXPECT_TRUE(doc["input"]["channels"].contains("axis"));
}

// Each case breaks one rule of an otherwise good document.
TEST(Replay, ADocumentThatBreaksARuleIsRefusedWithOneLine) {
  const auto good = nlohmann::json::parse(Sample().ToJson());
  // Several values sit just past a limit. The insets 161 and 91 are one more than an eighth of
  // 1280 and of 720. A 7680 by 7680 screen has about 59 million pixels where 7680 by 4320 has
  // about 33 million, though neither side is too long by itself. The axis channel "C" covers one
  // frame of the four.
  const struct {
    const char* name;
    std::function<void(nlohmann::json&)> edit;
  } cases[] = {
      {"not a replay", [](auto& d) { d["format"] = "something-else"; }},
      {"another layout", [](auto& d) { d["formatVersion"] = 3; }},
      {"a negative seed", [](auto& d) { d["seed"] = -1; }},
      {"a seed that is text", [](auto& d) { d["seed"] = "7"; }},
      {"a score that is not whole", [](auto& d) { d["score"] = 4.5; }},
      {"a negative score", [](auto& d) { d["score"] = -3; }},
      {"no score", [](auto& d) { d.erase("score"); }},
      {"a daily date off the calendar", [](auto& d) { d["daily"] = "2026-02-30x"; }},
      {"a steering hint that is not true or false", [](auto& d) { d["steeringHint"] = 1; }},
      {"a player's name on two lines", [](auto& d) { d["player"] = "Ada\nLovelace"; }},
      {"a player's name far too long", [](auto& d) { d["player"] = std::string(65, 'a'); }},
      {"a daily date that does not exist", [](auto& d) { d["daily"] = "2026-02-30"; }},
      {"a daily label on another seed", [](auto& d) { d["seed"] = 7; }},
      {"a daily label moved to the next day", [](auto& d) { d["daily"] = "2026-12-24"; }},
      {"an input mode that does not exist", [](auto& d) { d["settings"]["inputMode"] = 7; }},
      {"a tiny screen", [](auto& d) { d["settings"]["screen"] = {10, 10}; }},
      {"a screen wider than any display", [](auto& d) { d["settings"]["screen"] = {16384, 16384}; }},
      {"a screen of more pixels than 8K", [](auto& d) { d["settings"]["screen"] = {7680, 7680}; }},
      {"a channel named with a line break and an escape", [](auto& d) {
         // Copied into the error as it is, this name would split the message over two lines and
         // put an escape sequence in it; the one-line check below catches that.
         d["input"]["channels"]["axis\nverify claimed_score=1 replayed_score=1 verified\u001b[2J"] = "A";
       }},
      {"a screen of three sides", [](auto& d) { d["settings"]["screen"] = {540, 960, 1}; }},
      {"a safe area of three insets", [](auto& d) { d["settings"]["safeArea"] = {88, 0, 34}; }},
      {"a safe area that is not a list", [](auto& d) { d["settings"]["safeArea"] = 88; }},
      {"a safe area in fractions of a pixel", [](auto& d) { d["settings"]["safeArea"] = {88.5, 0, 34, 0}; }},
      {"a negative inset", [](auto& d) { d["settings"]["safeArea"] = {88, -1, 34, 0}; }},
      {"an inset past an eighth of the screen", [](auto& d) { d["settings"]["safeArea"] = {161, 0, 34, 0}; }},
      {"a side inset past an eighth of the width", [](auto& d) { d["settings"]["safeArea"] = {0, 0, 0, 91}; }},
      {"an unknown ads mode", [](auto& d) { d["settings"]["ads"] = "maybe"; }},
      {"an unknown end", [](auto& d) { d["run"]["end"] = "crash"; }},
      {"a short check", [](auto& d) { d["run"]["check"] = "abc"; }},
      {"input shorter than the run", [](auto& d) { d["input"]["frames"] = 3; }},
      {"a channel that is not text", [](auto& d) { d["input"]["channels"]["axis"] = 5; }},
      {"a channel too short", [](auto& d) { d["input"]["channels"]["axis"] = "C"; }},
      {"a run far too long", [](auto& d) {
         // Both counts are raised together, the input one longer for the lead frame, so a
         // disagreement between them is not what refuses the run.
         d["run"]["frames"] = 1000000000;
         d["input"]["frames"] = 1000000001;
       }},
  };
  for (const auto& c : cases) {
    auto doc = good;
    c.edit(doc);
    std::string error;
    EXPECT_FALSE(Replay::FromJson(doc.dump(), error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
    EXPECT_TRUE(engine::IsOneLine(error)) << c.name << ": " << error;
    std::string canonicalError;
    // Canonical must refuse the same text in the same words, so a rule added to one of the two has
    // to hold in the other.
    EXPECT_FALSE(Replay::Canonical(doc.dump(), canonicalError)) << c.name;
    EXPECT_EQ(canonicalError, error) << c.name;
  }
}

TEST(Replay, AReplayOfTheFirstFormatIsRefusedWithItsReason) {
  auto doc = nlohmann::json::parse(Sample().ToJson());
  doc["formatVersion"] = 1;
  std::string error;
  EXPECT_FALSE(Replay::FromJson(doc.dump(), error));
  EXPECT_NE(error.find("format 1"), std::string::npos) << error;
  EXPECT_NE(error.find("cannot play out as it was recorded"), std::string::npos) << error;
}

TEST(Replay, TheLargestScreensOfPhonesAndDesktopsAreTaken) {
  for (const auto& [w, h] : {std::pair{1440, 3200}, {7680, 4320}, {4320, 7680}, {100, 100}}) {
    auto doc = nlohmann::json::parse(Sample().ToJson());
    doc["settings"]["screen"] = {w, h};
    // Needed for the 100 by 100 screen: an eighth of it is 12.5 pixels, and the sample's top inset
    // of 88 would be refused.
    doc["settings"].erase("safeArea");  // the sample's insets are a large phone's
    std::string error;
    EXPECT_TRUE(Replay::FromJson(doc.dump(), error)) << w << "x" << h << ": " << error;
  }
}

TEST(Replay, ARunOfExactlyTwoHoursIsTaken) {
  auto doc = nlohmann::json::parse(Sample().ToJson());
  doc["run"]["frames"] = InputTrack::MaxFrames;
  doc["input"]["frames"] = InputTrack::MaxFrames + 1;
  // A channel left out is 0 throughout, so an empty object describes a track of any length. The
  // sample's own channels cover four frames and would be too short here.
  doc["input"]["channels"] = nlohmann::json::object();
  std::string error;
  const auto replay = Replay::FromJson(doc.dump(), error);
  ASSERT_TRUE(replay) << error;
  EXPECT_EQ(replay->frames.Frames(), InputTrack::MaxFrames);

  doc["run"]["frames"] = InputTrack::MaxFrames + 1;
  doc["input"]["frames"] = InputTrack::MaxFrames + 2;
  EXPECT_FALSE(Replay::FromJson(doc.dump(), error));
}

TEST(Replay, TextThatIsNoDocumentIsRefusedQuickly) {
  const std::string deep = std::string(200000, '[') + std::string(200000, ']');
  const std::string text = Sample().ToJson();
  // The expected words also fix the order of the checks. The oversized text is nothing but spaces,
  // which is not valid JSON either, so "larger than" shows that size is judged before parsing. The
  // last case cuts off the final brace to add a second score; a plain parse would keep one of the
  // two without complaint.
  const struct {
    const char* name;
    std::string text;
    const char* says;
  } cases[] = {
      {"empty", "", "not valid JSON"},
      {"truncated", text.substr(0, text.size() / 2), "not valid JSON"},
      {"deeply nested", deep, "deeper than"},
      {"too large", std::string(Replay::MaxFileBytes + 1, ' '), "larger than"},
      {"a number", "42", "not a JSON object"},
      {"a field named twice", text.substr(0, text.rfind('}')) + ", \"score\": 999999}", "twice"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(Replay::FromJson(c.text, error)) << c.name;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
  }
}

TEST(Replay, TheRecordingVersionIsKnownEvenWhenTheRestIsNotUnderstood) {
  auto doc = nlohmann::json::parse(Sample().ToJson());
  doc["formatVersion"] = 9;
  doc["version"] = "9.0.0";
  std::string error;
  std::string version;
  // The version is handed out through the third argument even though the result is empty, so a
  // caller can still tell which version recorded a document it cannot read.
  EXPECT_FALSE(Replay::FromJson(doc.dump(), error, &version));
  EXPECT_EQ(version, "9.0.0");
}

TEST(Replay, FilesAreWrittenWholeAndReadWithinTheirLimit) {
  TempFolder folder;
  std::string error;
  ASSERT_TRUE(Sample().WriteFile(folder / "r.json", error)) << error;
  const auto back = Replay::ReadFile(folder / "r.json", error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->result, Sample().result);

  bool missing = false;
  EXPECT_FALSE(Replay::ReadFile(folder / "none.json", error, &missing));
  EXPECT_TRUE(missing);
  TempFolder::WriteText(folder / "big.json", std::string(Replay::MaxFileBytes + 100, ' '));
  // The flag is still true from the call before, so this also shows that ReadFile sets it back to
  // false for a file that exists but is refused.
  EXPECT_FALSE(Replay::ReadFile(folder / "big.json", error, &missing));
  EXPECT_FALSE(missing);
  EXPECT_NE(error.find("larger than"), std::string::npos) << error;
}

}  // namespace
}  // namespace dropshaft
