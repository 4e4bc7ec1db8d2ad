/*
 * Tests how a music manager builds its playlist and acts on its audio source, inside a headless
 * engine. The playlist is built in the first frame and not at creation, so each test sets the
 * manager up, runs a frame and only then looks at the result. Songs carry their index as id, which
 * lets order and membership be checked from the ids alone.
 */
#include "toolkit/AudioManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/Synth.h"
#include "engine/core/Engine.h"
#include "support/TestWorld.h"

namespace {

using engine::AudioSource;
using Velmora::AudioManager;

// Each clip lasts 0.5 s, which is five of the fixture's frames.
std::vector<AudioManager::Audio> Songs(int count) {
  std::vector<AudioManager::Audio> songs;
  for (int i = 0; i < count; ++i)
    songs.push_back(AudioManager::Audio{
        .name = "song " + std::to_string(i),
        .id = i,
        .clip = engine::Synth::ToClip("song", engine::Synth::Render(engine::Tone{.duration = 0.5f}))});
  return songs;
}

std::vector<int> PlaylistIds(const AudioManager& manager) {
  std::vector<int> ids;
  for (int i = 0; i < manager.MusicPlaylistLength(); ++i) ids.push_back(manager.PlaylistEntry(i).id);
  return ids;
}

class AudioManagerTest : public ::testing::Test {
 protected:
  // The list and flags are set after the component is added but before any frame runs, in time for
  // the playlist to be built from them. The engine's entity owns the manager; the caller only gets
  // a reference.
  AudioManager& Make(std::vector<AudioManager::Audio> music, bool shuffle = false) {
    auto& m = world.Engine().CreateEntity("Manager").AddComponent<AudioManager>();
    m.musicList = std::move(music);
    m.shuffleMusic = shuffle;
    m.dontDestroy = true;
    return m;
  }
  testing_support::TestWorld world{testing_support::TestWorld::Options{.frameTime = 0.1f}};
};

TEST_F(AudioManagerTest, StartMakesASilentMusicSourceAndBuildsThePlaylistInOrder) {
  AudioManager& m = Make(Songs(4));
  EXPECT_EQ(m.MusicPlaylistLength(), 0) << "built before the first frame, not at creation";
  world.RunFrames(1);

  engine::Entity* child = world.Engine().FindByName("Music Audio Source");
  ASSERT_NE(child, nullptr);
  // The parent is held as an entity id, so it is compared with the manager's id and not with a
  // pointer.
  EXPECT_EQ(child->GetTransform().Parent(), m.Id());
  AudioSource* source = m.musicAudioSource.Get();
  ASSERT_EQ(source, child->GetComponent<AudioSource>());
  EXPECT_FALSE(source->PlayOnAwake());
  EXPECT_FALSE(source->IsPlaying()) << "nothing starts playback";

  EXPECT_EQ(PlaylistIds(m), (std::vector<int>{0, 1, 2, 3}));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(m.PlaylistSource(i), source);
  // True here does not mean that music plays: the source is still silent afterwards.
  EXPECT_TRUE(m.StartMusic(true));
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_FALSE(m.INSTANCE) << "registration does not run";
}

TEST_F(AudioManagerTest, AnEmptyListGivesAnEmptyPlaylist) {
  AudioManager& m = Make({});
  world.RunFrames(1);
  EXPECT_EQ(m.MusicPlaylistLength(), 0);
  EXPECT_FALSE(m.StartMusic(false));
  // Access is range checked, so even index 0 throws when the playlist is empty.
  EXPECT_THROW(m.PlaylistEntry(0), std::out_of_range);
}

TEST_F(AudioManagerTest, ASourceSetByTheSceneIsUsedAndNoChildIsMade) {
  AudioManager& m = Make(Songs(2));
  AudioSource& own = world.Engine().CreateEntity("Scene Music").AddComponent<AudioSource>();
  // This has to come before the first frame, or the manager would make a child source of its own.
  m.musicAudioSource = &own;
  world.RunFrames(1);
  EXPECT_EQ(world.Engine().FindByName("Music Audio Source"), nullptr);
  EXPECT_EQ(m.PlaylistSource(0), &own);
  EXPECT_EQ(m.PlaylistSource(1), &own);
}

TEST_F(AudioManagerTest, ShufflingPermutesThePlaylist) {
  AudioManager& m = Make(Songs(12), true);
  world.RunFrames(1);
  std::vector<int> ids = PlaylistIds(m);
  ASSERT_EQ(ids.size(), 12u);
  // One chance in 12! of the configured order.
  EXPECT_NE(ids, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
  // Sorting takes the order away, so the second comparison shows that no song was lost or doubled.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));

  // A second manager in the same world, unshuffled; it needs a frame of its own before songs are
  // added to its playlist.
  AudioManager& kept = Make(Songs(3));
  world.RunFrames(1);
  for (auto& extra : Songs(3)) {
    // Moves the ids to 10, 11 and 12, so the added songs can be told from the first three.
    extra.id += 10;
    kept.AddMusic(extra, false);
  }
  EXPECT_EQ(PlaylistIds(kept), (std::vector<int>{0, 1, 2, 10, 11, 12}));
  // With true the order may change, so only the sorted ids are compared from here on.
  kept.AddMusic(AudioManager::Audio{.id = 99}, true);
  std::vector<int> after = PlaylistIds(kept);
  std::sort(after.begin(), after.end());
  EXPECT_EQ(after, (std::vector<int>{0, 1, 2, 10, 11, 12, 99}));
}

TEST_F(AudioManagerTest, MutePauseAndStopActOnTheMusicSource) {
  AudioManager& m = Make(Songs(1));
  world.RunFrames(1);
  AudioSource& source = *m.musicAudioSource;
  // The manager does not start playback, so the test gives the source its clip and plays it
  // directly.
  source.SetClip(m.PlaylistEntry(0).clip);
  source.Play();

  m.MuteMusic(true);
  EXPECT_TRUE(source.Mute());
  m.MuteMusic(false);
  EXPECT_FALSE(source.Mute());

  // One frame plays 0.1 s. The ten paused frames below last 1 s, twice the clip's length, so the
  // clip would have ended if time had counted during the pause.
  world.RunFrames(1);
  m.PauseMusic(true);
  EXPECT_TRUE(source.IsPaused());
  world.RunFrames(10);
  m.PauseMusic(false);
  EXPECT_TRUE(source.IsPlaying()) << "a paused clip keeps its place";
  EXPECT_NEAR(source.Time(), 0.1f, 1e-3f);

  m.StopMusic();
  EXPECT_FALSE(source.IsPlaying());
  // Neither this refused removal nor the added sound changes the playlist, which keeps its one
  // song.
  EXPECT_FALSE(m.RemoveMusic(0, true));
  m.AddSound(AudioManager::Audio{.id = 1});
  EXPECT_EQ(m.MusicPlaylistLength(), 1);

  // Without a source (it went with its entity) the calls do nothing.
  world.Engine().Destroy(source.Id());
  // The calls come a frame after the destroy, and the test passes if none of them crashes or
  // throws.
  world.RunFrames(1);
  m.MuteMusic(true);
  m.PauseMusic(true);
  m.StopMusic();
}

}  // namespace
