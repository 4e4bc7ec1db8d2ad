#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/input/InputState.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiSystem.h"
#include "support/RecordingPainter.h"
#include "support/TestWorld.h"

namespace ui_test {

// A headless world with a UI system and one canvas whose reference pixels
// are the screen's pixels (540 x 960), so a rectangle given in screen pixels
// (y down) is where the widget is drawn and hit.
class UiFixture : public ::testing::Test {
 protected:
  static constexpr float kScreenW = 540.0f;
  static constexpr float kScreenH = 960.0f;

  UiFixture() : UiFixture(testing_support::TestWorld::Options{}) {}
  explicit UiFixture(testing_support::TestWorld::Options options) : world(options), ui(world.Engine()) {
    canvas = &NewCanvas("Canvas");
  }

  engine::Engine& E() { return world.Engine(); }

  engine::Canvas& NewCanvas(const std::string& name, int sortingOrder = 0) {
    engine::Canvas& c = engine::CreateCanvas(E(), name);
    c.referenceResolution = {kScreenW, kScreenH};
    c.sortingOrder = sortingOrder;
    return c;
  }

  engine::EntityId Root() const { return canvas->GetEntity().Id(); }

  // An element placed at a screen rectangle (x, y of the top-left, y down),
  // pinned to its parent's bottom-left corner where the parent is now.
  engine::Entity& Element(engine::EntityId parent, const std::string& name, engine::RectF r) {
    const engine::RectF p = engine::LayoutOf(*E().Find(parent)).rect;
    engine::Entity& e = engine::CreateUiElement(E(), parent, name);
    e.GetComponent<engine::RectTransform>()->Pin({0.0f, 0.0f}, {r.w, r.h}, {r.x - p.x, (p.y + p.h) - (r.y + r.h)});
    return e;
  }
  // An element that fills its parent (a panel, a group).
  engine::Entity& Filler(engine::EntityId parent, const std::string& name) {
    engine::Entity& e = engine::CreateUiElement(E(), parent, name);
    e.GetComponent<engine::RectTransform>()->Stretch();
    return e;
  }
  engine::UiImage& Image(engine::EntityId parent, const std::string& name, engine::RectF r,
                         engine::Color color = {1, 1, 1, 1}) {
    auto& img = Element(parent, name, r).AddComponent<engine::UiImage>();
    img.color = color;
    return img;
  }
  // A button with an image; its clicks are counted in `clicks`.
  engine::Button& MakeButton(engine::EntityId parent, const std::string& name, engine::RectF r, int* clicks = nullptr,
                             engine::Color color = {1, 1, 1, 1}) {
    engine::Entity& e = Element(parent, name, r);
    e.AddComponent<engine::UiImage>().color = color;
    auto& b = e.AddComponent<engine::Button>();
    if (clicks != nullptr) b.onClick.AddListener([clicks] { ++*clicks; });
    return b;
  }

  // The pointer position (y up) of a screen point (y down).
  static engine::Vector2 Pointer(engine::Vector2 screen) { return {screen.x, kScreenH - screen.y}; }

  // A tap: the press frame and the release frame.
  void TapAt(engine::Vector2 screen) {
    world.Input().Tap(Pointer(screen));
    world.RunFrames(2);
  }
  void PressAt(engine::Vector2 screen) {
    world.Input().Touch(Pointer(screen));
    world.RunFrames(1);
  }
  void Release() {
    world.Input().Release();
    world.RunFrames(1);
  }

  void Draw() {
    painter.Reset();
    ui.DrawScreen(E(), painter);
  }
  // The colour of the topmost shape drawn over a screen point, after a draw.
  engine::Color ColorAt(engine::Vector2 screen) {
    Draw();
    auto call = painter.TopShapeAt(screen);
    EXPECT_TRUE(call.has_value()) << "nothing drawn at " << screen.x << "," << screen.y;
    return call ? call->color : engine::Color{};
  }

  testing_support::TestWorld world;
  engine::UiSystem ui;
  engine::Canvas* canvas = nullptr;
  testing_support::RecordingPainter painter;
};

}  // namespace ui_test
