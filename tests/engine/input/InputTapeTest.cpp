#include "engine/input/InputTape.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace engine {
namespace {

// Frames that reach every field's edges: keys in every bit, the axis at
// both ends, the pointer's flags, fingers coming and going (a touch that
// lifts must read as gone, not as its last place), 32-bit extremes, and a
// gravity sensor that appears and leaves.
std::vector<InputFrame> Awkward() {
  std::vector<InputFrame> frames;
  InputFrame f;
  frames.push_back(f);  // idle: the very frame a tape starts from
  f.keysDown = 0xffu;
  f.keysHeld = 0x81u;
  f.axis = -InputFrame::AxisScale;
  frames.push_back(f);
  frames.push_back(f);
  f.keysDown = 0;
  f.axis = InputFrame::AxisScale;
  f.pointerDown = f.pointerHeld = true;
  f.pointerX = std::numeric_limits<std::int32_t>::max();
  f.pointerY = std::numeric_limits<std::int32_t>::min();
  frames.push_back(f);
  for (std::int32_t t = 0; t < 10; ++t)
    f.touches.push_back({t * 7 - 3, TouchPhase::Began, 100 * t, std::numeric_limits<std::int32_t>::min() + t});
  frames.push_back(f);
  f.touches.resize(3);
  f.touches[2].phase = TouchPhase::Ended;
  f.pointerUp = true;
  frames.push_back(f);
  f.touches.clear();
  f.gravityPresent = true;
  f.gravityX = 3000;
  f.gravityY = 0;
  f.gravityZ = -std::numeric_limits<std::int32_t>::max();
  frames.push_back(f);
  f.touches.push_back({std::numeric_limits<std::int32_t>::max(), TouchPhase::Stationary, 0, 0});
  frames.push_back(f);
  frames.push_back(InputFrame{});
  return frames;
}

// Random frames with runs of repeats, seeded: fingers down and up, small and
// large moves.
std::vector<InputFrame> Random(std::uint32_t seed, std::size_t count) {
  std::mt19937 rng(seed);
  auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  std::vector<InputFrame> frames;
  InputFrame f;
  while (frames.size() < count) {
    switch (pick(0, 5)) {
      case 0: f.axis = pick(-InputFrame::AxisScale, InputFrame::AxisScale); break;
      case 1: f.keysHeld = static_cast<std::uint32_t>(pick(0, 255)); break;
      case 2:
        f.touches.resize(static_cast<std::size_t>(pick(0, 10)));
        for (auto& t : f.touches) t = {pick(0, 40), static_cast<TouchPhase>(pick(0, 3)), pick(-99999, 99999), pick(0, 5)};
        break;
      case 3:
        for (auto& t : f.touches) t.x += pick(-2, 2);
        break;
      case 4: f.gravityX = pick(-20000, 20000); break;
      default: break;  // the same frame again
    }
    frames.insert(frames.end(), static_cast<std::size_t>(pick(1, 3)), f);
  }
  frames.resize(count);
  return frames;
}

// Every way of putting a tape together gives the frames it was given, and
// the same tape (byte for byte) as appending them one by one.
TEST(InputTape, EveryWayOfBuildingATapeGivesBackItsFramesExactly) {
  struct Case {
    std::string name;
    std::vector<InputFrame> frames;
  };
  std::vector<Case> cases = {{"awkward", Awkward()}, {"one idle frame", {InputFrame{}}}};
  for (std::uint32_t seed = 1; seed <= 6; ++seed) cases.push_back({"random " + std::to_string(seed), Random(seed, 400)});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const InputTape whole(c.frames);
    EXPECT_EQ(whole.Frames(), c.frames.size());
    EXPECT_EQ(whole.Unrolled(), c.frames);
    std::size_t counted = 0;
    for (const InputTape::Stretch& s : whole.Stretches()) counted += s.count;
    EXPECT_EQ(counted, c.frames.size());
    EXPECT_EQ(whole.First(), c.frames.front());

    for (std::size_t cut : {std::size_t{0}, std::size_t{1}, c.frames.size() / 2, c.frames.size()}) {
      const std::vector<InputFrame> head(c.frames.begin(), c.frames.begin() + static_cast<std::ptrdiff_t>(cut));
      const std::vector<InputFrame> tail(c.frames.begin() + static_cast<std::ptrdiff_t>(cut), c.frames.end());
      InputTape copied(head);
      copied.Append(InputTape(tail));
      EXPECT_EQ(copied, whole) << "copied at " << cut;
      InputTape taken(head);
      InputTape rest(tail);
      taken.Append(std::move(rest));
      EXPECT_EQ(taken, whole) << "taken over at " << cut;
      EXPECT_TRUE(rest.Empty());
      EXPECT_EQ(taken.Unrolled(), c.frames) << "taken over at " << cut;
      // What is appended after a join joins the tape's real last stretch.
      taken.Append(c.frames.back(), 2);
      std::vector<InputFrame> longer = c.frames;
      longer.insert(longer.end(), 2, c.frames.back());
      EXPECT_EQ(taken, InputTape(longer)) << "then appended, at " << cut;
    }

    InputTape shorter = InputTape(c.frames).WithoutFirstFrame();
    EXPECT_EQ(shorter, InputTape(std::vector<InputFrame>(c.frames.begin() + 1, c.frames.end())));
    shorter.Append(InputFrame{});
    std::vector<InputFrame> again(c.frames.begin() + 1, c.frames.end());
    again.push_back(InputFrame{});
    EXPECT_EQ(shorter.Unrolled(), again);
  }
}

// A tape keeps the fields that change, not frames: ten fingers moving on
// every frame for ten thousand frames take a couple of bytes a finger a
// frame; holding still adds nothing.
TEST(InputTape, AStretchTakesOnlyTheFieldsThatChanged) {
  InputFrame f;
  for (std::int32_t t = 0; t < 10; ++t) f.touches.push_back({t, TouchPhase::Moved, 1000 * t, 5000});
  InputTape tape;
  for (int i = 0; i < 10000; ++i) {
    for (auto& t : f.touches) t.x += (i % 2 == 0) ? 1 : -1;
    tape.Append(f);
  }
  EXPECT_EQ(tape.StretchCount(), 10000u);
  EXPECT_LE(tape.SizeInBytes(), 10000u * 24);
  const std::size_t before = tape.SizeInBytes();
  tape.Append(f, 432000);
  EXPECT_EQ(tape.StretchCount(), 10000u);
  EXPECT_LE(tape.SizeInBytes(), before + 3);
}

TEST(InputTape, ClearGivesBackAnEmptyTape) {
  InputTape tape(Awkward());
  tape.Clear();
  EXPECT_EQ(tape, InputTape());
  EXPECT_EQ(tape.SizeInBytes(), 0u);
  EXPECT_EQ(tape.First(), InputFrame{});
  tape.Append(Awkward()[3]);
  EXPECT_EQ(tape.Unrolled(), std::vector<InputFrame>{Awkward()[3]});
}

}  // namespace
}  // namespace engine
