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

}  // namespace
