/*
 * Checks what ends up on top by drawing overlapping, differently coloured things and reading
 * single pixels of the result. Sprites and particles share one sorting order, with ties going to
 * the later one, and screen layers are painted over the world in an order of their own. The scenes
 * come from the RenderScene fixture, where the world origin lands on pixel (270, 480). The last
 * test needs no pixels: it counts clears to see whether a destroyed RenderSystem still takes part
 * in the engine's frames.
 */
#include <vector>

#include "support/RenderScene.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ScreenLayer.h"

namespace render_test {
namespace {
using engine::Color;

// Fills the whole screen with one colour.
class FillLayer final : public engine::ScreenLayer {
 public:
  FillLayer(int order, Color color) : order_(order), color_(color) {}
  int Order() const override { return order_; }
  void DrawScreen(engine::Engine&, engine::Painter& painter) override {
    painter.FillRect({0, 0, static_cast<float>(painter.Width()), static_cast<float>(painter.Height())}, color_);
  }

 private:
  int order_;
  Color color_;
};

class DrawOrder : public RenderScene {};

TEST_F(DrawOrder, HigherSortingOrderIsOnTopAndTiesGoToTheLaterOne) {
  struct Case {
    int firstOrder, secondOrder;
    Color expected;  // the first is red, the second blue
  };
  // The two equal pairs, 0 and 3, both expect blue, so a tie is settled by which sprite came later
  // and not by the value of the order.
  for (const Case c : {Case{5, -1, kRed}, Case{-1, 5, kBlue}, Case{0, 0, kBlue}, Case{3, 3, kBlue}}) {
    engine::Entity& a = Sprite("First", {}, {.color = kRed, .sortingOrder = c.firstOrder});
    engine::Entity& b = Sprite("Second", {}, {.color = kBlue, .sortingOrder = c.secondOrder});
    EXPECT_TRUE(SameColor(c.expected, Frame(270, 480))) << "orders " << c.firstOrder << " and " << c.secondOrder;
    E().Destroy(a.Id());
    E().Destroy(b.Id());
    // All cases draw at the same spot, so the destroyed pair is given a frame to go before the
    // next pair is made.
    world.RunFrames(1);
  }
}

TEST_F(DrawOrder, ChangingTheSortingOrderReordersAtOnce) {
  engine::Entity& a = Sprite("First", {}, {.color = kRed, .sortingOrder = 2});
  Sprite("Second", {}, {.color = kBlue, .sortingOrder = 1});
  EXPECT_TRUE(SameColor(kRed, Frame(270, 480)));
  // The new order, 0, is below the blue sprite's 1. The very next frame must show it, so an order
  // sorted earlier may not be reused.
  a.GetComponent<engine::SpriteRenderer>()->SetSortingOrder(0);
  EXPECT_TRUE(SameColor(kBlue, Frame(270, 480)));
}

TEST_F(DrawOrder, ParticlesSortWithSprites) {
  Sprite("Under", {}, {.color = kRed, .sortingOrder = 0});
  engine::Entity& fx = E().CreateEntity("Sparks");
  auto& ps = fx.AddComponent<engine::ParticleSystem>(engine::ParticleSystemDef{
      .startSpeed = 0.0f, .startSize = 0.5f, .startColor = kGreen, .bursts = {{0.0f, 1}}, .sortingOrder = 1});
  Sprite("Over", {2, 0, 0}, {.color = kBlue, .sortingOrder = 2});
  world.RunFrames(1);
  ASSERT_EQ(ps.ParticleCount(), 1);
  EXPECT_TRUE(SameColor(kGreen, At(270, 480))) << "a particle of order 1 over a sprite of order 0";
  // One unit is 96 pixels, so the particle reaches 24 pixels from its centre. The probe at 40
  // pixels misses it but still hits the red sprite; it would turn green if the particle were drawn
  // too large.
  EXPECT_TRUE(SameColor(kRed, At(270 + 40, 480))) << "a particle of 0.5 units is 48 pixels across";

  ps.GetEntity().GetTransform().SetPosition({2, 0, 0});  // new particles only; the old one stays where it is
  ps.Play();
  world.RunFrames(1);
  // Two units at 96 pixels each put the sprite's centre 192 pixels to the right, where the new
  // burst also starts.
  EXPECT_TRUE(SameColor(kBlue, At(270 + 192, 480))) << "a sprite of order 2 over a particle of order 1";
}

TEST_F(DrawOrder, InactiveEntitiesAndDisabledRenderersAreNotDrawn) {
  Sprite("Under", {}, {.color = kRed, .sortingOrder = 0});
  engine::Entity& self = Sprite("Inactive", {}, {.color = kBlue, .sortingOrder = 1});
  engine::Entity& parent = E().CreateEntity("Parent");
  engine::Entity& child = Sprite("Child", {}, {.color = kGreen, .sortingOrder = 2});
  // The child stays active itself. It is hidden further down through its parent alone.
  child.GetTransform().SetParent(parent.Id());
  engine::Entity& disabled = Sprite("Disabled", {}, {.color = kYellow, .sortingOrder = 3});

  // Each of the three sprites above the red one is hidden in a different way. If any of these ways
  // failed, its own colour would cover the red and name the culprit.
  self.SetActive(false);
  parent.SetActive(false);
  disabled.GetComponent<engine::SpriteRenderer>()->SetEnabled(false);
  EXPECT_TRUE(SameColor(kRed, Frame(270, 480))) << "only the active, enabled sprite shows";

  parent.SetActive(true);
  EXPECT_TRUE(SameColor(kGreen, Frame(270, 480))) << "the child shows again with its parent";
  disabled.GetComponent<engine::SpriteRenderer>()->SetEnabled(true);
  EXPECT_TRUE(SameColor(kYellow, Frame(270, 480)));
}

TEST_F(DrawOrder, ScreenLayersGoOverTheWorldInTheirOrder) {
  Sprite("World", {}, {.color = kRed, .sortingOrder = 1000});
  FillLayer high(2, kGreen), low(1, kBlue);
  render.AddScreenLayer(&high);  // added first, drawn last
  render.AddScreenLayer(&low);
  render.AddScreenLayer(&low);   // adding twice draws it once
  EXPECT_TRUE(SameColor(kGreen, Frame(270, 480)));
  render.RemoveScreenLayer(&high);
  EXPECT_TRUE(SameColor(kBlue, Frame(270, 480)));
  // One removal is enough although the layer was added twice: if the second add had been kept,
  // blue would still cover the sprite.
  render.RemoveScreenLayer(&low);
  EXPECT_TRUE(SameColor(kRed, Frame(270, 480)));
}

TEST_F(DrawOrder, WithoutACameraOnlyTheBackgroundAndScreenLayersAreDrawn) {
  Sprite("World", {}, {.color = kRed});
  FillLayer strip(0, kBlue);
  // The red sprite stays in the scene, so seeing the yellow background proves that the world is
  // skipped without a camera.
  E().Find(camera)->SetActive(false);
  render.SetBackground(kYellow);
  EXPECT_TRUE(SameColor(kYellow, Frame(270, 480)));
  render.AddScreenLayer(&strip);
  EXPECT_TRUE(SameColor(kBlue, Frame(270, 480)));
}

TEST(RenderSystemHooks, LeavesTheEngineWhenDestroyed) {
  // A painter that counts clears tells whether the system still renders.
  struct CountingPainter final : engine::Painter {
    // Rendering a frame clears the painter once, so this equals the number of frames drawn.
    int clears = 0;
    int Width() const override { return 540; }
    int Height() const override { return 960; }
    void Clear(Color) override { ++clears; }
    void FillRect(const engine::RectF&, Color) override {}
    void FillRoundedRect(const engine::RectF&, float, Color) override {}
    void FillCircle(engine::Vector2, float, Color) override {}
    void DrawImage(const std::shared_ptr<const engine::Image>&, const engine::RectF&, Color) override {}
    void DrawText(std::string_view, engine::Vector2, float, Color, engine::TextAlign,
                  engine::FontFace = engine::FontFace::Text) override {}
    engine::Vector2 MeasureText(std::string_view, float, engine::FontFace = engine::FontFace::Text) override { return {}; }
  };
  testing_support::TestWorld world;
  // Declared outside the block so that it outlives the render system and its count can still be
  // read afterwards.
  CountingPainter painter;
  {
    engine::RenderSystem render(world.Engine(), painter);
    world.RunFrames(2);
  }
  world.RunFrames(2);
  // Four frames ran, but the render system existed for only the first two. A hook left in the
  // engine would raise the count, or call into a destroyed object.
  EXPECT_EQ(painter.clears, 2);
}

}  // namespace
}  // namespace render_test
