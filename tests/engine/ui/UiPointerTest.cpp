#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiDrawList.h"
#include "UiFixture.h"

namespace {

using engine::Color;
using engine::RectF;
using engine::Vector2;
using ui_test::UiFixture;

class UiPointer : public UiFixture {
 protected:
  bool Consumed() { return E().Input().pointerConsumed; }
};

TEST_F(UiPointer, TopmostRaycastTargetTakesThePress) {
  int below = 0, above = 0, topCanvas = 0;
  MakeButton(Root(), "below", {100, 100, 200, 200}, &below);
  MakeButton(Root(), "above", {200, 200, 200, 200}, &above);  // a later sibling lies on top

  TapAt({250, 250});  // where they overlap
  EXPECT_EQ(below, 0);
  EXPECT_EQ(above, 1);
  TapAt({150, 150});  // only the lower one is there
  EXPECT_EQ(below, 1);
  EXPECT_EQ(above, 1);

  // A canvas of a higher sorting order lies over the first whatever the
  // order they were made in; one of a lower order lies beneath it.
  engine::Canvas& high = NewCanvas("high", 5);
  engine::Canvas& low = NewCanvas("low", -5);
  int lowClicks = 0;
  MakeButton(high.GetEntity().Id(), "overlay", {240, 240, 20, 20}, &topCanvas);
  MakeButton(low.GetEntity().Id(), "underlay", {0, 0, 540, 960}, &lowClicks);
  TapAt({250, 250});
  EXPECT_EQ(topCanvas, 1);
  EXPECT_EQ(above, 1);
  TapAt({260, 260});  // just outside the overlay button: the half-open rectangle ends at 260
  EXPECT_EQ(topCanvas, 1);
  EXPECT_EQ(above, 2);
  EXPECT_EQ(lowClicks, 0);
}

TEST_F(UiPointer, NonRaycastGraphicsLetThePressThroughAndRaycastOnesStopIt) {
  int clicks = 0;
  engine::Button& button = MakeButton(Root(), "button", {100, 100, 200, 100}, &clicks);
  // A caption on the button (text catches nothing by default) and a
  // decoration over it that is told not to catch the pointer.
  auto& label = engine::CreateUiElement(E(), button.GetEntity().Id(), "label");
  label.GetComponent<engine::RectTransform>()->Stretch();
  label.AddComponent<engine::Text>().text = "Play";
  Image(Root(), "sparkle", {100, 100, 200, 100}).raycastTarget = false;

  TapAt({200, 150});
  EXPECT_EQ(clicks, 1);

  // A plain panel over it that does catch the pointer takes the press
  // itself: the button hears nothing, and the world does not get the tap.
  engine::UiImage& panel = Image(Root(), "panel", {0, 0, 540, 480});
  world.Input().Tap(Pointer({200, 150}));
  world.RunFrames(1);
  EXPECT_TRUE(Consumed());
  world.RunFrames(1);
  EXPECT_TRUE(Consumed());
  EXPECT_EQ(clicks, 1);

  // A child of the button that catches the pointer hands it to the button.
  panel.raycastTarget = false;
  Filler(button.GetEntity().Id(), "icon").AddComponent<engine::UiImage>();
  TapAt({130, 120});
  EXPECT_EQ(clicks, 2);
}

TEST_F(UiPointer, PointerOutsideTheUiIsLeftToTheWorld) {
  MakeButton(Root(), "button", {100, 100, 100, 100});
  Image(Root(), "seeThrough", {300, 300, 100, 100}).raycastTarget = false;
  for (Vector2 p : {Vector2{50, 50}, Vector2{350, 350}}) {
    world.Input().Tap(Pointer(p));
    world.RunFrames(1);
    EXPECT_FALSE(Consumed()) << p.x;
    world.RunFrames(1);
    EXPECT_FALSE(Consumed()) << p.x;
  }
  // A press that began on the UI keeps the pointer to the end, even when
  // it is released over the world.
  PressAt({150, 150});
  EXPECT_TRUE(Consumed());
  world.Input().Touch(Pointer({50, 50}));
  world.RunFrames(1);
  EXPECT_TRUE(Consumed());
  Release();
  EXPECT_TRUE(Consumed());
}

TEST_F(UiPointer, AClickNeedsPressAndReleaseOnTheSameInteractableButton) {
  int a = 0, b = 0;
  engine::Button& buttonA = MakeButton(Root(), "a", {0, 0, 100, 100}, &a);
  MakeButton(Root(), "b", {200, 0, 100, 100}, &b);

  // Pressed on A, released on B: neither.
  PressAt({50, 50});
  world.Input().Touch(Pointer({250, 50}));
  world.RunFrames(1);
  Release();
  EXPECT_EQ(a + b, 0);

  // Pressed on nothing, released on A: no click.
  PressAt({150, 500});
  world.Input().Touch(Pointer({50, 50}));
  world.RunFrames(1);
  Release();
  EXPECT_EQ(a, 0);

  // Dragged off A and back again before the release: a click.
  PressAt({50, 50});
  world.Input().Touch(Pointer({150, 500}));
  world.RunFrames(1);
  world.Input().Touch(Pointer({60, 60}));
  world.RunFrames(1);
  EXPECT_EQ(a, 0) << "nothing before the release";
  Release();
  EXPECT_EQ(a, 1);

  // Made non-interactable while held: the release clicks nothing.
  PressAt({50, 50});
  buttonA.interactable = false;
  Release();
  EXPECT_EQ(a, 1);
}

TEST_F(UiPointer, DisabledButtonIgnoresClicksAndShowsItsDisabledColour) {
  int clicks = 0;
  const Color base{0.2f, 0.4f, 0.8f, 1.0f};
  engine::Button& button = MakeButton(Root(), "button", {100, 100, 200, 100}, &clicks, base);
  button.colors.disabledColor = {0.5f, 0.5f, 0.5f, 0.5f};
  button.colors.pressedColor = {0.25f, 0.25f, 0.25f, 1.0f};
  button.colors.highlightedColor = {1.0f, 1.0f, 1.0f, 1.0f};  // the pointer rests on it after each tap
  const Vector2 at{200, 150};

  EXPECT_EQ(ColorAt(at), base) << "normal tint is white";

  button.interactable = false;
  TapAt(at);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(ColorAt(at), (Color{0.1f, 0.2f, 0.4f, 0.5f})) << "the image colour times the disabled tint";

  // A disabled Button component is disabled the same way.
  button.interactable = true;
  button.SetEnabled(false);
  TapAt(at);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(ColorAt(at), (Color{0.1f, 0.2f, 0.4f, 0.5f}));

  button.SetEnabled(true);
  EXPECT_EQ(ColorAt(at), base) << "the look follows at the next draw";
  PressAt(at);
  EXPECT_EQ(ColorAt(at), (Color{0.05f, 0.1f, 0.2f, 1.0f})) << "pressed tint while held";
  Release();
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiPointer, CanvasGroupsApplyToEverythingBelowThem) {
  int outside = 0, inside = 0, deep = 0;
  MakeButton(Root(), "beneath", {0, 0, 540, 960}, &outside);
  engine::Entity& groupEntity = Filler(Root(), "group");
  auto& group = groupEntity.AddComponent<engine::CanvasGroup>();
  engine::Entity& nested = Filler(groupEntity.Id(), "nested");
  auto& inner = nested.AddComponent<engine::CanvasGroup>();
  engine::Button& b1 = MakeButton(groupEntity.Id(), "inside", {100, 100, 100, 100}, &inside, {1, 1, 1, 0.8f});
  MakeButton(nested.Id(), "deep", {300, 300, 100, 100}, &deep);
  b1.colors.disabledColor = {1, 1, 1, 1};  // so only the alphas change the colour

  // Alphas multiply down the tree, and with the image's own alpha.
  group.alpha = 0.5f;
  inner.alpha = 0.5f;
  EXPECT_FLOAT_EQ(ColorAt({150, 150}).a, 0.4f);
  EXPECT_FLOAT_EQ(ColorAt({350, 350}).a, 0.25f);
  EXPECT_FLOAT_EQ(ColorAt({500, 900}).a, 1.0f) << "the group's sibling is not affected";

  // Not interactable: the buttons below ignore clicks but still catch them,
  // so the button beneath them hears nothing either.
  group.interactable = false;
  TapAt({150, 150});
  TapAt({350, 350});
  EXPECT_EQ(inside + deep + outside, 0);
  EXPECT_FALSE(b1.IsInteractable());
  EXPECT_TRUE(E().Input().pointerConsumed);

  // One non-interactable group anywhere above is enough...
  group.interactable = true;
  inner.interactable = false;
  TapAt({150, 150});
  TapAt({350, 350});
  EXPECT_EQ(inside, 1);
  EXPECT_EQ(deep, 0);
  // ...and a disabled group has no effect.
  inner.SetEnabled(false);
  TapAt({350, 350});
  EXPECT_EQ(deep, 1);
  EXPECT_FLOAT_EQ(ColorAt({350, 350}).a, 0.5f);

  // Not blocking raycasts: the press goes to what lies beneath.
  group.blocksRaycasts = false;
  TapAt({150, 150});
  TapAt({350, 350});
  EXPECT_EQ(inside, 1);
  EXPECT_EQ(deep, 1);
  EXPECT_EQ(outside, 2);
}

TEST_F(UiPointer, InactiveEntitiesAreNeitherDrawnNorHit) {
  int beneath = 0, top = 0, child = 0;
  MakeButton(Root(), "beneath", {100, 100, 200, 200}, &beneath, {0, 1, 0, 1});
  engine::Button& topButton = MakeButton(Root(), "top", {100, 100, 200, 200}, &top, {1, 0, 0, 1});
  MakeButton(topButton.GetEntity().Id(), "child", {150, 150, 20, 20}, &child, {0, 0, 1, 1});

  topButton.GetEntity().SetActive(false);
  EXPECT_EQ(ColorAt({155, 155}), (Color{0, 1, 0, 1})) << "neither the entity nor its child is drawn";
  TapAt({155, 155});
  EXPECT_EQ(beneath, 1);
  EXPECT_EQ(top + child, 0);

  topButton.GetEntity().SetActive(true);
  EXPECT_EQ(ColorAt({155, 155}), (Color{0, 0, 1, 1}));
  TapAt({155, 155});
  TapAt({250, 250});
  EXPECT_EQ(child, 1);
  EXPECT_EQ(top, 1);

  // A whole inactive canvas draws and catches nothing.
  canvas->GetEntity().SetActive(false);
  Draw();
  EXPECT_TRUE(painter.calls.empty());
  TapAt({250, 250});
  EXPECT_FALSE(E().Input().pointerConsumed);
  EXPECT_EQ(beneath + top + child, 3);
}

TEST_F(UiPointer, AClickHandlerMayDestroyItsOwnWidget) {
  std::vector<std::string> heard;
  engine::Button& button = MakeButton(Root(), "self-destruct", {100, 100, 200, 100});
  const engine::EntityId id = button.GetEntity().Id();
  button.onClick.AddListener([&heard, id] {
    heard.push_back("destroy");
    engine::Destroy(id);
  });
  button.onClick.AddListener([&heard] { heard.push_back("second"); });
  int beneath = 0;
  // Made after, but on a lower canvas, so it lies beneath the button.
  engine::Canvas& low = NewCanvas("low", -1);
  MakeButton(low.GetEntity().Id(), "beneath", {0, 0, 540, 960}, &beneath);

  TapAt({200, 150});
  EXPECT_EQ(heard, (std::vector<std::string>{"destroy", "second"})) << "the other handlers still run";
  EXPECT_FALSE(E().IsAlive(id));
  Draw();
  EXPECT_EQ(painter.calls.size(), 1u) << "only the button beneath is drawn";
  TapAt({200, 150});
  EXPECT_EQ(heard.size(), 2u);
  EXPECT_EQ(beneath, 1);
}

TEST_F(UiPointer, AClickHandlerMayDestroyTheWholeCanvas) {
  int clicks = 0;
  engine::Button& button = MakeButton(Root(), "closer", {0, 0, 100, 100}, &clicks);
  button.onClick.AddListener([this] { engine::Destroy(canvas->GetEntity()); });
  TapAt({50, 50});
  EXPECT_EQ(clicks, 1);
  world.RunFrames(2);  // the UI system holds no dangling widget
  Draw();
  EXPECT_TRUE(painter.calls.empty());
}

TEST_F(UiPointer, AClickHandlerMayLoadAScene) {
  int menuClicks = 0, gameClicks = 0;
  E().RegisterScene(0, [&](engine::Engine& en) {
    engine::Canvas& c = engine::CreateCanvas(en, "menu");
    c.referenceResolution = {kScreenW, kScreenH};
    engine::Entity& e = engine::CreateUiElement(en, c.GetEntity().Id(), "play");
    e.GetComponent<engine::RectTransform>()->Stretch();
    e.AddComponent<engine::UiImage>();
    auto& play = e.AddComponent<engine::Button>();
    play.onClick.AddListener([&menuClicks, &en] {
      ++menuClicks;
      en.LoadScene(1);
    });
  });
  E().RegisterScene(1, [&](engine::Engine& en) {
    engine::Canvas& c = engine::CreateCanvas(en, "game");
    c.referenceResolution = {kScreenW, kScreenH};
    engine::Entity& e = engine::CreateUiElement(en, c.GetEntity().Id(), "restart");
    e.GetComponent<engine::RectTransform>()->Stretch();
    e.AddComponent<engine::UiImage>();
    e.AddComponent<engine::Button>().onClick.AddListener([&gameClicks] { ++gameClicks; });
  });
  engine::Destroy(canvas->GetEntity());
  world.RunFrames(1);
  E().BootScene(0);

  TapAt({270, 480});
  EXPECT_EQ(menuClicks, 1);
  EXPECT_EQ(E().ActiveSceneIndex(), 1);
  EXPECT_EQ(gameClicks, 0) << "the tap that loaded the scene does not also click the new one";
  TapAt({270, 480});
  EXPECT_EQ(gameClicks, 1);
  EXPECT_EQ(menuClicks, 1);
}

// A hook that runs before the UI system and takes every pointer event, as
// an overlay over the canvases does.
// A pointer that rests skips the hit test; whatever changed under it
// meanwhile must count the moment it presses, and show at the next draw.
TEST_F(UiPointer, APressAfterFramesOfAStillPointerLandsOnWhatIsThereNow) {
  const RectF away{0, 0, 100, 100};
  const RectF underThePointer{220, 430, 100, 100};
  const Vector2 spot{270, 480};
  auto moveTo = [](engine::Button* b, RectF r) {
    b->GetEntity().GetComponent<engine::RectTransform>()->anchoredPosition = {r.x, kScreenH - r.y - r.h};
  };
  struct Case {
    const char* change;
    std::function<engine::Button*(int* clicks)> before;  // the button before the pointer rests, if any
    std::function<engine::Button*(engine::Button*, int* clicks)> change_;  // the change while it rests
    bool buttonThere;
  };
  const Case cases[] = {
      {"a button appears", [](int*) { return nullptr; },
       [&](engine::Button*, int* clicks) { return &MakeButton(Root(), "button", underThePointer, clicks); }, true},
      {"a button moves in", [&](int* clicks) { return &MakeButton(Root(), "button", away, clicks); },
       [&](engine::Button* b, int*) {
         moveTo(b, underThePointer);
         return b;
       },
       true},
      {"a button is switched on",
       [&](int* clicks) {
         engine::Button* b = &MakeButton(Root(), "button", underThePointer, clicks);
         b->GetEntity().SetActive(false);
         return b;
       },
       [](engine::Button* b, int*) {
         b->GetEntity().SetActive(true);
         return b;
       },
       true},
      {"the button moves away", [&](int* clicks) { return &MakeButton(Root(), "button", underThePointer, clicks); },
       [&](engine::Button* b, int*) {
         moveTo(b, away);
         return b;
       },
       false},
      {"the button is switched off",
       [&](int* clicks) { return &MakeButton(Root(), "button", underThePointer, clicks); },
       [](engine::Button* b, int*) {
         b->GetEntity().SetActive(false);
         return b;
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    int clicks = 0;
    engine::Button* button = c.before(&clicks);
    world.Input().Touch(Pointer(spot));
    world.RunFrames(1);
    world.Input().Release();
    world.RunFrames(4);  // frames in which the pointer does nothing
    clicks = 0;          // the touch that brought it there may have clicked
    button = c.change_(button, &clicks);

    world.Input().Tap(Pointer(spot));
    world.RunFrames(1);
    EXPECT_EQ(Consumed(), c.buttonThere) << "the press frame itself sees the change";
    world.RunFrames(1);
    EXPECT_EQ(clicks, c.buttonThere ? 1 : 0);
    E().Destroy(button->GetEntity().Id());
    world.RunFrames(1);
  }
}

TEST_F(UiPointer, AWidgetMovingUnderAStillPointerLooksHoveredAtTheNextDraw) {
  const Color normal{1, 1, 1, 1};
  const Color hovered{0.5f, 0.5f, 0.5f, 1};
  engine::Button& button = MakeButton(Root(), "button", {0, 0, 100, 100});
  button.colors.normalColor = normal;
  button.colors.highlightedColor = hovered;
  world.Input().Touch(Pointer({270, 480}));
  world.RunFrames(1);
  world.Input().Release();
  world.RunFrames(3);
  EXPECT_EQ(ColorAt({50, 50}), normal);

  button.GetEntity().GetComponent<engine::RectTransform>()->anchoredPosition = {220, 960 - 530};
  world.RunFrames(2);
  EXPECT_EQ(ColorAt({270, 480}), hovered);
  button.GetEntity().GetComponent<engine::RectTransform>()->anchoredPosition = {0, 860};
  world.RunFrames(1);
  EXPECT_EQ(ColorAt({50, 50}), normal);
}

struct TakesThePointer : engine::FrameHook {
  bool active = true;
  void AfterInput(engine::Engine& e) override {
    if (active) e.Input().pointerConsumed = true;
  }
};

TEST(UiPointerOrder, APointerTakenByAnEarlierHookNeverReachesTheWidgets) {
  testing_support::TestWorld world;
  TakesThePointer taker;
  world.Engine().AddHook(&taker, engine::HookPlace::Overlay);
  engine::UiSystem ui(world.Engine());
  engine::Canvas& c = engine::CreateCanvas(world.Engine());
  c.referenceResolution = {540, 960};
  engine::Entity& e = engine::CreateUiElement(world.Engine(), c.GetEntity().Id(), "button");
  e.GetComponent<engine::RectTransform>()->Stretch();
  e.AddComponent<engine::UiImage>();
  int clicks = 0;
  e.AddComponent<engine::Button>().onClick.AddListener([&clicks] { ++clicks; });

  world.Input().Tap({270, 480});
  world.RunFrames(2);
  EXPECT_EQ(clicks, 0);

  // A press that began on the button, released after the hook took over
  // (an overlay opened meanwhile): no click.
  taker.active = false;
  world.Input().Touch({270, 480});
  world.RunFrames(1);
  taker.active = true;
  world.Input().Release();
  world.RunFrames(1);
  taker.active = false;
  EXPECT_EQ(clicks, 0);

  world.Input().Tap({270, 480});
  world.RunFrames(2);
  EXPECT_EQ(clicks, 1);
}

}  // namespace
