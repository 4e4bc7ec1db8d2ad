// A replay document in the one form the game writes it, read without
// making its track (Replay::Canonical, what the server keeps and hashes so
// that the same run counts once), against reading it onto a tape and
// writing it again (FromJson, then ToJson) and against files the game wrote
// before either was made faster.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/replay/InputTrack.h"
#include "game/replay/Replay.h"
#include "support/TempFolder.h"

namespace dropshaft {
namespace {

using engine::InputFrame;
using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// Runs the game recorded (a desktop run with keys, a phone's run with two
// fingers on a smaller screen, a daily run without ads), kept byte for byte.
const char* const Fixtures[] = {"keys-seed-5.json", "phone-seed-9-two-fingers.json", "daily-2026-12-25.json"};

std::string Fixture(const char* name) {
  return test::TempFolder::ReadText(std::string(DROPSHAFT_FIXTURES_DIR "/replays/") + name);
}

// A channel's tokens (see InputTrack.h), and the text of some tokens, each
// with `padding` more digits than it needs (a high digit of 0 is still a
// digit a reader must take).
constexpr std::string_view Digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
std::vector<std::uint64_t> Tokens(const std::string& text) {
  std::vector<std::uint64_t> tokens;
  std::uint64_t token = 0;
  unsigned shift = 0;
  for (const char c : text) {
    const auto d = static_cast<std::uint64_t>(Digits.find(c));
    token |= (d & 31u) << shift;
    shift += 5;
    if ((d & 32u) == 0) {
      tokens.push_back(token);
      token = 0;
      shift = 0;
    }
  }
  return tokens;
}
std::string Text(const std::vector<std::uint64_t>& tokens, int padding = 0) {
  std::string out;
  for (std::uint64_t t : tokens) {
    std::vector<std::uint64_t> digits;
    do {
      digits.push_back(t & 31u);
      t >>= 5u;
    } while (t != 0);
    digits.insert(digits.end(), static_cast<std::size_t>(padding), 0);
    for (std::size_t i = 0; i < digits.size(); ++i) out.push_back(Digits[digits[i] + (i + 1 < digits.size() ? 32 : 0)]);
  }
  return out;
}

// Every still of more than one frame split in two (n frames: 2n+1).
std::string SplitStills(const std::string& text) {
  std::vector<std::uint64_t> out;
  for (const std::uint64_t t : Tokens(text)) {
    const std::uint64_t frames = t >> 1u;
    if ((t & 1u) != 0 && frames > 1) {
      out.push_back(3);
      out.push_back(((frames - 1) << 1u) | 1u);
    } else {
      out.push_back(t);
    }
  }
  return Text(out);
}

// The same document spelt otherwise, each way a reader must take as the
// same run: other spacing, other key order, stills split, numbers written
// long, a channel that stays 0 spelt out.
std::vector<std::string> Respellings(const std::string& text) {
  const Json doc = Json::parse(text);
  std::vector<std::string> out{doc.dump(), doc.dump(4)};
  {
    // Keys in the reverse order, at every level.
    const auto reversed = [](const auto& self, const Json& j) -> OrderedJson {
      if (!j.is_object()) return OrderedJson::parse(j.dump());
      OrderedJson o = OrderedJson::object();
      for (auto it = j.rbegin(); it != j.rend(); ++it) o[it.key()] = self(self, *it);
      return o;
    };
    out.push_back(reversed(reversed, doc).dump(2));
  }
  const auto respelt = [&](const auto& edit) {
    Json d = doc;
    for (auto& [name, channel] : d["input"]["channels"].items()) channel = edit(channel.template get<std::string>());
    return d.dump(1) + "\n";
  };
  out.push_back(respelt(SplitStills));
  out.push_back(respelt([](const std::string& t) { return Text(Tokens(t), 1); }));
  out.push_back(respelt([](const std::string& t) { return Text(Tokens(SplitStills(t)), 2); }));
  Json d = doc;
  const auto frames = d["input"]["frames"].get<std::uint64_t>();
  for (const char* name : {"keysDown", "touch9.y", "gravityZ"})
    if (!d["input"]["channels"].contains(name)) d["input"]["channels"][name] = Text({(frames << 1u) | 1u});
  out.push_back(d.dump(1) + "\n");
  return out;
}

TEST(CanonicalReplay, TheGamesOwnFilesComeBackByteForByte) {
  for (const char* name : Fixtures) {
    SCOPED_TRACE(name);
    const std::string text = Fixture(name);
    std::string error;
    const auto replay = Replay::FromJson(text, error);
    ASSERT_TRUE(replay) << error;
    EXPECT_EQ(replay->ToJson(), text);
    const auto canonical = Replay::Canonical(text, error);
    ASSERT_TRUE(canonical) << error;
    EXPECT_EQ(canonical->text, text);
    EXPECT_EQ(canonical->head.score, replay->score);
    EXPECT_EQ(canonical->head.result, replay->result);
    EXPECT_EQ(canonical->head.daily, replay->daily);
  }
}

TEST(CanonicalReplay, EverySpellingOfARunGivesTheGamesOwnDocument) {
  for (const char* name : Fixtures) {
    const std::string text = Fixture(name);
    const auto respellings = Respellings(text);
    for (std::size_t i = 0; i < respellings.size(); ++i) {
      SCOPED_TRACE(std::string(name) + " spelt the " + std::to_string(i) + "th way");
      ASSERT_NE(respellings[i], text);
      std::string error;
      const auto canonical = Replay::Canonical(respellings[i], error);
      ASSERT_TRUE(canonical) << error;
      EXPECT_EQ(canonical->text, text);
      const auto replay = Replay::FromJson(respellings[i], error);
      ASSERT_TRUE(replay) << error;
      EXPECT_EQ(replay->ToJson(), text);
    }
  }
}

// Input of every kind, up to every finger a frame keeps, fingers coming and
// going: what the recorded runs above hardly have.
Replay Busy(std::uint32_t seed) {
  std::mt19937 random(seed);
  auto draw = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  Replay r;
  r.gameVersion = "9.9.9";
  r.seed = seed;
  r.score = 12;
  r.player = "Ada \"the\" \\ Lovelace";
  r.steeringHint = true;
  r.settings.safeArea = {.top = 40, .right = 0, .bottom = 20, .left = 0};
  std::vector<InputFrame> frames(2000);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    InputFrame& f = frames[i];
    if (i > 0) f = frames[i - 1];
    if (i > 0 && draw(0, 2) != 0) continue;  // stills between changes
    switch (draw(0, 5)) {
      case 0:
        f.keysDown = static_cast<std::uint32_t>(draw(0, 255));
        f.keysHeld = static_cast<std::uint32_t>(draw(0, 255));
        break;
      case 1:
        f.axis = draw(-InputFrame::AxisScale, InputFrame::AxisScale);
        f.pointerDown = draw(0, 1) == 1;
        f.pointerHeld = draw(0, 1) == 1;
        break;
      case 2:
        f.touches.resize(static_cast<std::size_t>(draw(0, static_cast<int>(InputFrame::MaxTouches))));
        [[fallthrough]];
      case 3:
        for (auto& t : f.touches)
          if (draw(0, 1) == 1) t = {draw(-3, 9), static_cast<engine::TouchPhase>(draw(0, 3)), draw(-50, 4000), draw(0, 8000)};
        break;
      default:
        f.gravityPresent = true;
        f.gravityX = draw(-InputFrame::GravityScale, InputFrame::GravityScale);
        f.gravityY = draw(-InputFrame::GravityScale, InputFrame::GravityScale);
        break;
    }
  }
  r.lead = frames.front();
  r.frames = engine::InputTape(std::vector<InputFrame>(frames.begin() + 1, frames.end()));
  r.result.frames = static_cast<std::int64_t>(frames.size() - 1);
  r.result.score = r.score;
  return r;
}

TEST(CanonicalReplay, BusyInputOfEveryKindComesBackAsItWasWritten) {
  for (const std::uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    const Replay replay = Busy(seed);
    const std::string text = replay.ToJson();
    ASSERT_GT(Json::parse(text)["input"]["channels"].size(), 20u) << "the fingers' channels are there";
    for (const std::string& spelling : Respellings(text)) {
      std::string error;
      const auto canonical = Replay::Canonical(spelling, error);
      ASSERT_TRUE(canonical) << error;
      EXPECT_EQ(canonical->text, text);
      const auto again = Replay::FromJson(spelling, error);
      ASSERT_TRUE(again) << error;
      EXPECT_EQ(again->frames, replay.frames);
      EXPECT_EQ(again->lead, replay.lead);
    }
  }
}

TEST(CanonicalReplay, TheTextWrittenIsTheDocumentLaidOutByTheJsonLibrary) {
  // ToJson writes its text straight out; the library's own layout of the
  // same document is the reference, for every field a run may have or lack.
  std::vector<Replay> replays;
  for (const char* name : Fixtures) {
    std::string error;
    replays.push_back(*Replay::FromJson(Fixture(name), error));
  }
  for (const std::uint32_t seed : {1u, 2u}) replays.push_back(Busy(seed));
  Replay still;  // no input at all: no channel, an empty object
  still.gameVersion = "1.0";
  still.lead.gravityY = 0;
  still.frames.Append(still.lead, 30);
  still.result.frames = 30;
  replays.push_back(still);
  Replay odd = Busy(3);
  odd.seed = std::numeric_limits<std::uint64_t>::max();
  odd.player = "Zo\u00eb \u2603 \"q\" \\";
  odd.gameVersion = "2.0-\u00e9t\u00e9";
  odd.daily = "2026-12-25";
  odd.steeringHint = false;
  odd.settings = {.inputMode = InputMode::TILT, .tiltSensitivity = TiltSensivity::HIGH, .desktopKeys = false,
                  .screenWidth = 7680, .screenHeight = 4320, .adsSupported = false, .adsFail = false, .safeArea = {}};
  odd.result.end = RunEnd::Cut;
  odd.result.check = 0x00000000000000a1ULL;
  odd.result.rows = std::int64_t{1} << 40;
  replays.push_back(odd);
  // A store's file is the same document in the store's layout; the store
  // writes a text that is not UTF-8 with replacement characters.
  const auto storeLayout = [](const nlohmann::json& doc) {
    return doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  };
  for (std::size_t i = 0; i < replays.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(replays[i].ToJson(), replays[i].ToDocument().dump(1) + "\n");
    EXPECT_EQ(replays[i].ToStoreText(), storeLayout(replays[i].ToDocument()));
  }
  EXPECT_NE(still.ToJson().find("\"channels\": {}"), std::string::npos);
  Replay broken = odd;
  broken.player = "Zo\xc3";
  EXPECT_EQ(broken.ToStoreText(), storeLayout(broken.ToDocument()));
}

TEST(CanonicalReplay, ABrokenTrackIsRefusedWithTheReasonTheGameGives) {
  // Each a track the game refuses; the reason must be the same word for word.
  const std::string good = Fixture("phone-seed-9-two-fingers.json");
  const auto frames = Json::parse(good)["input"]["frames"].get<std::uint64_t>();
  const struct {
    const char* name;
    std::map<std::string, std::string> channels;
  } cases[] = {
      {"a finger left on a touch that was lifted", {{"touches", "CA" + Text({(frames - 2) << 1u | 1u})},
                                                    {"touch0.x", "C" + Text({(frames - 1) << 1u | 1u})}}},
      {"a second finger before a second touch", {{"touches", "C" + Text({(frames - 1) << 1u | 1u})},
                                                 {"touch1.y", "G" + Text({(frames - 1) << 1u | 1u})}}},
      {"a phase no touch has", {{"touches", "C" + Text({(frames - 1) << 1u | 1u})},
                                {"touch0.phase", "O" + Text({(frames - 1) << 1u | 1u})}}},
      {"a channel a frame short", {{"axis", Text({(frames - 1) << 1u | 1u})}}},
      {"a channel a frame long", {{"axis", Text({frames << 1u | 1u}) + "C"}}},
      {"two faults, the later frame's first in name", {{"axis", "C" + Text({(frames - 2) << 1u | 1u}) + "i9D"},
                                                       {"keysHeld", "onH" + Text({(frames - 1) << 1u | 1u})}}},
      {"an unknown channel", {{"jump", "D"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Json doc = Json::parse(good);
    doc["input"]["channels"] = c.channels;
    const std::string text = doc.dump(1);
    std::string fromJson;
    std::string canonical;
    EXPECT_FALSE(Replay::FromJson(text, fromJson));
    EXPECT_FALSE(Replay::Canonical(text, canonical));
    EXPECT_FALSE(fromJson.empty());
    EXPECT_EQ(canonical, fromJson);
  }
}

}  // namespace
}  // namespace dropshaft
