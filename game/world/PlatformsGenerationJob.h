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
// Every row keeps a way through. On a view narrower than the widest hole
// plus the narrowest platform the hole shrinks to what leaves room for one
// platform beside it (never below the narrowest hole), and a hole that
// still covers the whole row leaves the row open, never closed: such rows
// come out with one platform or none.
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
  // `holeSize` wide (or as wide as the row allows, see above): appends its
  // platforms, or logs the skipped-row warning when none is wide enough.
  // Returns how many it appended (0, 1 or 2). Execute uses it for every row;
  // it draws nothing.
  int PlaceRow(float rowY, float holeCenter, float holeSize) const;
};

}  // namespace dropshaft
