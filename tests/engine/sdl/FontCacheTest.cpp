/*
 * These tests pin down which font file the engine's font cache draws from, what it logs when files
 * are missing or unreadable, and how it stores drawn strings. A typical test sets the environment
 * variable or builds a font set, starts a log capture, opens a cache and then checks paths, sizes
 * and log lines. The capture starts before the open because the number of lines logged is part of
 * what is checked. Where drawing matters, a small software canvas supplies the renderer. Tests
 * that depend on installed fonts skip when those are absent.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "support/RenderScene.h"
#include "engine/base/Log.h"
#include "engine/sdl/FontCache.h"
#include "engine/sdl/SdlPainter.h"
#include "engine/sdl/SoftwareCanvas.h"
#include "support/TempFolder.h"

namespace render_test {
namespace {
using engine::FontCache;
using engine::LogLevel;

// Sets DROPSHAFT_FONT for one test and puts the old value back.
class FontVariable {
 public:
  // The old value is copied into a string before setenv runs, because the pointer from getenv may
  // no longer be valid once the environment changes.
  explicit FontVariable(const std::string& value) {
    if (const char* old = std::getenv("DROPSHAFT_FONT")) old_ = old;
    setenv("DROPSHAFT_FONT", value.c_str(), 1);
  }
  ~FontVariable() {
    // An unset variable and one set to an empty string are different states: the first is restored
    // by unsetting, the second by setting it again. The optional keeps them apart.
    if (old_) {
      setenv("DROPSHAFT_FONT", old_->c_str(), 1);
    } else {
      unsetenv("DROPSHAFT_FONT");
    }
  }

 private:
  std::optional<std::string> old_;
};

// The game's three files, where Debian puts them; the tests below that need
// them skip on a machine without them.
const engine::FontSet kGame = engine::FontSet::Game();
// Looks only at the first path of each face, since that is the one the tests compare against. A
// font installed only at a later path counts as missing here.
bool HaveGameFonts() {
  for (const auto* s : {&kGame.text, &kGame.display, &kGame.fallback})
    if (!std::filesystem::exists(s->paths.front())) return false;
  return true;
}
// The name goes into the path too, so "Text Face" gives "/nowhere/Text Face.otf" and a test can
// look for both in a log line.
engine::FontSearch Nowhere(const std::string& name) { return {.name = name, .variable = {}, .paths = {"/nowhere/" + name + ".otf"}}; }

TEST(FontCache, MissingFontIsOneErrorLineAndTextIsSkipped) {
  // Has to be set before the candidates are gathered below, as it is expected to come first among
  // them.
  FontVariable font("/nowhere/at/all/DejaVuSans.ttf");
  const auto paths = engine::FontSet::Game().text.Candidates();
  ASSERT_FALSE(paths.empty());
  EXPECT_EQ(paths.front(), "/nowhere/at/all/DejaVuSans.ttf") << "the variable is looked at first";

  engine::LogCapture log;
  // Passing the first candidate alone keeps an installed font from being opened instead, so the
  // open must fail on any machine.
  const auto cache = FontCache::OpenFirst({paths.front()});  // no fallback
  EXPECT_EQ(cache, nullptr);
  const auto errors = log.Texts(LogLevel::Error);
  // One line in total and one error together mean that nothing was logged at any other level.
  ASSERT_EQ(log.Lines().size(), 1u);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("/nowhere/at/all/DejaVuSans.ttf"), std::string::npos) << errors[0];

  // Without a font the painter draws every shape and no text, and says nothing more.
  auto canvas = engine::SoftwareCanvas::Create(64, 32);
  // The cache is null here, so the painter is built without a font.
  engine::SdlPainter painter(canvas->Renderer(), cache.get());
  painter.Clear(kBackground);
  painter.DrawText("Score 12", {0, 0}, 24.0f, kRed, engine::TextAlign::Left);
  EXPECT_EQ(painter.MeasureText("Score 12", 24.0f).x, 0.0f);
  // Compares all 64 x 32 pixels with the cleared background. ASSERT leaves the test at the first
  // difference, so a stray string does not print up to 2048 failures.
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x) ASSERT_TRUE(SameColor(kBackground, canvas->PixelAt(x, y))) << x << ", " << y;
  EXPECT_EQ(log.Lines().size(), 1u);
}

TEST(FontCache, TheVariableWinsOverTheUsualPlaces) {
  const std::string mono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
  if (!std::filesystem::exists(mono)) GTEST_SKIP() << "no " << mono;
  FontVariable font(mono);
  engine::LogCapture log;
  const auto cache = FontCache::Open();
  ASSERT_NE(cache, nullptr);
  EXPECT_EQ(cache->Path(), mono);
  EXPECT_EQ(log.Texts(LogLevel::Warning).size(), HaveGameFonts() ? 0u : 1u) << "only a missing face is a line";
}

TEST(FontCache, AnUnreadableVariableFallsBackWithAWarning) {
  dropshaft::test::TempFolder folder;
  // The file exists but holds plain text, so checking for existence would not reject it; the font
  // has to fail to load.
  const auto notAFont = folder / "font.ttf";
  dropshaft::test::TempFolder::WriteText(notAFont, "not a font");
  FontVariable font(notAFont.string());
  engine::LogCapture log;
  const auto cache = FontCache::Open();
  if (!cache) GTEST_SKIP() << "no DejaVu font on this machine";
  EXPECT_NE(cache->Path(), notAFont.string());
  EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
  ASSERT_EQ(log.Texts(LogLevel::Warning).size(), 1u);
  EXPECT_NE(log.Texts(LogLevel::Warning)[0].find(notAFont.string()), std::string::npos);
}

TEST(FontCache, TheGameHasATextFaceADisplayFaceAndDejaVuForWhatTheyLack) {
  if (!HaveGameFonts()) GTEST_SKIP() << "the game's fonts are not installed";
  engine::LogCapture log;
  const auto cache = FontCache::Open(kGame);
  ASSERT_NE(cache, nullptr);
  EXPECT_TRUE(log.Lines().empty());
  using engine::FontFace;
  EXPECT_EQ(cache->Path(FontFace::Text), kGame.text.paths.front());
  EXPECT_EQ(cache->Path(FontFace::Display), kGame.display.paths.front());
  // Which file a string is drawn from: its face's, while the face has every
  // character of it; else the text face's; else DejaVu's.
  struct Case {
    const char* text;
    FontFace face;
    // A reference is enough because the paths belong to kGame, which outlives the table.
    const std::string& file;
  };
  const Case cases[] = {
      {"BEST 1,204", FontFace::Display, kGame.display.paths.front()},
      {"\u25B6 Ada", FontFace::Display, kGame.text.paths.front()},  // the display face has no arrows
      {"TODAY'S SHAFT \u00B7 \u2605", FontFace::Text, kGame.text.paths.front()},
      {"\u0416\u0443\u043A", FontFace::Text, kGame.text.paths.front()},  // Cyrillic: in the text face
      {"\u05D0\u05D1", FontFace::Text, kGame.fallback.paths.front()},  // Hebrew: only DejaVu has it
      {"\u05D0", FontFace::Display, kGame.fallback.paths.front()},
  };
  for (const Case& c : cases) EXPECT_EQ(cache->PathFor(c.text, c.face), c.file) << c.text;

  // The two faces are different letters: the same word measures apart.
  EXPECT_NE(cache->Measure("DROPSHAFT", 40, FontFace::Display), cache->Measure("DROPSHAFT", 40, FontFace::Text));
}

// A face that is not there is drawn in DejaVu, said in one line naming the
// face and where it was looked for; one line for both, never more.
TEST(FontCache, AMissingFaceFallsBackToDejaVuWithOneLine) {
  if (!HaveGameFonts()) GTEST_SKIP() << "the game's fonts are not installed";
  using engine::FontFace;
  struct Case {
    const char* name;
    bool text, display;
  };
  for (const Case c : {Case{"no display face", true, false}, Case{"no text face", false, true},
                       Case{"neither", false, false}}) {
    SCOPED_TRACE(c.name);
    // Each round starts from a fresh copy, so a face removed in one case is back in the next.
    engine::FontSet set = kGame;
    if (!c.text) set.text = Nowhere("Text Face");
    if (!c.display) set.display = Nowhere("Display Face");
    engine::LogCapture log;
    const auto cache = FontCache::Open(set);
    ASSERT_NE(cache, nullptr);
    ASSERT_EQ(log.Lines().size(), 1u);
    const auto warnings = log.Texts(engine::LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    // Checked both ways: a missing face must be named in the line and a present one must not. With
    // only the display face gone, "Text Face" must not appear.
    for (const auto& [missing, name] : {std::pair{!c.text, "Text Face"}, std::pair{!c.display, "Display Face"}}) {
      EXPECT_EQ(warnings[0].find(name) != std::string::npos, missing) << warnings[0];
      if (missing) {
        EXPECT_NE(warnings[0].find(std::string("/nowhere/") + name), std::string::npos) << warnings[0];
      }
    }
    EXPECT_NE(warnings[0].find(kGame.fallback.paths.front()), std::string::npos) << warnings[0];
    EXPECT_EQ(cache->Path(FontFace::Text), c.text ? kGame.text.paths.front() : kGame.fallback.paths.front());
    EXPECT_EQ(cache->Path(FontFace::Display), c.display ? kGame.display.paths.front() : kGame.fallback.paths.front());
    auto canvas = engine::SoftwareCanvas::Create(64, 32);
    // Even with both faces gone a texture must come back, drawn from the fallback.
    EXPECT_NE(cache->Get(canvas->Renderer(), "42", 20, 0xFFFFFF, FontFace::Display).texture, nullptr);
  }
}

// The page's start: the two faces, no DejaVu yet; the whole of it arrives
// later and draws what the faces lack from then on.
TEST(FontCache, TheFallbackThatArrivesLaterDrawsWhatTheFacesLack) {
  if (!HaveGameFonts()) GTEST_SKIP() << "the game's fonts are not installed";
  engine::FontSet set = kGame;
  set.fallback = Nowhere("Fallback");
  engine::LogCapture log;
  const auto cache = FontCache::Open(set);
  ASSERT_NE(cache, nullptr);
  EXPECT_TRUE(log.Lines().empty()) << "a fallback not there yet is no news";
  const char* hebrew = "\u05D0\u05D1";
  // The text face is the answer even though it lacks these letters, so a path from PathFor does
  // not prove that the file can draw the string.
  EXPECT_EQ(cache->PathFor(hebrew, engine::FontFace::Text), kGame.text.paths.front()) << "nothing better yet";
  // With faces and a fallback open, Replace puts the new file in the fallback's place and leaves
  // both faces alone.
  ASSERT_TRUE(cache->Replace(kGame.fallback.paths.front()));
  for (const auto face : {engine::FontFace::Text, engine::FontFace::Display})
    EXPECT_EQ(cache->PathFor(hebrew, face), kGame.fallback.paths.front());
  EXPECT_EQ(cache->Path(engine::FontFace::Display), kGame.display.paths.front()) << "the faces stay";
  EXPECT_EQ(cache->PathFor("BEST 12", engine::FontFace::Display), kGame.display.paths.front());
}

TEST(FontCache, NoFontAtAllIsOneErrorLine) {
  engine::LogCapture log;
  const auto cache = FontCache::Open({Nowhere("A"), Nowhere("B"), Nowhere("C")});
  EXPECT_EQ(cache, nullptr);
  ASSERT_EQ(log.Lines().size(), 1u);
  const auto errors = log.Texts(LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  // The single error has to list every path tried, not just the last.
  for (const char* path : {"/nowhere/A.otf", "/nowhere/B.otf", "/nowhere/C.otf"})
    EXPECT_NE(errors[0].find(path), std::string::npos) << errors[0];
}

TEST(FontCache, StringTexturesAreReusedAndBounded) {
  auto cache = FontCache::Open();
  if (!cache) GTEST_SKIP() << "no DejaVu font on this machine";
  auto canvas = engine::SoftwareCanvas::Create(64, 32);
  const auto first = cache->Get(canvas->Renderer(), "Best 42", 20);
  ASSERT_NE(first.texture, nullptr);
  EXPECT_GT(first.width, 0);
  // The same texture pointer shows that the second request was served from the cache, not drawn
  // again.
  EXPECT_EQ(cache->Get(canvas->Renderer(), "Best 42", 20).texture, first.texture);
  EXPECT_NE(cache->Get(canvas->Renderer(), "Best 42", 30).texture, first.texture) << "sizes are cached apart";
  EXPECT_EQ(cache->Measure("Best 42", 20), std::make_pair(first.width, first.height));

  // A score that changes every frame must not grow the cache without end.
  for (int score = 0; score < 2000; ++score) cache->Get(canvas->Renderer(), std::to_string(score), 20);
  // Some 2000 different strings were requested, so staying within 512 means that older textures
  // were dropped along the way.
  EXPECT_LE(cache->CachedTextures(), 512u);
  // All textures here were made for this one renderer, so forgetting it must empty the cache.
  cache->ForgetRenderer(canvas->Renderer());
  EXPECT_EQ(cache->CachedTextures(), 0u);
}

// A page starts with part of the font and takes the whole later: the new
// face draws every string from then on, and a file that is no font changes
// nothing.
TEST(FontCache, ReplaceTakesTheNewFontAndKeepsTheOldOneWhenTheNewCannotBeRead) {
  const std::string mono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
  const std::string sans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (!std::filesystem::exists(mono) || !std::filesystem::exists(sans)) GTEST_SKIP() << "no DejaVu fonts";
  auto cache = FontCache::OpenFirst({mono});
  ASSERT_NE(cache, nullptr);
  auto canvas = engine::SoftwareCanvas::Create(64, 32);
  const auto monoWidth = cache->Measure("iiii", 20).first;
  // Leaves exactly one texture in the cache, which the failed replacements below must keep and the
  // successful one must drop.
  ASSERT_NE(cache->Get(canvas->Renderer(), "iiii", 20).texture, nullptr);

  dropshaft::test::TempFolder folder;
  const auto notAFont = folder / "font.ttf";
  dropshaft::test::TempFolder::WriteText(notAFont, "not a font");
  // Two ways to fail: a file that exists but is no font, and a path with no file.
  for (const std::string& bad : {notAFont.string(), (folder / "missing.ttf").string()}) {
    // A new capture each round keeps the count at one warning per bad path.
    engine::LogCapture log;
    EXPECT_FALSE(cache->Replace(bad)) << bad;
    ASSERT_EQ(log.Texts(LogLevel::Warning).size(), 1u) << bad;
    EXPECT_NE(log.Texts(LogLevel::Warning)[0].find(bad), std::string::npos);
    EXPECT_EQ(cache->Path(), mono);
    EXPECT_EQ(cache->Measure("iiii", 20).first, monoWidth) << "the font in use stays";
    EXPECT_EQ(cache->CachedTextures(), 1u);
  }

  engine::LogCapture log;
  ASSERT_TRUE(cache->Replace(sans));
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_EQ(cache->Path(), sans);
  // Textures kept past this point would still show the old face's letters for "iiii" at size 20.
  EXPECT_EQ(cache->CachedTextures(), 0u) << "strings drawn with the old face are drawn again";
  EXPECT_LT(cache->Measure("iiii", 20).first, monoWidth) << "a proportional face's i is narrower than a monospaced one's";
  const auto drawn = cache->Get(canvas->Renderer(), "iiii", 20);
  ASSERT_NE(drawn.texture, nullptr);
  // The drawn width has to match the new face's measurement, which a leftover texture from the
  // wider monospaced face would not.
  EXPECT_EQ(drawn.width, cache->Measure("iiii", 20).first);
}

}  // namespace
}  // namespace render_test
