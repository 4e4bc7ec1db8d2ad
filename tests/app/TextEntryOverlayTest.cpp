/*
 * Checks the text entry overlay by pushing SDL text and key events, running frames so that it
 * reads them, and looking at its line and at the answers its callback gets. A finished entry
 * answers with the text and a cancelled one with an empty optional. Typed text, Backspace and
 * Return travel through SDL's queue, while the back key comes from the test world's scripted
 * input.
 */
#include "app/TextEntryOverlay.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

#include "engine/prefs/Utf8Text.h"
#include "support/TestWorld.h"

namespace {

using dropshaft::TextEntryOverlay;
using testing_support::TestWorld;

// What the player types reaches SDL's queue as these events.
void Type(const std::string& text) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  // The event starts zeroed and its last byte is left alone, so the text stays terminated;
  // anything longer than the event's buffer is cut.
  std::strncpy(e.text.text, text.c_str(), sizeof e.text.text - 1);
  SDL_PushEvent(&e);
}
void Key(SDL_Keycode key) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = key;
  SDL_PushEvent(&e);
}

// SDL's event queue is open only between SetUp and TearDown. Each overlay is a local of its test
// body, so it is gone before SDL_Quit, while the world and the answer fields its callback writes
// to outlive it.
class TextEntryOverlayTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError(); }
  void TearDown() override {
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_Quit();
  }
  // Asks, and notes every answer.
  void Ask(TextEntryOverlay& entry, const std::string& current) {
    entry.Open("YOUR NAME", current, [this](std::optional<std::string> typed) {
      ++answers;
      answer = std::move(typed);
    });
  }
  TestWorld world;
  // The optional below is empty both before any answer and after a cancel; this count tells the
  // two apart.
  int answers = 0;
  std::optional<std::string> answer;
};

TEST_F(TextEntryOverlayTest, TypingEditsTheLineAndReturnAnswersItOnTheNextFrame) {
  TextEntryOverlay entry(world.Engine(), {});
  Ask(entry, "Ada");
  Type(" Lovelace");
  Key(SDLK_BACKSPACE);
  world.RunFrames(1);
  EXPECT_EQ(entry.Text(), "Ada Lovelac");
  EXPECT_EQ(answers, 0);
  Key(SDLK_RETURN);
  world.RunFrames(1);
  ASSERT_EQ(answers, 1);
  EXPECT_EQ(answer, "Ada Lovelac");
  EXPECT_FALSE(entry.IsOpen());
  // Typing once it is closed goes nowhere.
  Type("x");
  world.RunFrames(1);
  EXPECT_EQ(answers, 1);
}

TEST_F(TextEntryOverlayTest, TheBackKeyCancelsAndASecondRequestWhileOpenHearsNothing) {
  TextEntryOverlay entry(world.Engine(), {});
  Ask(entry, "Ada");
  int refused = 0;
  // An empty answer adds 1 and a text adds 100, so a total of exactly 1 means one refusal and no
  // text.
  entry.Open("AGAIN", "", [&](std::optional<std::string> typed) { refused += typed ? 100 : 1; });
  world.RunFrames(1);
  EXPECT_EQ(refused, 1);
  EXPECT_TRUE(entry.IsOpen());
  world.Input().PressKey(engine::Key::Escape);
  world.RunFrames(2);
  ASSERT_EQ(answers, 1);
  EXPECT_FALSE(answer.has_value());
  EXPECT_FALSE(entry.IsOpen());
}

TEST_F(TextEntryOverlayTest, TheLineIsCappedWithoutCuttingACharacterAndBackspaceTakesAWholeOne) {
  TextEntryOverlay entry(world.Engine(), {});
  Ask(entry, "");
  // Each event carries eight two-byte characters, 16 bytes, so the five together offer 80 bytes to
  // the cap.
  for (int i = 0; i < 5; ++i) Type("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9");  // é
  world.RunFrames(1);
  EXPECT_LE(entry.Text().size(), TextEntryOverlay::MaxBytes);
  EXPECT_TRUE(engine::Utf8Text::IsValid(entry.Text()));
  const std::size_t before = entry.Text().size();
  Key(SDLK_BACKSPACE);
  world.RunFrames(1);
  // Two bytes fewer is one whole é; taking a single byte would leave half a character and invalid
  // UTF-8.
  EXPECT_EQ(entry.Text().size(), before - 2);
  EXPECT_TRUE(engine::Utf8Text::IsValid(entry.Text()));
}

}  // namespace
