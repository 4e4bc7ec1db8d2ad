/*
 * Draws sprites, pictures, UI and text with SDL's software renderer and compares single pixels
 * with positions worked out by hand. In the scene tests, entities are created first, a frame of
 * the world then draws them onto the canvas, and At reads the result back. Two tests use a painter
 * directly on small canvases instead, to check how long textures live and how coloured text is
 * blended. The last one saves the canvas as a picture and loads it again.
 */
#include <SDL_image.h>

#include <cmath>
#include <memory>

#include "engine/base/Image.h"
#include "engine/sdl/Screenshot.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiSystem.h"
#include "support/RenderScene.h"
#include "support/TempFolder.h"

namespace render_test {
namespace {
using engine::Color;
using engine::SpriteRendererDef;
using engine::SpriteShape;

// Two pixels side by side: red on the left, green on the right.
std::shared_ptr<const engine::Image> RedGreen() {
  auto img = std::make_shared<engine::Image>();
  img->width = 2;
  img->height = 1;
  // Four bytes per pixel in the order red, green, blue, alpha, so the array must hold width *
  // height * 4 = 8 values.
  img->rgba = {255, 0, 0, 255, 0, 255, 0, 255};
  return img;
}

// The camera sits at (1, 1): world (x, y) lands on pixel
// (270 + (x - 1) * 96, 480 - (y - 1) * 96), y down.
class KnownScene : public RenderScene {
 protected:
  KnownScene() : RenderScene({1.0f, 1.0f, -10.0f}), ui(E()) {
    render.AddScreenLayer(&ui);
    engine::Canvas& c = engine::CreateCanvas(E(), "Canvas");
    // Equal to the output size, so one UI unit is one pixel and the rectangles in the tests can be
    // read as pixel coordinates.
    c.referenceResolution = {540.0f, 960.0f};
    canvasRoot = c.GetEntity().Id();
  }

  // Takes r in pixel terms, from the top left with y down, while the pinned position counts from
  // the bottom left. A rectangle at y 20 with height 40 therefore goes to 960 - 20 - 40 = 900.
  engine::Entity& UiElement(const std::string& name, engine::RectF r) {
    engine::Entity& e = engine::CreateUiElement(E(), canvasRoot, name);
    e.GetComponent<engine::RectTransform>()->Pin({0.0f, 0.0f}, {r.w, r.h}, {r.x, 960.0f - r.y - r.h});
    return e;
  }

