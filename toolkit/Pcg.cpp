#include "toolkit/Pcg.h"

#include "engine/base/ArgumentErrors.h"
#include "toolkit/PcgSeed.h"

namespace Velmora {

namespace {
// The shared instance, made on first use with `seed`, or with a fresh seed
// when none is given. A function-local static: its creation is safe even if
// the first use races, at no cost to later reads.
Pcg& Shared(const std::uint64_t* seed) {
  static Pcg instance(seed != nullptr ? *seed : PcgSeed::GuidBasedSeed());
  return instance;
}
}  // namespace

Pcg& Pcg::Default() { return Shared(nullptr); }

// A seeded run never needs the fresh seed: making one asks OpenSSL's random
// source, whose first use costs more instructions than seconds of play.
void Pcg::SeedDefault(std::uint64_t seed) { Shared(&seed).Initialize(seed, DefaultSequence); }

void Pcg::ThrowMaxBelowMin() { throw engine::ArgumentError("Max must be larger than min"); }

}  // namespace Velmora
