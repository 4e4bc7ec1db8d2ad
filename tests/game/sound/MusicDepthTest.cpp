/*
 * Checks the layer levels that MusicDepth::AtRows gives for a row count, first at chosen depths
 * against a table, then that neither falls as the rows grow to 99.
 */
#include "game/sound/MusicDepth.h"

#include <gtest/gtest.h>

namespace dropshaft {
namespace {

TEST(MusicDepth, TheShaftStartsOnTheBedAndTheLayersComeInRowByRow) {
  struct Case {
    int rows;
    float rhythm;
    float lead;
  };
  // Rhythm is 0 at 6 rows and 1 at 10, so 7 gives 0.25; lead is 0 at 20 and 1 at 26, so 23 gives
  // 0.5.
  const Case cases[] = {
      {0, 0.0f, 0.0f},   {6, 0.0f, 0.0f},   {7, 0.25f, 0.0f},  {8, 0.5f, 0.0f},  {10, 1.0f, 0.0f},
      {20, 1.0f, 0.0f},  {23, 1.0f, 0.5f},  {26, 1.0f, 1.0f},  {500, 1.0f, 1.0f}, {-3, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    const MusicDepth::Levels levels = MusicDepth::AtRows(c.rows);
    EXPECT_FLOAT_EQ(levels[0], c.rhythm) << c.rows << " rows";
    EXPECT_FLOAT_EQ(levels[1], c.lead) << c.rows << " rows";
  }
  // Going deeper never takes a layer away.
  MusicDepth::Levels last = MusicDepth::AtRows(0);
  for (int rows = 1; rows < 100; ++rows) {
    const MusicDepth::Levels now = MusicDepth::AtRows(rows);
    for (std::size_t i = 0; i < MusicDepth::kLayers; ++i) EXPECT_GE(now[i], last[i]) << rows << " rows";
    last = now;
  }
}

}  // namespace
}  // namespace dropshaft
