#include <gtest/gtest.h>

#include <set>

#include "toolkit/PcgSeed.h"

namespace {
using Velmora::PcgSeed;

// Expected hashes computed independently with FNV-1a 32 in Python.
TEST(PcgSeed, GuidHashIsFnv1aOverTheBytes) {
  PcgSeed::Guid counting{};
  for (int i = 0; i < 16; ++i) counting[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  EXPECT_EQ(PcgSeed::GuidHash(counting), 3372216853u);
  EXPECT_EQ(PcgSeed::GuidHash(PcgSeed::Guid{}), 1768495365u);
  // uuid.UUID('6f9619ff-8b86-d011-b42d-00c04fc964ff').bytes
  const PcgSeed::Guid sample{111, 150, 25, 255, 139, 134, 208, 17, 180, 45, 0, 192, 79, 201, 100, 255};
  EXPECT_EQ(PcgSeed::GuidHash(sample), 3976203152u);
}

TEST(PcgSeed, NewGuidsAreRandomVersion4) {
  std::set<PcgSeed::Guid> seen;
  for (int i = 0; i < 100; ++i) {
    const PcgSeed::Guid g = PcgSeed::NewGuid();
    EXPECT_EQ(g[6] >> 4, 4);
    EXPECT_EQ(g[8] >> 6, 2);
    seen.insert(g);
  }
  EXPECT_EQ(seen.size(), 100u);
}

TEST(PcgSeed, SeedsDifferFromCallToCall) {
  // Both halves carry 32 fresh random bits each, so a repeat is practically impossible.
  std::set<std::uint64_t> seeds;
  for (int i = 0; i < 50; ++i) seeds.insert(PcgSeed::GuidBasedSeed());
  EXPECT_EQ(seeds.size(), 50u);
}

}  // namespace
