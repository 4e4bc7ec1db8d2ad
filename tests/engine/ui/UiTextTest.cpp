#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Text.h"
#include "UiFixture.h"

namespace {

using ui_test::UiFixture;

// Captions keep their wrapped lines between draws; whatever the lines
// depend on must still show at the next draw.
class UiText : public UiFixture {
 protected:
  engine::Text& Caption(const std::string& text, engine::RectF r) {
    engine::Text& t = Element(Root(), "caption", r).AddComponent<engine::Text>();
    t.text = text;
    t.fontSize = 10.0f;  // 6 pixels a character on the recording painter
    return t;
  }
  std::vector<std::string> Drawn() {
    Draw();
    return painter.Texts();
  }
};

TEST_F(UiText, AnUnchangedCaptionIsMeasuredOnlyOnce) {
  Caption("one two three", {0, 0, 60, 100});  // ten characters a line
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"one two", "three"}));
  const int measured = painter.measures;
  EXPECT_GT(measured, 0);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Drawn(), (std::vector<std::string>{"one two", "three"}));
  EXPECT_EQ(painter.measures, measured);
}

TEST_F(UiText, NewTextWidthOrSizeIsWrappedAgain) {
  engine::Text& t = Caption("one two three", {0, 0, 60, 100});
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"one two", "three"}));
  t.text = "one two three four";
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"one two", "three four"}));
  t.GetEntity().GetComponent<engine::RectTransform>()->sizeDelta.x = 120;  // twenty characters
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"one two three four"}));
  t.fontSize = 20.0f;  // now ten again
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"one two", "three four"}));
  t.text = "";
  EXPECT_TRUE(Drawn().empty());
  t.text = "one";
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"one"}));
}

TEST_F(UiText, AnotherPainterMeasuresForItself) {
  Caption("one two three", {0, 0, 60, 100});
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"one two", "three"}));
  testing_support::RecordingPainter other;
  ui.DrawScreen(E(), other);
  EXPECT_GT(other.measures, 0) << "its font may differ";
  EXPECT_EQ(other.Texts(), (std::vector<std::string>{"one two", "three"}));
}

// Larger text grows every caption, but a caption that fits its rectangle
// at the normal size never wraps or spills out of it when it grows.
class UiLargerText : public UiText {
 protected:
  void SetUp() override { engine::Text::SetGlobalScale(1.5f); }
  void TearDown() override { engine::Text::SetGlobalScale(1.0f); }
  float DrawnSize() {
    Draw();
    return painter.FindText(painter.Texts().front())->size;
  }
};

TEST_F(UiLargerText, ACaptionGrowsOnlyAsFarAsItsRectangleHoldsIt) {
  struct Case {
    const char* what;
    const char* text;
    engine::RectF rect;
    std::vector<std::string> lines;
    float lowest, highest;  // the drawn size, asked 10 and grown 1.5 times
  };
  const Case cases[] = {
      {"room to spare: the whole scale", "PLAY", {0, 0, 60, 20}, {"PLAY"}, 15.0f, 15.0f},
      {"a one-line box: as far as one line fits", "DAILY BEST", {0, 0, 66, 16}, {"DAILY BEST"}, 10.9f, 11.0f},
      {"wrapped text in a tall box: wraps further", "one two three", {0, 0, 60, 100}, {"one", "two", "three"}, 15.0f,
       15.0f},
      {"a one-line label in a tall box: still one line", "DAILY BEST", {0, 0, 66, 100}, {"DAILY BEST"}, 10.9f, 11.0f},
      {"no height to keep: the width binds", "DAILY BEST", {0, 0, 66, 0}, {"DAILY BEST"}, 10.9f, 11.0f},
      {"a word already too wide: no wider", "ACHIEVEMENTS", {0, 0, 60, 16}, {"ACHIEVEMENTS"}, 10.0f, 10.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::Text& caption = Caption(c.text, c.rect);
    EXPECT_EQ(Drawn(), c.lines);
    const float size = DrawnSize();
    EXPECT_GE(size, c.lowest);
    EXPECT_LE(size, c.highest);
    caption.GetEntity().SetActive(false);
  }
}

TEST_F(UiLargerText, TheGrownSizeFollowsTheTextAndTheScale) {
  engine::Text& caption = Caption("DAILY BEST", {0, 0, 66, 16});
  EXPECT_LE(DrawnSize(), 11.0f);
  caption.text = "DAILY";  // half as long: the whole scale again
  EXPECT_EQ(DrawnSize(), 15.0f);
  engine::Text::SetGlobalScale(1.0f);
  EXPECT_EQ(DrawnSize(), 10.0f);
}

}  // namespace
