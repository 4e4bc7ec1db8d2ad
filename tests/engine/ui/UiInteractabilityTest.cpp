/*
 * Checks that a shared version counter moves whenever a button's IsInteractable answer changes,
 * and stays put when a flag is given the value it already holds. The first test walks a table of
 * changes, each on a fresh panel, group and button, and compares the counter before and after. The
 * second works on the flag itself, by plain assignment and by copy. Readings are compared only
 * with one another, not with fixed numbers.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/InteractableFlag.h"
#include "UiFixture.h"

namespace {

using engine::InteractableFlag;
using ui_test::UiFixture;

// Every way a button's IsInteractable can change moves the version, so a
// caption that looks again only then never misses one.
class UiInteractability : public UiFixture {};

TEST_F(UiInteractability, EveryChangeOfIsInteractableMovesTheVersion) {
  using Step = std::function<void(engine::Button&, engine::CanvasGroup&)>;
  // For cases that start from the fresh state, in which the button is interactable.
  const Step nothing = [](engine::Button&, engine::CanvasGroup&) {};
  struct Case {
    const char* change;
    Step setUp;  // before the version is read
    Step apply;
    bool interactableAfter;
  };
  const Case cases[] = {
      {"the widget is switched off", nothing, [](auto& b, auto&) { b.interactable = false; }, false},
      {"the widget is switched on again", [](auto& b, auto&) { b.interactable = false; },
       [](auto& b, auto&) { b.interactable = true; }, true},
      {"the widget is disabled", nothing, [](auto& b, auto&) { b.SetEnabled(false); }, false},
      {"the widget's entity is deactivated", nothing, [](auto& b, auto&) { b.GetEntity().SetActive(false); }, false},
      {"the widget's entity is activated", [](auto& b, auto&) { b.GetEntity().SetActive(false); },
       [](auto& b, auto&) { b.GetEntity().SetActive(true); }, true},
      {"a group above is switched off", nothing, [](auto&, auto& g) { g.interactable = false; }, false},
      {"a locked group above is disabled", [](auto&, auto& g) { g.interactable = false; },
       [](auto&, auto& g) { g.SetEnabled(false); }, true},
      {"the group's entity is deactivated", nothing, [](auto&, auto& g) { g.GetEntity().SetActive(false); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    engine::Entity& panel = Filler(Root(), "panel");
    auto& group = panel.AddComponent<engine::CanvasGroup>();
    engine::Button& button = MakeButton(panel.Id(), "button", {100, 100, 100, 100});
    c.setUp(button, group);
    // Guards the table: unless the answer starts as the opposite of the expected one, the change
    // would prove nothing.
    ASSERT_NE(button.IsInteractable(), c.interactableAfter);
    // Read after setUp, which may move the version too, so that only apply is measured.
    const std::uint64_t version = InteractableFlag::Version();
    c.apply(button, group);
    EXPECT_EQ(button.IsInteractable(), c.interactableAfter);
    EXPECT_NE(InteractableFlag::Version(), version);
    E().Destroy(panel.Id());
    world.RunFrames(1);
  }
}

TEST_F(UiInteractability, SettingTheSameValueIsNoChange) {
  engine::Button& button = MakeButton(Root(), "button", {100, 100, 100, 100});
  const std::uint64_t version = InteractableFlag::Version();
  // A fresh button is already interactable, so this stores the value it had.
  button.interactable = true;
  EXPECT_EQ(InteractableFlag::Version(), version);
  engine::InteractableFlag copy = false;
  button.interactable = copy;  // copied flags count too
  EXPECT_GT(InteractableFlag::Version(), version);
  EXPECT_FALSE(button.interactable);
}

}  // namespace
