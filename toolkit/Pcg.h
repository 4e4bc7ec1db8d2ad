#pragma once

#include <cstdint>

namespace Velmora {

// PCG32 (PCG-XSH-RR): 64-bit linear congruential state, 32-bit output by
// xorshift-high and random rotation. With equal seed and sequence its
// NextUInt stream is the published generator's, bit for bit.
//
// Not synchronised: one instance is used by one thread at a time. The game
// draws only from Default(), and only inside the platform-generation job, of
// which at most one runs at a time.
//
// Instances have reference semantics: they are neither copied nor moved, so
// two holders can never silently replay the same stream.
class Pcg {
 public:
  static constexpr std::uint64_t Multiplier = 6364136223846793005ULL;
  static constexpr std::uint64_t DefaultSequence = 721347520444481703ULL;
  static constexpr std::uint64_t DefaultIncrement = 1442695040888963407ULL;  // DefaultSequence * 2 + 1
  static constexpr double OutputScale = 2.3283064365386963e-10;               // 2^-32

  // Seeds with the published routine; `sequence` selects the stream.
  explicit Pcg(std::uint64_t seed, std::uint64_t sequence = DefaultSequence) { Initialize(seed, sequence); }
  Pcg(const Pcg&) = delete;
  Pcg& operator=(const Pcg&) = delete;

  // The next 32-bit output; one step of the generator.
  std::uint32_t NextUInt() {
    const std::uint64_t old = _state;
    Step();
    const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<std::uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((0u - rot) & 31u));
  }

  // A float in [minInclusive, maxInclusive], both ends reachable; one step of
  // the generator. Equal bounds return that bound (and still step). Throws
  // engine::ArgumentError "Max must be larger than min" when
  // maxInclusive < minInclusive, without touching the state.
  float NextFloat(float minInclusive, float maxInclusive) {
    if (maxInclusive < minInclusive) ThrowMaxBelowMin();
    // u * 2^-32 in double, rounded to float: exactly 1 for the 128 largest
    // outputs, which is what makes the upper bound reachable.
    const auto f = static_cast<float>(static_cast<double>(NextUInt()) * OutputScale);
    // Two roundings, product then sum. The separate statements keep a
    // compiler from fusing them into one multiply-add (clang contracts only
    // within an expression; GCC in ISO mode not at all), which would change
    // the floats on targets with FMA.
    const float scaled = (maxInclusive - minInclusive) * f;
    return minInclusive + scaled;
  }

  // Switches to the stream of `sequence`; the state is kept, so the next
  // output is the one the old stream would have given and the two diverge
  // from the draw after.
  void SetStream(std::uint64_t sequence) { _increment = (sequence << 1u) | 1u; }

  // The shared instance, made on first use. Unless SeedDefault ran first it
  // is seeded from PcgSeed::GuidBasedSeed(), so its stream differs from run
  // to run. Creation is safe from any thread; drawing is not (see above).
  static Pcg& Default();

  // Puts the shared instance in the state of a fresh Pcg(seed) on the
  // default stream, for reproducible runs (--seed) and tests. Call it before
  // the first job that draws from Default(). Called later it simply re-seeds
  // the existing instance, which is safe only while no job is running: the
  // caller must have completed every scheduled job first.
  static void SeedDefault(std::uint64_t seed);

 private:
  // The published seeding: state = (seed + increment) * multiplier + increment.
  void Initialize(std::uint64_t seed, std::uint64_t initseq) {
    _state = 0;
    _increment = (initseq << 1u) | 1u;
    Step();
    _state += seed;
    Step();
  }

  void Step() { _state = _state * Multiplier + _increment; }

  [[noreturn]] static void ThrowMaxBelowMin();

  std::uint64_t _state = 0;
  std::uint64_t _increment = DefaultIncrement;
};

}  // namespace Velmora
