/*
 * Checks the alpha of a button's caption after changes to the button, to the canvas group above it
 * and to the caption's own colour. The fixture builds a panel with the group, a button inside it
 * and a caption inside that, and hands button and caption to the dimmer. Each reading runs one
 * frame first, so the dimmer has had its turn.
 */
#include "game/widgets/CaptionDimmer.h"

#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiImage.h"
#include "support/TestWorld.h"

namespace dropshaft::scenes {
namespace {

class CaptionDimmerTest : public ::testing::Test {
 protected:
  CaptionDimmerTest() {
    engine::Canvas& canvas = engine::CreateCanvas(world.Engine());
    panel = &engine::CreateUiElement(world.Engine(), canvas.GetEntity().Id(), "panel");
    group = &panel->AddComponent<engine::CanvasGroup>();
    engine::Entity& e = engine::CreateUiElement(world.Engine(), panel->Id(), "button");
    e.AddComponent<engine::UiImage>();
    button = &e.AddComponent<engine::Button>();
    caption = &engine::CreateUiElement(world.Engine(), e.Id(), "caption").AddComponent<engine::Text>();
    auto& dimmer = e.AddComponent<CaptionDimmer>();
    dimmer.widget = button;
    dimmer.caption = caption;
  }
  float AlphaAfterAFrame() {
    world.RunFrames(1);
    return caption->color.a;
  }

  testing_support::TestWorld world;
  engine::Entity* panel = nullptr;
  engine::CanvasGroup* group = nullptr;
  engine::Button* button = nullptr;
  engine::Text* caption = nullptr;
};

TEST_F(CaptionDimmerTest, TheCaptionFollowsItsButtonThroughEveryKindOfChange) {
  EXPECT_EQ(AlphaAfterAFrame(), 1.0f);
  button->interactable = false;
  EXPECT_EQ(AlphaAfterAFrame(), CaptionDimmer::disabledAlpha);
  button->interactable = true;
  EXPECT_EQ(AlphaAfterAFrame(), 1.0f);
  group->interactable = false;
  EXPECT_EQ(AlphaAfterAFrame(), CaptionDimmer::disabledAlpha);
  // The group still has interactable false here, so it is the disabled component alone that brings
  // the caption back to 1.
  group->SetEnabled(false);
  EXPECT_EQ(AlphaAfterAFrame(), 1.0f);
  group->SetEnabled(true);
  EXPECT_EQ(AlphaAfterAFrame(), CaptionDimmer::disabledAlpha);
  // The group is freed first, so that only the disabled button can account for the dimmed caption.
  group->interactable = true;
  button->SetEnabled(false);
  EXPECT_EQ(AlphaAfterAFrame(), CaptionDimmer::disabledAlpha);
}

TEST_F(CaptionDimmerTest, ACaptionRecolouredByOtherCodeIsDimmedAgainAtOnce) {
  button->interactable = false;
  EXPECT_EQ(AlphaAfterAFrame(), CaptionDimmer::disabledAlpha);
  // This colour brings alpha 1 while the button's state stays the same, so dimming only on a state
  // change would miss it.
  caption->color = {1.0f, 0.5f, 0.2f, 1.0f};  // as the settings panel colours its captions
  EXPECT_EQ(AlphaAfterAFrame(), CaptionDimmer::disabledAlpha);
  EXPECT_EQ(caption->color.g, 0.5f) << "only the alpha is the dimmer's";
}

}  // namespace
}  // namespace dropshaft::scenes
