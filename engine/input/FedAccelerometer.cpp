/*
 * Shares one reading across the process, empty until the first Feed and again after Reset; each
 * Feed overwrites the last.
 */
#include "engine/input/FedAccelerometer.h"

namespace engine {
namespace {
std::optional<Vector3>& Reading() {
  static std::optional<Vector3> reading;
  return reading;
}
}  // namespace

void FedAccelerometer::Feed(Vector3 reading) { Reading() = reading; }
std::optional<Vector3> FedAccelerometer::Latest() { return Reading(); }
void FedAccelerometer::Reset() { Reading().reset(); }

}  // namespace engine
