/*
 * Adds an introduction component to a bare text entity and checks the sentence it has composed
 * after one frame. Each case pairs an input mode with a desktop flag, and both are set before the
 * component exists. The expected string puts the steering sentence first, then the key sentence if
 * the flag is set, then the rest, with one space between the parts.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/application/Application.h"
#include "game/flow/IntroductionText.h"
#include "game/profile/InputMode.h"
#include "game/profile/Settings.h"
#include "FlowTestKit.h"

namespace {
using dropshaft::InputMode;

struct IntroCase {
  const char* name;
  InputMode mode;
  bool desktop;
  const char* expected;
};

class Introduction : public ::testing::TestWithParam<IntroCase> {};

TEST_P(Introduction, NamesTheSteeringOfTheInputModeAndTheKeysOnADesktop) {
  const IntroCase& c = GetParam();
  flow_test::FlowEnvironment env;
  dropshaft::Settings::SetInputMode(c.mode);
  // The editor flag is what makes the component count as running on a desktop. With it off, the
  // key sentence must vanish together with its space.
  env.Engine().App().SetIsEditor(c.desktop);
  engine::Text& text = flow_test::MakeText(env.Engine(), "IntroductionText", "");
  auto& intro = text.GetEntity().AddComponent<dropshaft::IntroductionText>();
  intro.text = &text;
  intro.tiltSteering = "Tilt to steer.";
  intro.touchSteering = "Hold a finger left or right of the centre.";
  intro.keySteering = "Or the arrow keys.";
  intro.rest = "Land to score.";
  env.Frame();
  EXPECT_EQ(text.text, c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Modes, Introduction,
    ::testing::Values(IntroCase{"TiltOnAPhone", InputMode::TILT, false, "Tilt to steer. Land to score."},
                      IntroCase{"TouchOnAPhone", InputMode::TAP_N_HOLD, false,
                                "Hold a finger left or right of the centre. Land to score."},
                      IntroCase{"TouchOnADesktop", InputMode::TAP_N_HOLD, true,
                                "Hold a finger left or right of the centre. Or the arrow keys. Land to score."},
                      IntroCase{"TiltOnADesktop", InputMode::TILT, true, "Tilt to steer. Or the arrow keys. Land to score."}),
    [](const ::testing::TestParamInfo<IntroCase>& intro) { return std::string(intro.param.name); });

}  // namespace
