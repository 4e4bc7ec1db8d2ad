#include "game/widgets/ShaftReel.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "support/RecordingPainter.h"

namespace dropshaft {
namespace {

using testing_support::RecordingPainter;

// The reel at moments through a five-second video.
TEST(ShaftReel, ABallDropsThroughRowsThatScrollAndItsScoreCountsUpAllInsideTheStage) {
  const engine::RectF stage{24.0f, 104.0f, 492.0f, 736.0f};
  std::set<std::string> scores;
  std::set<float> ballHeights;
  for (float t = 0.0f; t <= 5.0f; t += 0.25f) {
    RecordingPainter painter;
    DrawShaftReel(painter, stage, t, 1.0f);
    ASSERT_FALSE(painter.calls.empty());
    for (const auto& call : painter.calls) {
      if (call.kind == RecordingPainter::Kind::Text) continue;
      // Glows may spill over; every shape of the picture stays on the stage.
      if (call.kind == RecordingPainter::Kind::Circle && call.color.a < 0.3f) continue;
      EXPECT_GE(call.rect.x, stage.x - 0.5f) << t;
      EXPECT_LE(call.rect.x + call.rect.w, stage.x + stage.w + 0.5f) << t;
      EXPECT_GE(call.rect.y, stage.y - 0.5f) << t;
      EXPECT_LE(call.rect.y + call.rect.h, stage.y + stage.h + 0.5f) << t;
    }
    EXPECT_TRUE(painter.FindText("DROPSHAFT"));
    const auto score = painter.FindText("SCORE ");
    ASSERT_TRUE(score);
    scores.insert(score->text);
    // The ball: the opaque white shape drawn last.
    for (auto it = painter.calls.rbegin(); it != painter.calls.rend(); ++it)
      if (it->kind == RecordingPainter::Kind::RoundedRect && it->color.a == 1.0f && it->rect.w < 60.0f) {
        ballHeights.insert(it->rect.y);
        break;
      }
  }
  EXPECT_GE(scores.size(), 4u) << "a point for each landing";
  EXPECT_GE(ballHeights.size(), 10u) << "the ball moves";
  // The same moment is the same picture.
  RecordingPainter a;
  RecordingPainter b;
  DrawShaftReel(a, stage, 2.3f, 1.0f);
  DrawShaftReel(b, stage, 2.3f, 1.0f);
  ASSERT_EQ(a.calls.size(), b.calls.size());
  for (std::size_t i = 0; i < a.calls.size(); ++i) EXPECT_EQ(a.calls[i].rect.y, b.calls[i].rect.y);
}

}  // namespace
}  // namespace dropshaft