  engine::UiSystem ui;
  engine::EntityId canvasRoot;
};

TEST_F(KnownScene, ShapesLandWhereTheCameraPutsThem) {
  Sprite("Square", {1, 1, 0}, {.color = kRed});  // pixels x 222..318, y 432..528
  Sprite("Rounded", {2.5f, 3, 0},
         {.shape = SpriteShape::RoundedRectangle, .color = kGreen, .size = {2, 1}, .cornerRadius = 0.25f});
  // (414, 288), 192 x 96 pixels, corners of 24 pixels
  Sprite("Ball", {-0.5f, -1, 0}, {.shape = SpriteShape::Circle, .color = kBlue});  // centre (126, 672), radius 48
  Sprite("Stretched", {1, -3, 0}, {.color = kYellow}).GetTransform().SetLocalScale({2.0f, 0.5f, 1.0f});
  // (270, 864), 192 x 48 pixels
  UiElement("Badge", {20, 20, 60, 40}).AddComponent<engine::UiImage>().color = kMagenta;
  world.RunFrames(1);

  struct Probe {
    int x, y;
    Color expected;
    const char* what;
  };
  // Edges are half-open: the square covers columns 222 to 317, so 318 is already background. The
  // cut-off corner probe lies 22 pixels both ways from the corner's centre at (342, 264), about 31
  // away and beyond the radius of 24. The probe at 40 pixels both ways from the ball's centre is
  // about 57 away, outside the radius of 48 but inside its box.
  for (const Probe p : {
           Probe{270, 480, kRed, "square centre"},
           Probe{224, 434, kRed, "square, inside its top-left corner"},
           Probe{222, 480, kRed, "square's first column"},
           Probe{221, 480, kBackground, "left of the square"},
           Probe{317, 527, kRed, "square's last pixel"},
           Probe{318, 480, kBackground, "right of the square: 96 pixels across"},
           Probe{270, 531, kBackground, "below the square"},
           Probe{414, 288, kGreen, "rounded rectangle centre"},
           Probe{414, 242, kGreen, "rounded rectangle, middle of its top edge"},
           Probe{320, 288, kGreen, "rounded rectangle, middle of its left edge"},
           Probe{320, 242, kBackground, "rounded rectangle, cut-off corner"},
           Probe{126, 672, kBlue, "circle centre"},
           Probe{78, 672, kBlue, "circle's leftmost pixel"},
           Probe{77, 672, kBackground, "left of the circle"},
           Probe{173, 672, kBlue, "circle's rightmost pixel"},
           Probe{174, 672, kBackground, "right of the circle"},
           Probe{126, 672 - 45, kBlue, "circle, near its top"},
           Probe{126 + 40, 672 + 40, kBackground, "outside the circle, inside its box"},
           Probe{180, 864, kYellow, "scaled square, stretched wide"},
           Probe{270, 844, kYellow, "scaled square, inside its squashed top"},
           Probe{270, 836, kBackground, "above the squashed square"},
           Probe{50, 40, kMagenta, "UI image"},
           Probe{85, 40, kBackground, "right of the UI image"},
       })
    EXPECT_TRUE(SameColor(p.expected, At(p.x, p.y))) << p.what << " at (" << p.x << ", " << p.y << ")";
}

TEST_F(KnownScene, ImageSpritesShowTheirPartOfThePicture) {
  const auto img = RedGreen();
  // The sprite's rectangle is in picture pixels, the size in world units. Two units make 192
  // pixels, columns 174 to 365, so red meets green at x = 270 and the probes at 230 and 310 lie
  // well to either side.
  Sprite("Whole", {1, 1, 0}, {.shape = SpriteShape::Image, .size = {2, 1}, .sprite = {img, {0, 0, 2, 1}, {}}});
  Sprite("RightHalf", {1, -2, 0}, {.shape = SpriteShape::Image, .sprite = {img, {1, 0, 1, 1}, {}}});
  // Shows the red pixel only, with the tint changed after creation. 255 * 0.5 rounds to 128 in
  // red; green and blue are 0 in the picture, so their tint cannot show.
  Sprite("Tinted", {-0.5f, 1, 0},
         {.shape = SpriteShape::Image, .color = {1, 1, 1, 1}, .sprite = {img, {0, 0, 1, 1}, {}}})
      .GetComponent<engine::SpriteRenderer>()
      ->SetColor({0.5f, 1, 1, 1});
  world.RunFrames(1);

  EXPECT_TRUE(SameColor(kRed, At(230, 480))) << "left half of the whole picture";
  EXPECT_TRUE(SameColor(kGreen, At(310, 480))) << "right half of the whole picture";
  EXPECT_TRUE(SameColor(kGreen, At(270, 768))) << "a sprite of the right pixel only";
  EXPECT_TRUE(SameColor({128.0f / 255.0f, 0, 0, 1}, At(126, 480))) << "tint multiplies the picture";
  EXPECT_EQ(painter.CachedImages(), 1u) << "one texture for one picture, however many sprites show it";
}

TEST(SdlPainterImages, ATextureLivesAsLongAsItsImage) {
  auto canvas = engine::SoftwareCanvas::Create(16, 16);
  engine::SdlPainter painter(canvas->Renderer(), nullptr);
  auto img = RedGreen();
  painter.Clear(kBackground);
  painter.DrawImage(img, {0, 0, 16, 16}, {1, 1, 1, 1});
  // The second draw must reuse the first one's texture. It covers only the top-left 8 x 8 pixels,
  // so (12, 12) still shows the right, green half of the first draw.
  painter.DrawImage(img, {0, 0, 8, 8}, {1, 1, 1, 1});
  EXPECT_EQ(painter.CachedImages(), 1u);
  EXPECT_TRUE(SameColor(kGreen, canvas->PixelAt(12, 12)));

  // This frees the image only if the painter keeps no owning reference to it. The count is read
  // after the next Clear, the start of a new frame for the painter.
  img.reset();
  painter.Clear(kBackground);
  EXPECT_EQ(painter.CachedImages(), 0u) << "the picture is gone, so is its texture";

  // A new picture, possibly at the old one's address, gets its own texture.
  auto blue = std::make_shared<engine::Image>(engine::Image{1, 1, {0, 0, 255, 255}});
  painter.DrawImage(blue, {0, 0, 16, 16}, {1, 1, 1, 1});
  EXPECT_TRUE(SameColor(kBlue, canvas->PixelAt(12, 12)));
}

TEST_F(KnownScene, TextIsDrawnInItsColourInsideItsBox) {
  auto font = engine::FontCache::Open();
  if (!font) GTEST_SKIP() << "no DejaVu font on this machine";
  // Shares the fixture's canvas but draws with this font. The font is declared earlier so that it
  // outlives the painter, which is given a plain pointer to it.
  engine::SdlPainter textPainter(canvas->Renderer(), font.get());
  engine::RenderSystem textRender(E(), textPainter);
  // The UI layer moves from one render system to the other, so that the label is drawn only by the
  // painter holding this font.
  render.RemoveScreenLayer(&ui);
  textRender.AddScreenLayer(&ui);
  textRender.SetBackground(kBackground);
  auto& label = UiElement("Label", {100, 100, 340, 120}).AddComponent<engine::Text>();
  label.text = "HELLO";
  label.fontSize = 80.0f;
  label.color = kYellow;
  world.RunFrames(1);  // both systems draw; the text system draws last

  // Every second pixel of the top 400 rows is sampled. Only solid text colour counts, so the
  // blended edges of the letters add to neither total.
  int inside = 0, outside = 0;
  for (int y = 0; y < 400; y += 2)
    for (int x = 0; x < 540; x += 2) {
      const bool yellow = SameColor(kYellow, At(x, y));
      const bool inBox = x >= 100 && x < 440 && y >= 100 && y < 220;
      (inBox ? inside : outside) += yellow ? 1 : 0;
    }
  EXPECT_GT(inside, 100) << "the letters' strokes are solid text colour";
  EXPECT_EQ(outside, 0);
  EXPECT_GE(font->CachedTextures(), 1u);
  const std::size_t cached = font->CachedTextures();
  world.RunFrames(3);
  EXPECT_EQ(font->CachedTextures(), cached) << "a caption that does not change is rendered once";
}

TEST(SdlPainterText, ColouredTextLooksAsAWhiteTextureTintedByColourMods) {
  // The painter bakes a caption's colour into its texture; SDL's own colour
  // and alpha mods on a white texture are the reference it must match.
  auto font = engine::FontCache::Open();
  if (!font) GTEST_SKIP() << "no DejaVu font on this machine";
  const engine::Color background{0.1f, 0.2f, 0.3f, 1.0f};
  // One opaque and one half-transparent colour, so that the alpha path is compared too.
  for (const engine::Color colour : {engine::Color{0.9f, 0.3f, 0.1f, 1.0f}, engine::Color{0.2f, 0.8f, 0.6f, 0.5f}}) {
    auto ours = engine::SoftwareCanvas::Create(200, 60);
    engine::SdlPainter painter(ours->Renderer(), font.get());
    painter.Clear(background);
    painter.DrawText("Best 42", {10, 5}, 40.0f, colour, engine::TextAlign::Left);

    // A canvas of its own, because SDL textures belong to the renderer that made them; the white
    // text is therefore requested for this renderer. Text, size and position repeat the DrawText
    // call above.
    auto reference = engine::SoftwareCanvas::Create(200, 60);
    engine::SdlPainter clearer(reference->Renderer(), nullptr);
    clearer.Clear(background);
    const auto white = font->Get(reference->Renderer(), "Best 42", 40);
    ASSERT_NE(white.texture, nullptr);
    // Turns 0..1 into SDL's 0..255, rounding instead of cutting off: 0.2 becomes 51.
    auto channel = [](float v) { return static_cast<Uint8>(std::lround(v * 255.0f)); };
    SDL_SetTextureColorMod(white.texture, channel(colour.r), channel(colour.g), channel(colour.b));
    SDL_SetTextureAlphaMod(white.texture, channel(colour.a));
    const SDL_Rect at{10, 5, white.width, white.height};
    SDL_RenderCopy(reference->Renderer(), white.texture, nullptr, &at);

    int inked = 0;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 200; ++x) {
        const engine::Color a = ours->PixelAt(x, y);
        const engine::Color b = reference->PixelAt(x, y);
        // The two blend paths may round a channel differently by a step or two.
        ASSERT_NEAR(a.r, b.r, 2.5f / 255) << x << "," << y;
        ASSERT_NEAR(a.g, b.g, 2.5f / 255) << x << "," << y;
        ASSERT_NEAR(a.b, b.b, 2.5f / 255) << x << "," << y;
        // Two empty canvases would match perfectly, so pixels that clearly left the background are
        // counted. Fully covered by the half-transparent colour, green changes by 0.3 and red by
        // 0.05, which together pass 0.2.
        inked += std::abs(a.g - background.g) + std::abs(a.r - background.r) > 0.2f ? 1 : 0;
      }
    EXPECT_GT(inked, 100) << "the text was drawn";
  }
}

TEST_F(KnownScene, ScreenshotSavesTheOutputPixels) {
  Sprite("Square", {1, 1, 0}, {.color = kRed});
  world.RunFrames(1);
  dropshaft::test::TempFolder folder;
  const std::string path = (folder / "shot.png").string();
  // An empty optional means success; otherwise it holds the reason as text. The frame has to run
  // first, since the screenshot reads what the renderer has drawn.
  ASSERT_EQ(engine::SaveScreenshot(canvas->Renderer(), path), std::nullopt);

  SDL_Surface* loaded = IMG_Load(path.c_str());
  ASSERT_NE(loaded, nullptr) << IMG_GetError();
  // RGBA32 stands for the byte order red, green, blue, alpha on any machine, which the pixel
  // lookup below relies on whatever format the loader chose. The conversion makes a new surface,
  // so the loaded one can be freed at once.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  ASSERT_NE(rgba, nullptr);
  EXPECT_EQ(rgba->w, 540);
  EXPECT_EQ(rgba->h, 960);
  auto pixel = [&](int x, int y) {
    // Rows are stepped by pitch, in bytes, because a surface may pad them beyond width * 4.
    const auto* p = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch + x * 4;
    return Color{p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
  };
  EXPECT_TRUE(SameColor(kRed, pixel(270, 480)));
  EXPECT_TRUE(SameColor(kBackground, pixel(10, 10)));
  SDL_FreeSurface(rgba);

  const auto error = engine::SaveScreenshot(canvas->Renderer(), (folder / "missing" / "shot.png").string());
  ASSERT_TRUE(error.has_value()) << "a folder that does not exist is an error, not a silent success";
  // The reason alone: the caller's line names the path.
  EXPECT_NE(error->find("No such file"), std::string::npos) << *error;
  // A failed save must not create the folder on the way.
  EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
}

}  // namespace
}  // namespace render_test
