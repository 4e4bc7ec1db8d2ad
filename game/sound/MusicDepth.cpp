/*
 * Maps the rows reached to each layer's level along its own clamped straight line.
 */
#include "game/sound/MusicDepth.h"

#include <algorithm>

namespace dropshaft {
namespace {
// Over 6 to 10, row 8 gives 0.5; `full` must differ from `from`.
float Rise(int rows, int from, int full) {
  return std::clamp(static_cast<float>(rows - from) / static_cast<float>(full - from), 0.0f, 1.0f);
}
}  // namespace

MusicDepth::Levels MusicDepth::AtRows(int rowsReached) {
  return {Rise(rowsReached, kRhythmFrom, kRhythmFull), Rise(rowsReached, kLeadFrom, kLeadFull)};
}

}  // namespace dropshaft
