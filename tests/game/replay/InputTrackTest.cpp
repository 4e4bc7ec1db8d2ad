#include "game/replay/InputTrack.h"

#include <gtest/gtest.h>

#include <random>

namespace dropshaft {
namespace {

using engine::InputFrame;

// Frames of every kind, drawn from a fixed seed: keys, the axis, the
// pointer, up to three fingers, the gravity sensor.
std::vector<InputFrame> VariedFrames(std::size_t count) {
  std::mt19937 random(5);
  auto draw = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  std::vector<InputFrame> frames(count);
  for (std::size_t i = 0; i < count; ++i) {
    InputFrame& f = frames[i];
    if (i > 0 && draw(0, 3) != 0) {  // mostly nothing changes, as in play
      f = frames[i - 1];
      continue;
    }
    f.keysDown = static_cast<std::uint32_t>(draw(0, 255));
    f.keysHeld = static_cast<std::uint32_t>(draw(0, 255));
    f.axis = draw(-InputFrame::AxisScale, InputFrame::AxisScale);
    f.pointerDown = draw(0, 1) == 1;
    f.pointerUp = draw(0, 1) == 1;
    f.pointerHeld = draw(0, 1) == 1;
    f.pointerX = draw(-100, 4000);
    f.pointerY = draw(0, 4000);
    f.touches.resize(static_cast<std::size_t>(draw(0, 3)));
    for (auto& t : f.touches) t = {draw(0, 5), static_cast<engine::TouchPhase>(draw(0, 3)), draw(0, 2000), draw(0, 4000)};
    f.gravityPresent = draw(0, 1) == 1;
    f.gravityX = draw(-InputFrame::GravityScale, InputFrame::GravityScale);
    f.gravityY = draw(-InputFrame::GravityScale, InputFrame::GravityScale);
    f.gravityZ = draw(-InputFrame::GravityScale, InputFrame::GravityScale);
  }
  return frames;
}

TEST(InputTrack, EveryFrameComesBackExactly) {
  for (std::size_t count : {1u, 2u, 17u, 5000u}) {
    const auto frames = VariedFrames(count);
    std::string error;
    const auto decoded = InputTrack::Decode(InputTrack::Encode(engine::InputTape(frames)), frames.size(), error);
    ASSERT_TRUE(decoded) << error;
    EXPECT_EQ(decoded->Unrolled(), frames) << count;
    // Told only what changed, the tape is byte for byte the one told every frame.
    EXPECT_EQ(*decoded, engine::InputTape(frames)) << count;
  }
}

// A track may break a still value into pieces ("D" twice: 0 for a frame,
// then still for a frame): the frames are still one stretch of the tape.
TEST(InputTrack, StillPiecesOfAChannelMakeOneStretch) {
  std::string error;
  const auto decoded = InputTrack::Decode({{"axis", "DD"}, {"pointerX", "F"}}, 2, error);
  ASSERT_TRUE(decoded) << error;
  InputFrame still;
  still.gravityY = 0;  // a track's channels all start at 0
  EXPECT_EQ(*decoded, engine::InputTape({still, still}));
  EXPECT_EQ(decoded->StretchCount(), 1u);
}

// The channel text of a few values, worked out by hand from the format:
// 0 stays one frame (run 1: token 3, "D"); +1 (token 2, "C"); stays two
// frames (token 5, "F"); -3 (k = 4, token 8, "I"); +300 (k = 599, token
// 1198 = 14 + 5·32 + 1·32², digits "u", "l", "B").
TEST(InputTrack, AChannelIsWrittenAsChangesAndStills) {
  std::vector<InputFrame> frames(6);
  const int axis[] = {0, 1, 1, 1, -2, 298};
  for (std::size_t i = 0; i < frames.size(); ++i) frames[i].axis = axis[i];
  const auto channels = InputTrack::Encode(engine::InputTape(frames));
  EXPECT_EQ(channels.at("axis"), "DCFIulB");
  // A fresh frame rests with gravity straight down: one change of -1 g.
  EXPECT_EQ(channels.count("gravityY"), 1u);
  // Channels that are 0 throughout are left out.
  EXPECT_EQ(channels.count("keysDown"), 0u);
  EXPECT_EQ(channels.count("touch0.x"), 0u);
}

TEST(InputTrack, ABrokenTrackSaysWhatIsWrong) {
  const struct {
    const char* name;
    std::map<std::string, std::string> channels;
    std::size_t frames;
    const char* says;
  } cases[] = {
      {"unknown channel", {{"jump", "D"}}, 1, "no input channel"},
      {"not a digit", {{"axis", "C*"}}, 2, "not a digit"},
      {"number cut off", {{"axis", "g"}}, 1, "middle of a number"},
      {"number too long", {{"axis", std::string(13, 'g') + "A"}}, 1, "too long"},
      {"longer than the track", {{"axis", "CC"}}, 1, "longer than the track"},
      {"a still longer than the track", {{"axis", "H"}}, 2, "longer than the track"},
      {"shorter than the track", {{"axis", "C"}}, 2, "shorter than the track"},
      {"an empty still", {{"axis", "B"}}, 1, "of no frames"},
      {"axis beyond full", {{"axis", "i9D"}}, 1, "no input can have"},  // +1001
      {"a key that does not exist", {{"keysHeld", "onH"}}, 1, "no input can have"},
      {"a finger on no touch", {{"touch1.x", "C"}}, 1, "no input can have"},
      {"too many touches", {{"touches", "qB"}}, 1, "no input can have"},
      {"values beyond any input", {{"pointerX", "-_______B"}}, 1, "leaves the range"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(InputTrack::Decode(c.channels, c.frames, error)) << c.name;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
    // Rewriting the channels without a tape refuses them for the same reason.
    std::string canonicalError;
    const std::map<std::string, std::string_view> views(c.channels.begin(), c.channels.end());
    EXPECT_FALSE(InputTrack::Canonical(views, c.frames, canonicalError)) << c.name;
    EXPECT_EQ(canonicalError, error) << c.name;
  }
  // Two hours of run and the lead frame before it, and not one frame more.
  std::string error;
  EXPECT_TRUE(InputTrack::Decode({}, InputTrack::MaxFrames + 1, error)) << error;
  EXPECT_FALSE(InputTrack::Decode({}, InputTrack::MaxFrames + 2, error));
}

// Ten minutes of a steady hand: the track stays small.
TEST(InputTrack, QuietInputTakesAlmostNoRoom) {
  std::vector<InputFrame> frames(36000);
  for (std::size_t i = 0; i < frames.size(); ++i) frames[i].axis = (i / 600) % 2 == 0 ? InputFrame::AxisScale : -InputFrame::AxisScale;
  std::size_t bytes = 0;
  for (const auto& [name, text] : InputTrack::Encode(engine::InputTape(frames))) bytes += name.size() + text.size();
  EXPECT_LT(bytes, 400u);
}

}  // namespace
}  // namespace dropshaft
