/*
 * Drives toggles and sliders with simulated touches and with calls from code, then checks their
 * state, the events they raise and what is drawn or placed. The toggle and slider fixtures each
 * build their widgets in SetUp and log events into a vector, so a test can compare the exact
 * sequence, including the absence of an event. Touches take effect in the frames that the
 * fixture's helpers run, and looks are read after a draw. One slider test runs with frames
 * undrawn, to show that placing the fill does not depend on drawing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"

namespace {

using engine::Color;
using engine::RectF;
using engine::Vector2;
using ui_test::UiFixture;

class UiToggles : public UiFixture {
 protected:
  // Three toggles side by side in one group, each with a checkmark; what
  // their events say is written to `heard` as "a:on", "b:off"...
  void SetUp() override {
    // The toggles are not children of this entity: they join the group through their group pointer
    // alone.
    group = &Filler(Root(), "group").AddComponent<engine::ToggleGroup>();
    const char* names[] = {"a", "b", "c"};
    for (int i = 0; i < 3; ++i) {
      // Left edges fall at 100, 220 and 340, which leaves a gap of 20 between neighbours.
      engine::Entity& e = Element(Root(), names[i], {100.0f + 120.0f * static_cast<float>(i), 100, 100, 100});
      e.AddComponent<engine::UiImage>();
      auto& t = e.AddComponent<engine::Toggle>();
      t.group = group;
      auto& check = Filler(e.Id(), std::string(names[i]) + "-check").AddComponent<engine::UiImage>();
      check.color = {0, 0, 0, 1};
      // The checkmark covers the whole toggle, so it is kept out of hit testing and the press
      // lands on the toggle's own image.
      check.raycastTarget = false;
      t.graphic = &check;
      // The handler outlives this loop, so it captures its own copy of the name.
      const std::string name = names[i];
      t.onValueChanged.AddListener([this, name](bool on) { heard.push_back(name + (on ? ":on" : ":off")); });
      toggles.push_back(&t);
    }
  }

  // Taps the middle of a toggle: index 2 gives x = 390, inside 340 to 440.
  void Click(int index) { TapAt({150.0f + 120.0f * static_cast<float>(index), 150}); }
  std::vector<bool> States() const {
    std::vector<bool> out;
    for (const engine::Toggle* t : toggles) out.push_back(t->IsOn());
    return out;
  }

  engine::ToggleGroup* group = nullptr;
  std::vector<engine::Toggle*> toggles;
  std::vector<std::string> heard;
};

TEST_F(UiToggles, TurningOneOnTurnsTheOthersOffAndEachHandlerSeesTheSettledGroup) {
  toggles[0]->SetIsOnWithoutNotify(true);
  EXPECT_TRUE(heard.empty());

  // Holds the state of the whole group as toggle a's handler finds it, one entry for each call.
  std::vector<std::vector<bool>> seen;
  toggles[0]->onValueChanged.AddListener([&](bool) { seen.push_back(States()); });
  Click(1);
  EXPECT_EQ(States(), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(heard, (std::vector<std::string>{"a:off", "b:on"})) << "those turned off first, then the one turned on";
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], (std::vector<bool>{false, true, false})) << "the group had settled before any handler ran";

  heard.clear();
  Click(2);
  EXPECT_EQ(States(), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(heard, (std::vector<std::string>{"b:off", "c:on"}));
}

TEST_F(UiToggles, WithoutSwitchOffTheLastToggleOnStaysOn) {
  Click(0);
  heard.clear();
  Click(0);
  // Code is refused just as the click above is: the only toggle that is on stays on and no event
  // is raised.
  toggles[0]->SetIsOn(false);
  EXPECT_EQ(States(), (std::vector<bool>{true, false, false}));
  EXPECT_TRUE(heard.empty());

  group->allowSwitchOff = true;
  Click(0);
  EXPECT_EQ(States(), (std::vector<bool>{false, false, false}));
  EXPECT_EQ(heard, (std::vector<std::string>{"a:off"}));
  EXPECT_FALSE(group->AnyTogglesOn());
}

TEST_F(UiToggles, OnlyActiveTogglesTakePartInTheGroup) {
  Click(0);
  toggles[2]->GetEntity().SetActive(false);
  toggles[2]->SetIsOnWithoutNotify(true);  // set by code while hidden
  // Only a and b count: c is inactive, though its group pointer is still set.
  EXPECT_EQ(group->Members().size(), 2u);
  Click(1);
  EXPECT_EQ(States(), (std::vector<bool>{false, true, true})) << "the hidden one is not switched off";
}

TEST_F(UiToggles, TheCheckmarkIsDrawnOnlyWhileOn) {
  // The checkmark is a child of the toggle and lies over its image, so its black is the topmost
  // colour exactly when it is drawn.
  auto checkDrawnOver = [this](int index) {
    Draw();
    auto top = painter.TopShapeAt({150.0f + 120.0f * static_cast<float>(index), 150});
    return top.has_value() && top->color == Color{0, 0, 0, 1};
  };
  Click(1);
  EXPECT_FALSE(checkDrawnOver(0));
  EXPECT_TRUE(checkDrawnOver(1));
  toggles[0]->SetIsOn(true);
  EXPECT_TRUE(checkDrawnOver(0)) << "a change by code shows at the next draw";
  EXPECT_FALSE(checkDrawnOver(1));
}

TEST_F(UiToggles, ANonInteractableToggleIgnoresClicks) {
  toggles[1]->interactable = false;
  Click(1);
  EXPECT_EQ(States(), (std::vector<bool>{false, false, false}));
  EXPECT_TRUE(heard.empty());
}

class UiSliders : public UiFixture {
 protected:
  void SetUp() override {
    engine::Entity& e = Element(Root(), "slider", {100, 400, 200, 40});
    e.AddComponent<engine::UiImage>();
    slider = &e.AddComponent<engine::Slider>();
    slider->minValue = 10.0f;
    slider->maxValue = 20.0f;
    // Set once the range is in place and before the listener is added, so each test starts at 10
    // with an empty log.
    slider->SetValueWithoutNotify(10.0f);
    slider->onValueChanged.AddListener([this](float v) { values.push_back(v); });
    // Not tied to the slider here; a test that wants it to follow the value sets fillRect itself.
    fill = &Filler(e.Id(), "fill");
  }

  engine::Slider* slider = nullptr;
  engine::Entity* fill = nullptr;
  std::vector<float> values;
};

TEST_F(UiSliders, PressAndDragSetTheValueFromThePointerAndRaiseTheEvent) {
  // The slider spans x from 100 to 300, so 150 gives (150 - 100) / 200 = 0.25, and 10 + 0.25 * 10
  // = 12.5.
  PressAt({150, 420});  // a quarter along
  EXPECT_EQ(values, (std::vector<float>{12.5f}));
  world.Input().Touch(Pointer({250, 420}));
  world.RunFrames(1);
  world.Input().Touch(Pointer({250, 900}));  // off the slider, still dragging: only x counts
  world.RunFrames(1);
  world.Input().Touch(Pointer({500, 900}));  // past the right end
  world.RunFrames(1);
  Release();
  EXPECT_EQ(values, (std::vector<float>{12.5f, 17.5f, 20.0f})) << "no event when the value stays";
  EXPECT_FLOAT_EQ(slider->Value(), 20.0f);
  EXPECT_FLOAT_EQ(slider->NormalizedValue(), 1.0f);
}

TEST_F(UiSliders, ValuesFromCodeAreClampedAndRaiseTheEventOnlyWhenChanged) {
  slider->SetValue(15.0f);
  slider->SetValue(15.0f);
  // Clamped to the maximum, so the event carries 20. The NaN after it raises no event, and neither
  // does the silent set to 11.
  slider->SetValue(99.0f);
  slider->SetValue(std::nanf(""));
  slider->SetValueWithoutNotify(11.0f);
  EXPECT_EQ(values, (std::vector<float>{15.0f, 20.0f}));
  EXPECT_FLOAT_EQ(slider->Value(), 11.0f);
}

TEST(UiSlider, ReadsWithinItsRangeBeforeAnyValueIsSet) {
  testing_support::TestWorld world;
  auto& slider = world.Engine().CreateEntity("slider").AddComponent<engine::Slider>();
  slider.minValue = 10.0f;
  slider.maxValue = 20.0f;
  int events = 0;
  slider.onValueChanged.AddListener([&events](float) { ++events; });
  // With no value set, the slider reads as its minimum.
  EXPECT_FLOAT_EQ(slider.Value(), 10.0f);
  slider.SetValue(10.0f);
  EXPECT_EQ(events, 0) << "it already read 10";
  // The range is upside down (10 to 5) until the next line lowers the minimum, so nothing is read
  // in between. The value of 10 then reads as the new maximum, 5.
  slider.maxValue = 5.0f;  // a range changed under the value
  slider.minValue = 0.0f;
  EXPECT_FLOAT_EQ(slider.Value(), 5.0f);
  EXPECT_FLOAT_EQ(slider.NormalizedValue(), 1.0f);
}

TEST_F(UiSliders, TheFillFollowsTheValue) {
  slider->fillRect = fill->GetComponent<engine::RectTransform>();
  slider->SetValue(12.5f);
  Draw();
  // 12.5 is a quarter of the range, so the fill keeps the slider's left edge at 100 and takes 0.25
  // * 200 = 50 of its width.
  const RectF r = fill->GetComponent<engine::RectTransform>()->ScreenRect();
  EXPECT_FLOAT_EQ(r.x, 100.0f);
  EXPECT_FLOAT_EQ(r.w, 50.0f);
}

// An engine that draws no frame leaves tints out, but not the parts a
// slider places: the pointer hits them.
class UiSlidersUndrawn : public UiFixture {
 protected:
  UiSlidersUndrawn() : UiFixture({.framesDrawn = false}) {}
};

TEST_F(UiSlidersUndrawn, ADraggedSliderStillPlacesItsFill) {
  engine::Entity& e = Element(Root(), "slider", {100, 400, 200, 40});
  e.AddComponent<engine::UiImage>();
  auto& slider = e.AddComponent<engine::Slider>();
  engine::Entity& fill = Filler(e.Id(), "fill");
  slider.fillRect = fill.GetComponent<engine::RectTransform>();
  PressAt({150, 420});  // a quarter along
  world.Input().Touch(Pointer({250, 420}));
  world.RunFrames(1);
  // The range is left at its defaults, so the check is on the normalized value: (250 - 100) / 200
  // = 0.75.
  EXPECT_FLOAT_EQ(slider.NormalizedValue(), 0.75f);
  // Read without a Draw first: running the frames alone must have placed the fill, 0.75 * 200 =
  // 150 wide.
  const RectF r = fill.GetComponent<engine::RectTransform>()->ScreenRect();
  EXPECT_FLOAT_EQ(r.x, 100.0f);
  EXPECT_FLOAT_EQ(r.w, 150.0f);
  Release();
}

TEST_F(UiSliders, ANonInteractableSliderIgnoresThePointer) {
  slider->interactable = false;
  // On an interactable slider this press would give 17.5, so an unchanged 10 shows that it was
  // ignored.
  PressAt({250, 420});
  Release();
  EXPECT_TRUE(values.empty());
  EXPECT_FLOAT_EQ(slider->Value(), 10.0f);
}

}  // namespace
