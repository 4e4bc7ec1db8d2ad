#include "toolkit/Pcg.h"

#include "engine/base/ArgumentErrors.h"
#include "toolkit/PcgSeed.h"

namespace Velmora {

Pcg& Pcg::Default() {
  // A function-local static: made on first use, and its creation is safe
  // even if the first use races, at no cost to later reads.
  static Pcg instance(PcgSeed::GuidBasedSeed());
  return instance;
}

void Pcg::SeedDefault(std::uint64_t seed) { Default().Initialize(seed, DefaultSequence); }

void Pcg::ThrowMaxBelowMin() { throw engine::ArgumentError("Max must be larger than min"); }

}  // namespace Velmora
