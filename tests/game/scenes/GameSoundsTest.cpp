#include "game/scenes/GameSounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "engine/base/Log.h"

namespace dropshaft {
namespace {

TEST(GameSounds, EveryIdTheGameUsesHasOneAudibleClip) {
  std::set<int> ids;
  for (const auto& effect : GameSounds::Effects()) {
    EXPECT_TRUE(ids.insert(effect.id).second) << "duplicate id " << effect.id;
    ASSERT_NE(effect.clip, nullptr);
    EXPECT_GT(effect.clip->Length(), 0.01) << effect.clip->Name();
    EXPECT_GT(effect.volumeScale, 0.0f);
    EXPECT_LE(effect.volumeScale, 1.0f);
  }
  for (int id = 0; id <= 5; ++id) EXPECT_TRUE(ids.contains(id)) << "sound " << id;
  // The reward group draws from real records, and has a choice to make.
  ASSERT_GE(GameSounds::RewardGroup().size(), 2u);
  for (int id : GameSounds::RewardGroup()) EXPECT_TRUE(ids.contains(id)) << "group sound " << id;
}

TEST(GameSounds, TheMusicRotationHasTwoDistinctLongPieces) {
  const auto& music = GameSounds::Music();
  ASSERT_GE(music.size(), 2u);
  EXPECT_NE(music[0]->Name(), music[1]->Name());
  for (const auto& clip : music) EXPECT_GT(clip->Length(), 10.0) << clip->Name();
  // Shared, not rendered again on every scene build.
  EXPECT_EQ(GameSounds::Music()[0].get(), music[0].get());
}

}  // namespace
TEST(GameSounds, EveryClipIsMadeAtTheLengthItDeclaredAndIsNotSilent) {
  // A clip that comes out at another length than it declared says so in
  // the log (and is padded or cut to it).
  engine::LogCapture log;
  std::vector<engine::AudioClipPtr> clips = GameSounds::Music();
  for (const auto& effect : GameSounds::Effects()) clips.push_back(effect.clip);
  for (const auto& clip : clips) {
    const std::size_t frames = clip->Frames();
    const auto samples = clip->FloatSamples();
    EXPECT_EQ(samples.size(), frames) << clip->Name();
    float peak = 0.0f;
    for (float s : samples) peak = std::max(peak, std::abs(s));
    EXPECT_GT(peak, 0.05f) << clip->Name();
  }
  EXPECT_TRUE(log.Texts(engine::LogLevel::Error).empty()) << log.Texts(engine::LogLevel::Error).front();
}

}  // namespace dropshaft
