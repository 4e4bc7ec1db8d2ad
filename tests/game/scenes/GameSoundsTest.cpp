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

// Each piece with every layer at full level, as the mixer adds them.
std::vector<float> FullMix(std::size_t piece) {
  const auto bed = GameSounds::Music()[piece]->FloatSamples();
  std::vector<float> mix(bed.begin(), bed.end());
  for (const auto& layer : GameSounds::MusicLayers()) {
    const auto samples = layer[piece]->FloatSamples();
    for (std::size_t i = 0; i < mix.size() && i < samples.size(); ++i) mix[i] += samples[i];
  }
  return mix;
}

TEST(GameSounds, TheMusicIsStereoLayersOfOneLengthPerPiece) {
  const auto& layers = GameSounds::MusicLayers();
  ASSERT_EQ(layers.size(), 2u) << "the rhythm and the lead";
  for (std::size_t piece = 0; piece < GameSounds::Music().size(); ++piece) {
    const auto& bed = GameSounds::Music()[piece];
    EXPECT_EQ(bed->Channels(), 2) << bed->Name();
    for (const auto& layer : layers) {
      ASSERT_EQ(layer.size(), GameSounds::Music().size());
      EXPECT_EQ(layer[piece]->Channels(), 2) << layer[piece]->Name();
      EXPECT_EQ(layer[piece]->Frames(), bed->Frames()) << layer[piece]->Name() << " must stay in step with " << bed->Name();
      EXPECT_NE(layer[piece]->Name(), bed->Name());
    }
    // The two speakers play different things: the side (left minus right) is
    // within 20 dB of the middle (a mono piece has none).
    const std::vector<float> mix = FullMix(piece);
    double sum = 0.0;
    double side = 0.0;
    for (std::size_t i = 0; i + 1 < mix.size(); i += 2) {
      sum += 0.25 * (mix[i] + mix[i + 1]) * (mix[i] + mix[i + 1]);
      side += 0.25 * (mix[i] - mix[i + 1]) * (mix[i] - mix[i + 1]);
    }
    EXPECT_GT(side, 0.01 * sum) << bed->Name() << ": the side signal is not within 20 dB of the middle";
  }
}

TEST(GameSounds, TheFullMusicLeavesTheEffectsRoomBelowFullScale) {
  // The loudest the music gets (every layer at full level, at the music
  // source's 0.6) with the two loudest effects on top of its peak.
  std::vector<float> effectPeaks;
  for (const auto& effect : GameSounds::Effects()) {
    float peak = 0.0f;
    for (float s : effect.clip->FloatSamples()) peak = std::max(peak, std::abs(s));
    effectPeaks.push_back(peak * effect.volumeScale);
  }
  std::sort(effectPeaks.rbegin(), effectPeaks.rend());
  for (std::size_t piece = 0; piece < GameSounds::Music().size(); ++piece) {
    float peak = 0.0f;
    for (float s : FullMix(piece)) peak = std::max(peak, std::abs(s));
    EXPECT_LE(peak, 0.55f + 1e-4f) << "piece " << piece;
    EXPECT_LT(0.6f * peak + effectPeaks[0] + effectPeaks[1], 1.0f) << "piece " << piece << " would clip";
  }
}

}  // namespace
TEST(GameSounds, EveryClipIsMadeAtTheLengthItDeclaredAndIsNotSilent) {
  // A clip that comes out at another length than it declared says so in
  // the log (and is padded or cut to it).
  engine::LogCapture log;
  std::vector<engine::AudioClipPtr> clips = GameSounds::Music();
  for (const auto& layer : GameSounds::MusicLayers()) clips.insert(clips.end(), layer.begin(), layer.end());
  for (const auto& effect : GameSounds::Effects()) clips.push_back(effect.clip);
  for (const auto& clip : clips) {
    const std::size_t frames = clip->Frames();
    const auto samples = clip->FloatSamples();
    EXPECT_EQ(samples.size(), frames * static_cast<std::size_t>(clip->Channels())) << clip->Name();
    float peak = 0.0f;
    for (float s : samples) peak = std::max(peak, std::abs(s));
    EXPECT_GT(peak, 0.05f) << clip->Name();
  }
  EXPECT_TRUE(log.Texts(engine::LogLevel::Error).empty()) << log.Texts(engine::LogLevel::Error).front();
}

}  // namespace dropshaft
