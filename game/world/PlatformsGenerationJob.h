#pragma once

#include <cstdint>

#include "engine/base/Vector3.h"
#include "engine/jobs/NativeArray.h"
#include "engine/jobs/NativeList.h"
#include "toolkit/Rangef.h"

namespace dropshaft {

// One batch of platform rows, computed off the main thread. The level
// generator fills the record, schedules it, and after completing it reads
// `platforms` and `y` and disposes both.
//
// Each row spans [leftEdgeX, rightEdgeX] at its height and has one hole;
// every side of the hole at least `platformsWidthMin` wide becomes a
// platform, encoded as (centre x, row y, width). All platforms of a row share
// its exact y, and every row lies lower than the one before.
//
// Every row keeps a way through: a hole that covers the whole row (only on
// a view narrower than the widest hole) leaves the row open, never closed,
// and the row is skipped like one whose sides are both too narrow.
struct PlatformsGenerationJob {
  engine::NativeList<engine::Vector3> platforms;  // out: appended in row order, left first
  std::int32_t platformLayersCount = 0;           // rows in this batch
  float leftEdgeX = 0.0f;
  float rightEdgeX = 0.0f;
  float platformsWidthMin = 0.0f;  // narrower pieces are dropped into the opening
  Velmora::Rangef holeWidth;
  Velmora::Rangef height;         // vertical gap between consecutive rows
  engine::NativeArray<float> y;   // one item; in: first row's height, out: next batch's

  // Runs on the scheduler's worker. Draws three floats per row from
  // Velmora::Pcg::Default(), always in the order hole centre, hole width,
  // gap, whether or not the row gets a platform. A row without one is logged
  // as a warning and still uses up its height. A count of 0 or less appends
  // nothing, draws nothing and leaves y unchanged.
  void Execute();

  // Places one row at height `rowY` with its hole centred at `holeCenter`,
  // `holeSize` wide: appends its
  // platforms, or logs the skipped-row warning when none is wide enough.
  // Returns how many it appended (0, 1 or 2). Execute uses it for every row;
  // it draws nothing.
  int PlaceRow(float rowY, float holeCenter, float holeSize) const;
};

}  // namespace dropshaft
