/*
 * Checks the controller that plays sound effects, sound groups and rotating music, and at the end
 * its music layers. Tests fill the controller's tables before its first frame, because Start turns
 * them into audio sources, checks them and begins the music. After that they call the controller
 * or flip the stored settings, step frames of 0.1 s and read the sources and the log. The
 * controller registers itself in a global registry and listens to global settings, so both are
 * reset around each test. A silent device moves the clips forward, which makes positions and clip
 * ends predictable.
 */
#include "game/sound/AudioController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/Synth.h"
#include "engine/base/Random.h"
#include "engine/core/Engine.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/PrefsStore.h"
#include "game/flow/InGameUIController.h"
#include "game/flow/MusicDepthFollower.h"
#include "game/sound/MusicDepth.h"
#include "game/profile/Settings.h"
#include "support/TestWorld.h"
#include "toolkit/Singletons.h"

namespace {

using dropshaft::AudioController;
using dropshaft::Settings;
using dropshaft::Sound;
using dropshaft::SoundsGroup;
using engine::AudioClipPtr;
using engine::AudioSource;
using engine::LogLevel;
using engine::LogLine;
using Velmora::Singletons;

// A synthesised beep of `seconds`.
AudioClipPtr Beep(const char* name, float seconds, float frequency = 440.0f) {
  // The name is part of the result, since the music log lines print it and some tests recognise a
  // piece by it.
  return engine::Synth::ToClip(name, engine::Synth::Render(engine::Tone{.frequency = frequency, .duration = seconds}));
}

// Frames of 0.1 s on the silent device, which keeps time as a real one
// would: a 0.3 s clip ends during the third frame after its start.
class AudioControllerTest : public ::testing::Test {
 protected:
  // The registry and the settings are global, so leftovers of an earlier test would decide who is
  // the first controller and which switches are on. The members already exist when this body runs,
  // so the settings are next read from the empty store.
  AudioControllerTest() {
    Singletons::Clear();
    Settings::Forget();
  }
  ~AudioControllerTest() override {
    Settings::Forget();
    Singletons::Clear();
  }

  // A controller on its own entity with a music source as its child. Its
  // Start (and so everything the scene fields feed) runs in the next frame.
  AudioController& MakeController() {
    // Until the next frame the test can still fill in sounds, groups and music. What Start reads
    // must be in place before that frame.
    engine::Entity& entity = world.Engine().CreateEntity("AudioController");
    auto& controller = entity.AddComponent<AudioController>();
    engine::Entity& musicEntity = world.Engine().CreateEntity("Music");
    musicEntity.GetTransform().SetParent(entity.Id(), false);
    // playOnAwake is off so that the rotation alone decides when music starts.
    controller.musicAudioSource = &musicEntity.AddComponent<AudioSource>(engine::AudioSourceDef{.playOnAwake = false});
    return controller;
  }

  // The usual table: 0 and 3 (twice) are playable, 5 is the looped one.
  AudioController& StandardController() {
    // Tests use two kinds of number here. The controller's calls take ids, while c.sounds[...]
    // takes positions: positions 1 and 2 both have id 3, and position 3 has id 5.
    AudioController& c = MakeController();
    c.sounds = {Sound{.id = 0, .audio = spawn, .volumeScale = 0.8f}, Sound{.id = 3, .audio = landing, .volumeScale = 1.0f},
                Sound{.id = 3, .audio = other, .volumeScale = 0.5f}, Sound{.id = 5, .audio = jingle, .volumeScale = 1.0f}};
    c.soundGroups = {SoundsGroup{.name = "reward", .id = 0, .soundIds = {0, 5}}};
    c.music = {songA, songB};
    // Runs Start, so the caller gets a controller whose sources exist and whose first piece, Song
    // A, is already playing.
    world.RunFrames(1);
    return c;
  }

  // Declared first, so it records from before the world exists until after it is gone. The store
  // comes before the scoped preferences that refer to it.
  engine::LogCapture log;
  engine::PrefsStore store;
  engine::ScopedPlayerPrefs use{store};
  testing_support::TestWorld world{testing_support::TestWorld::Options{.frameTime = 0.1f}};

  AudioClipPtr spawn = Beep("spawn", 0.3f, 300.0f);
  AudioClipPtr landing = Beep("landing", 0.3f, 500.0f);
  AudioClipPtr other = Beep("other", 0.3f, 700.0f);
  AudioClipPtr jingle = Beep("jingle", 0.3f, 900.0f);
  AudioClipPtr songA = Beep("Song A", 0.3f);
  AudioClipPtr songB = Beep("Song B", 0.3f, 220.0f);
};

TEST_F(AudioControllerTest, StartAssignsSourcesChecksGroupsAndLogsInOrder) {
  AudioController& c = MakeController();
  // Four records for the two outcomes: 0 and 3 are usable, 1 has no clip and 2 is silenced by its
  // scale, so 1 and 2 must end up without a source.
  c.sounds = {Sound{.id = 0, .audio = spawn}, Sound{.id = 1, .audio = nullptr}, Sound{.id = 2, .audio = landing, .volumeScale = 0.0f},
              Sound{.id = 3, .audio = other, .volumeScale = 0.25f}};
  // Group 4 has one valid id and one missing id; group 5 has two missing ids. An error is expected
  // for each missing id, not for each group.
  c.soundGroups = {SoundsGroup{.name = "mixed", .id = 4, .soundIds = {0, 9}},
                   SoundsGroup{.name = "ghosts", .id = 5, .soundIds = {8, 7}}};
  c.music = {songA};
  // Setting up the objects may have logged something; the comparison below is about the lines of
  // Start alone.
  log.Clear();
  world.RunFrames(1);

  const std::vector<LogLine> expected{
      {LogLevel::Warning, "[AudioController] Sound[1] doesn't have any audio clip, skipping..."},
      {LogLevel::Warning,
       "[AudioController] Volume scale of sound[2] is 0, there's no way you will be able to hear it, skipping..."},
      {LogLevel::Info, "[AudioController] Audio sources assigned."},
      {LogLevel::Error, "SoundsGroup[4] has Sound[9] that doesn't exist."},
      {LogLevel::Error, "SoundsGroup[5] has Sound[8] that doesn't exist."},
      {LogLevel::Error, "SoundsGroup[5] has Sound[7] that doesn't exist."},
      {LogLevel::Info, "[AudioController] Sound Groups checked."},
      {LogLevel::Info, "AudioController initialized."},
      {LogLevel::Info, "[AudioController] Now playing: Song A"},
  };
  // Compares the whole log, so an extra line or a change of order fails too. Sources come before
  // groups, and music starts last.
  EXPECT_EQ(log.Lines(), expected);

  EXPECT_NE(c.sounds[0].AudioSource(), nullptr);
  EXPECT_EQ(c.sounds[1].AudioSource(), nullptr);
  EXPECT_EQ(c.sounds[2].AudioSource(), nullptr);
  ASSERT_NE(c.sounds[3].AudioSource(), nullptr);
  // The two records that received a source. Being children of the controller, these sources are
  // destroyed along with it.
  for (const int i : {0, 3}) {
    const AudioSource& s = *c.sounds[static_cast<std::size_t>(i)].AudioSource();
    EXPECT_EQ(s.GetEntity().Name(), "SoundAudioSource");
    EXPECT_EQ(s.GetEntity().GetTransform().Parent(), c.Id());
    EXPECT_FLOAT_EQ(s.Volume(), 1.0f) << "the scale applies only through SetSoundVolume";
    EXPECT_FALSE(s.Loop());
    EXPECT_FALSE(s.PlayOnAwake());
    EXPECT_FALSE(s.IsPlaying());
  }
  EXPECT_TRUE(Singletons::Has<AudioController>());
  EXPECT_EQ(Singletons::Get<AudioController>(), &c);
}

TEST_F(AudioControllerTest, OnlyTheFirstRecordOfAnIdIsAddressedButVolumeAndSoundOffReachAll) {
  AudioController& c = StandardController();
  // Positions 1 and 2 share id 3. Calls by id must find the first, and the second can be reached
  // by id-less calls or directly.
  AudioSource& first = *c.sounds[1].AudioSource();
  AudioSource& second = *c.sounds[2].AudioSource();

  c.PlaySound(3);
  EXPECT_TRUE(first.IsPlaying());
  EXPECT_FALSE(second.IsPlaying());
  EXPECT_EQ(first.Clip(), landing);
  EXPECT_TRUE(c.IsSoundPlaying(3));
  c.MuteSound(true, 3);
  EXPECT_TRUE(first.Mute());
  EXPECT_FALSE(second.Mute());
  c.StopSound(3);
  EXPECT_FALSE(first.IsPlaying());
  EXPECT_FALSE(c.IsSoundPlaying(3));

  // The volume is multiplied by each record's own scale: 0.5 times 0.8 gives 0.4, times 1 gives
  // 0.5, and times 0.5 gives 0.25. The shadowed record is included.
  c.SetSoundVolume(0.5f);
  EXPECT_FLOAT_EQ(c.sounds[0].AudioSource()->Volume(), 0.4f);
  EXPECT_FLOAT_EQ(first.Volume(), 0.5f);
  EXPECT_FLOAT_EQ(second.Volume(), 0.25f);

  c.PlaySound(3);
  c.sounds[2].Play();  // the shadowed record, started directly
  // Has to stop the shadowed record too. Stopping by id would find the first record of id 3 twice
  // and leave the other one sounding.
  c.EnableSound(false);
  EXPECT_FALSE(first.IsPlaying());
  EXPECT_FALSE(second.IsPlaying());
}

TEST_F(AudioControllerTest, PlayingAgainRestartsAndAContinuousSoundLoopsUntilStopped) {
  AudioController& c = StandardController();
  AudioSource& source = *c.sounds[0].AudioSource();

  c.PlaySound(0);
  // Two frames are 0.2 s, still inside the 0.3 s clip, so the next call meets a sound that is
  // playing.
  world.RunFrames(2);
  EXPECT_NEAR(source.Time(), 0.2f, 1e-3f);
  c.PlaySound(0);
  EXPECT_FLOAT_EQ(source.Time(), 0.0f);

  c.PlaySoundContinuously(0);
  // PlaySound does not clear the loop flag. A looping sound started again this way goes on
  // looping, which the ten frames below confirm.
  c.PlaySound(0);  // keeps looping
  world.RunFrames(10);
  EXPECT_TRUE(c.IsSoundPlaying(0)) << "1 s into a 0.3 s clip";

  c.StopSound(0);
  // StopSound has to clear the loop flag, because PlaySound leaves it as it is and would otherwise
  // loop again.
  EXPECT_FALSE(source.Loop());
  c.PlaySound(0);
  // Four frames are 0.4 s, longer than the clip, so a sound without a loop has ended by then.
  world.RunFrames(4);
  EXPECT_FALSE(c.IsSoundPlaying(0)) << "after StopSound it plays once";

  c.PlaySoundContinuously(0);
  c.EnableSound(false);
  // Off and on without a frame in between: sounds are stopped at once and nothing remembers them
  // for later.
  c.EnableSound(true);
  EXPECT_FALSE(c.IsSoundPlaying(0)) << "turning sound on restarts nothing";
  c.PlaySound(0);
  world.RunFrames(4);
  EXPECT_FALSE(c.IsSoundPlaying(0)) << "turning sound off ended the loop";
}

TEST_F(AudioControllerTest, TheSoundSettingSilencesPlayingButNotStoppingOrMuting) {
  AudioController& c = StandardController();
  c.PlaySoundContinuously(5);
  ASSERT_TRUE(c.IsSoundPlaying(5));

  // No frame runs before the checks. The setting raises an event, and the controller stops the
  // sounds inside that call.
  Settings::SetSound(false);
  EXPECT_FALSE(c.SoundOn());
  EXPECT_FALSE(c.IsSoundPlaying(5)) << "the event stops every record at once";

  // A fixed seed makes the picks from the group the same in each run of the test.
  engine::Random::InitState(7);
  c.PlaySound(0);
  c.PlaySoundContinuously(3);
  for (int i = 0; i < 20; ++i) c.PlayRandomSoundFromGroup(0);
  for (const Sound& s : c.sounds) EXPECT_FALSE(s.IsPlaying()) << s.id;

  const int ids[] = {0, 5};
  // Muting works on the sources' flags and does not start anything, so it goes through even while
  // sound is off. The list is used once as plain ids and then undone through group 0, which holds
  // the same two.
  c.MuteSounds(true, ids);
  EXPECT_TRUE(c.sounds[0].AudioSource()->Mute());
  EXPECT_TRUE(c.sounds[3].AudioSource()->Mute());
  c.MuteSoundsGroup(false, 0);
  EXPECT_FALSE(c.sounds[0].AudioSource()->Mute());
  EXPECT_FALSE(c.sounds[3].AudioSource()->Mute());

  Settings::SetSound(true);
  EXPECT_TRUE(c.SoundOn());
  for (const Sound& s : c.sounds) EXPECT_FALSE(s.IsPlaying()) << "nothing restarts";
  c.PlaySound(0);
  EXPECT_TRUE(c.IsSoundPlaying(0));
}

TEST_F(AudioControllerTest, AGroupPlaysEachOfItsSoundsAtRandomAndStopsThemAll) {
  AudioController& c = StandardController();
  // With a fixed seed the 40 draws repeat exactly, so the test cannot fail by bad luck on some
  // runs.
  engine::Random::InitState(12345);
  std::set<int> heard;
  for (int i = 0; i < 40; ++i) {
    c.PlayRandomSoundFromGroup(0);
    for (const int id : {0, 5})
      if (c.IsSoundPlaying(id)) heard.insert(id);
    EXPECT_FALSE(c.IsSoundPlaying(3)) << "only the group's sounds";
    // Stopped before the next draw, so a sound that is heard in a round was picked in that round.
    c.StopSoundsGroup(0);
    EXPECT_FALSE(c.IsSoundPlaying(0));
    EXPECT_FALSE(c.IsSoundPlaying(5));
  }
  EXPECT_EQ(heard, (std::set<int>{0, 5}));
}

TEST_F(AudioControllerTest, UnknownIdsAndRecordsWithoutASourceDoNothingQuietly) {
  AudioController& c = MakeController();
  // Both records are in the table but get no source, one for want of a clip and one because of its
  // scale. Id 42, used below, is not in the table at all, and all three must behave alike.
  c.sounds = {Sound{.id = 1, .audio = nullptr}, Sound{.id = 2, .audio = spawn, .volumeScale = 0.0f}};
  c.soundGroups = {SoundsGroup{.name = "empty", .id = 3, .soundIds = {}}};
  c.music = {songA};
  world.RunFrames(1);
  EXPECT_EQ(log.Count(LogLevel::Warning, "[AudioController] SoundsGroup[3] has no sounds, playing it does nothing."), 1u);
  // Start has rightly warned about this table. Cleared, so the check at the end sees just what the
  // calls themselves log.
  log.Clear();

  for (const int id : {1, 2, 42}) {
    c.PlaySound(id);
    c.PlaySoundContinuously(id);
    c.StopSound(id);
    c.MuteSound(true, id);
    EXPECT_FALSE(c.IsSoundPlaying(id));
  }
  EXPECT_TRUE(c.IsSoundAvailable(1)) << "a record without a source is still in the table";
  EXPECT_FALSE(c.IsSoundAvailable(42));
  // The empty group and the unknown group both have nothing to draw from, so the random pick must
  // be skipped and not made over zero entries.
  c.PlayRandomSoundFromGroup(3);
  c.PlayRandomSoundFromGroup(99);
  c.StopSoundsGroup(99);
  c.MuteSoundsGroup(true, 99);
  c.SetSoundVolume(0.3f);
  c.EnableSound(false);
  world.RunFrames(2);
  EXPECT_TRUE(log.Texts(LogLevel::Warning).empty());
  EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
}

TEST_F(AudioControllerTest, TheMusicRotationPlaysTheListInOrderEndlessly) {
  AudioController& c = StandardController();
  AudioSource& music = *c.musicAudioSource;
  EXPECT_EQ(music.Clip(), songA);
  EXPECT_TRUE(music.IsPlaying());
  // A clip of three frames ends during its third; the next starts in the
  // frame after: starts in frames 1, 4, 7 and 10.
  world.RunFrames(10);
  // Eleven frames have run, including the one in StandardController, so the start in frame 10 is
  // the latest one.
  EXPECT_EQ(log.Texts(LogLevel::Info).back(), "[AudioController] Now playing: Song B");
  std::vector<std::string> played;
  // The prefix is 31 characters long, counting its last space, so cutting there leaves the name of
  // the clip.
  for (const std::string& line : log.Texts(LogLevel::Info))
    if (line.starts_with("[AudioController] Now playing: ")) played.push_back(line.substr(31));
  EXPECT_EQ(played, (std::vector<std::string>{"Song A", "Song B", "Song A", "Song B"}));
}

TEST_F(AudioControllerTest, MusicOffStopsAtOnceAndOnResumesWithTheNextClip) {
  AudioController& c = StandardController();  // Song A has started
  AudioSource& music = *c.musicAudioSource;
  world.RunFrames(1);

  Settings::SetMusic(false);
  EXPECT_FALSE(c.MusicOn());
  EXPECT_FALSE(music.IsPlaying());
  // Five frames are 0.5 s, long enough for the rotation to start another clip if it ignored the
  // switch.
  world.RunFrames(5);
  EXPECT_FALSE(music.IsPlaying());

  Settings::SetMusic(true);
  EXPECT_FALSE(music.IsPlaying()) << "the rotation starts it in the next frame";
  world.RunFrames(1);
  // The interrupted Song A is not resumed; the rotation has already moved on to the next piece.
  EXPECT_EQ(music.Clip(), songB);

  c.PlayMusic(false);
  EXPECT_FALSE(music.IsPlaying());
  world.RunFrames(3);
  EXPECT_FALSE(music.IsPlaying());
  c.PlayMusic(true);
  world.RunFrames(1);
  // The same stop through PlayMusic. The next piece after Song B is Song A again, as the list
  // wraps around.
  EXPECT_EQ(music.Clip(), songA);
  EXPECT_TRUE(music.IsPlaying());
}

TEST_F(AudioControllerTest, ASingleClipStartsAgainFromTheBeginning) {
  AudioController& c = MakeController();
  c.music = {songA};
  // The first of the three frames starts the clip and the other two play it, which gives the 0.2 s
  // below.
  world.RunFrames(3);
  AudioSource& music = *c.musicAudioSource;
  EXPECT_NEAR(music.Time(), 0.2f, 1e-3f);
  // With one piece in the list, the next piece is the same one. A position of 0 shows that it was
  // started again and not continued from 0.2 s.
  c.EnableMusic(false);
  c.EnableMusic(true);
  world.RunFrames(1);
  EXPECT_TRUE(music.IsPlaying());
  EXPECT_EQ(music.Clip(), songA);
  EXPECT_FLOAT_EQ(music.Time(), 0.0f);
}

TEST_F(AudioControllerTest, VolumesFollowTheirScales) {
  AudioController& c = StandardController();
  c.musicScale = 0.5f;
  // The requested volume times the music scale: 0.6 times 0.5 gives 0.3.
  c.SetMusicVolume(0.6f);
  EXPECT_FLOAT_EQ(c.musicAudioSource->Volume(), 0.3f);
}

TEST_F(AudioControllerTest, TheStoredSwitchesAreReadAtStart) {
  // Set before any controller exists, so no event reaches it and the values have to be read when
  // it starts.
  Settings::SetMusic(false);
  Settings::SetSound(false);
  AudioController& c = StandardController();
  EXPECT_FALSE(c.MusicOn());
  EXPECT_FALSE(c.SoundOn());
  world.RunFrames(3);
  EXPECT_FALSE(c.musicAudioSource->IsPlaying());
  c.PlaySound(0);
  EXPECT_FALSE(c.IsSoundPlaying(0));
}

TEST_F(AudioControllerTest, NoMusicIsAWarningAtStartAndSilenceAfter) {
  AudioController& c = MakeController();
  c.music = {};
  world.RunFrames(5);
  // Exactly one warning after five frames: it belongs to the start and is not repeated by a
  // rotation that finds nothing to play.
  EXPECT_EQ(log.Count(LogLevel::Warning, "[AudioController] There is no music to play, the music stays silent."), 1u);
  EXPECT_FALSE(c.musicAudioSource->IsPlaying());

}

TEST_F(AudioControllerTest, AMissingMusicClipIsLeftOutOfTheRotation) {
  AudioController& c = MakeController();
  c.music = {nullptr, songB};
  world.RunFrames(1);
  EXPECT_EQ(log.Count(LogLevel::Warning, "[AudioController] Music[0] doesn't have any audio clip, skipping..."), 1u);
  // Start builds a playlist of its own from the usable clips. The warning still names the position
  // in the original list.
  EXPECT_EQ(c.MusicPlaylist().size(), 1u);
  EXPECT_EQ(c.musicAudioSource->Clip(), songB);
}

// Scene 0 holds a controller with its music source; loading it again brings
// a second controller, which gives way.
TEST_F(AudioControllerTest, ANewcomerFromALaterSceneDestroysItselfAndTheFirstPlaysOn) {
  AudioController* first = nullptr;
  // Counts the builds. The first controller alone is remembered, so that it can be told apart from
  // the one that the second load brings.
  int built = 0;
  world.Engine().RegisterScene(0, [&](engine::Engine& engine) {
    engine::Entity& entity = engine.CreateEntity("AudioController");
    auto& c = entity.AddComponent<AudioController>();
    engine::Entity& musicEntity = engine.CreateEntity("Music");
    musicEntity.GetTransform().SetParent(entity.Id(), false);
    c.musicAudioSource = &musicEntity.AddComponent<AudioSource>(engine::AudioSourceDef{.playOnAwake = false});
    // Five seconds, so the piece cannot end during the few frames of this test and the position
    // just keeps growing.
    c.music = {Beep("Long Song", 5.0f)};
    c.sounds = {Sound{.id = 0, .audio = spawn}};
    if (built++ == 0) first = &c;
  });
  world.Engine().BootScene(0);
  world.RunFrames(3);
  ASSERT_NE(first, nullptr);
  // The position before the reload. If the music runs through without a gap, three more frames
  // must add exactly 0.3 s.
  const float before = first->musicAudioSource->Time();
  EXPECT_GT(before, 0.0f);

  world.Engine().LoadScene(0);
  world.RunFrames(3);

  EXPECT_EQ(built, 2);
  const auto controllers = world.Engine().FindObjectsOfType<AudioController>();
  ASSERT_EQ(controllers.size(), 1u);
  // The first controller has to survive the load of a new scene, while the one built by that scene
  // removes itself.
  EXPECT_EQ(controllers[0], first);
  EXPECT_EQ(Singletons::Get<AudioController>(), first);
  EXPECT_NEAR(first->musicAudioSource->Time(), before + 0.3f, 1e-3f) << "no restart, no gap";
  EXPECT_EQ(log.Count(LogLevel::Info, "AudioController initialized."), 1u);
  EXPECT_EQ(log.Count(LogLevel::Info, "[AudioController] Now playing: Long Song"), 1u);
  // The two that remain belong to the first controller: its music source and the source made for
  // sound 0.
  EXPECT_EQ(world.Engine().FindObjectsOfType<AudioSource>().size(), 2u) << "the newcomer's sources went with it";
}

TEST_F(AudioControllerTest, AGoneControllerNoLongerFollowsTheSettings) {
  {
    // A second world inside the test, so that its end destroys the controller while the test can
    // still look at the events and the registry.
    testing_support::TestWorld scoped;
    scoped.Engine().CreateEntity("AudioController").AddComponent<AudioController>();
    scoped.RunFrames(1);
    EXPECT_EQ(Settings::musicChanged.ListenerCount(), 1u);
    EXPECT_EQ(Settings::soundChanged.ListenerCount(), 1u);
  }
  EXPECT_EQ(Settings::musicChanged.ListenerCount(), 0u);
  EXPECT_EQ(Settings::soundChanged.ListenerCount(), 0u);
  EXPECT_FALSE(Singletons::Has<AudioController>()) << "the registry holds no dead controller";
  // Raises both events once more. A listener left behind would now be called on a controller that
  // no longer exists.
  Settings::SetMusic(false);
  Settings::SetSound(false);
}

}  // namespace

namespace {

// Two layers over the two-piece rotation; the second has nothing to add to
// Song B. Levels ease over four frames of 0.1 s.
class MusicLayersTest : public AudioControllerTest {
 protected:
  // A layer's clips go by the position of the piece in the music list: clips[0] sounds with Song A
  // and clips[1] with Song B. The second layer has one clip, so it has nothing to play with Song
  // B. The layer sources start at volume 0.
  AudioController& LayeredController() {
    AudioController& c = MakeController();
    c.music = {songA, songB};
    for (int i = 0; i < 2; ++i) {
      engine::Entity& e = world.Engine().CreateEntity("Layer");
      e.GetTransform().SetParent(c.GetEntity().Id(), false);
      c.musicLayers.push_back(AudioController::MusicLayer{
          .source = &e.AddComponent<AudioSource>(engine::AudioSourceDef{.volume = 0.0f, .playOnAwake = false})});
    }
    c.musicLayers[0].clips = {rhythmA, rhythmB};
    c.musicLayers[1].clips = {leadA};
    // 0.4 s at 0.1 s per frame means that a level moves by 0.25 per frame.
    c.layerFadeSeconds = 0.4f;
    world.RunFrames(1);
    return c;
  }
  AudioSource& Layer(AudioController& c, int i) { return *c.musicLayers[static_cast<std::size_t>(i)].source; }

  AudioClipPtr rhythmA = Beep("rhythm A", 0.3f, 880.0f);
  AudioClipPtr rhythmB = Beep("rhythm B", 0.3f, 660.0f);
  AudioClipPtr leadA = Beep("lead A", 0.3f, 1320.0f);
};

TEST_F(MusicLayersTest, EachPieceStartsItsOwnLayersInStepWithIt) {
  AudioController& c = LayeredController();
  AudioSource& music = *c.musicAudioSource;
  ASSERT_EQ(music.Clip(), songA);
  EXPECT_EQ(Layer(c, 0).Clip(), rhythmA);
  EXPECT_EQ(Layer(c, 1).Clip(), leadA);
  // Start and one more frame, so the positions compared below are past zero and would show a layer
  // that started late.
  world.RunFrames(1);
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(Layer(c, i).IsPlaying()) << "a silent layer still plays, so it can come in on the beat";
    EXPECT_FLOAT_EQ(Layer(c, i).Time(), music.Time());
  }
  // Song A ends in its third frame; Song B starts in the next with its one layer.
  world.RunFrames(2);
  ASSERT_EQ(music.Clip(), songB);
  EXPECT_EQ(Layer(c, 0).Clip(), rhythmB);
  EXPECT_TRUE(Layer(c, 0).IsPlaying());
  EXPECT_FLOAT_EQ(Layer(c, 0).Time(), music.Time());
  EXPECT_FALSE(Layer(c, 1).IsPlaying()) << "Song B has no second layer";

  // The music's switch and PlayMusic stop the layers with it.
  Settings::SetMusic(false);
  EXPECT_FALSE(Layer(c, 0).IsPlaying());
  // The rotation goes on with the next piece, which after Song B is Song A again, so both layers
  // have something to play.
  Settings::SetMusic(true);
  world.RunFrames(1);
  EXPECT_EQ(Layer(c, 0).Clip(), rhythmA);
  EXPECT_TRUE(Layer(c, 1).IsPlaying());
  c.PlayMusic(false);
  EXPECT_FALSE(Layer(c, 0).IsPlaying());
  EXPECT_FALSE(Layer(c, 1).IsPlaying());
}

TEST_F(MusicLayersTest, LevelsEaseToWhatIsAskedAndFollowTheMusicsVolumeAndDip) {
  AudioController& c = LayeredController();
  c.SetMusicVolume(0.8f);  // musicScale 1
  const float asked[] = {1.0f, 0.5f};
  // Levels are goals and not immediate values; the frames in the loop below move towards them.
  c.SetMusicLayerLevels(asked);
  struct Step {
    int frames;
    float rhythm;
    float lead;
  };
  // A quarter of the way per frame; the lead stops at its half.
  for (const Step& step : {Step{1, 0.25f, 0.25f}, Step{1, 0.5f, 0.5f}, Step{2, 1.0f, 0.5f}}) {
    world.RunFrames(step.frames);
    EXPECT_FLOAT_EQ(c.MusicLayerLevel(0), step.rhythm);
    EXPECT_FLOAT_EQ(c.MusicLayerLevel(1), step.lead);
    // What a layer's source gets is the music volume times its level, for example 0.8 times 0.25 =
    // 0.2 after the first frame.
    EXPECT_FLOAT_EQ(Layer(c, 0).Volume(), 0.8f * step.rhythm);
    EXPECT_FLOAT_EQ(Layer(c, 1).Volume(), 0.8f * step.lead);
  }
  // Left out, out of range or not a number: silent, or clamped.
  const float fewer[] = {2.0f};
  // The 2 is limited to 1. The second layer is not named in the shorter list, so its goal becomes
  // 0 instead of staying at 0.5.
  c.SetMusicLayerLevels(fewer);
  world.RunFrames(4);
  EXPECT_FLOAT_EQ(c.MusicLayerLevel(0), 1.0f);
  EXPECT_FLOAT_EQ(c.MusicLayerLevel(1), 0.0f);
  // Not a number counts as silence and -1 is limited to 0, so both layers fade out and no odd
  // value reaches a source.
  const float odd[] = {std::nanf(""), -1.0f};
  c.SetMusicLayerLevels(odd);
  world.RunFrames(4);
  EXPECT_FLOAT_EQ(c.MusicLayerLevel(0), 0.0f);
  EXPECT_FLOAT_EQ(c.MusicLayerLevel(2), 0.0f) << "no such layer";

  // The dip under a video takes the layers down with the bed.
  c.SetMusicLayerLevels(asked);
  world.RunFrames(4);
  c.SetDucked(true);
  world.RunFrames(3);
  // The dip eases in as well. This makes sure it has arrived, so the volumes below can be compared
  // with the full dip.
  ASSERT_FLOAT_EQ(c.Duck(), c.duckLevel);
  EXPECT_FLOAT_EQ(Layer(c, 0).Volume(), 0.8f * c.duckLevel);
  EXPECT_FLOAT_EQ(c.musicAudioSource->Volume(), 0.8f * c.duckLevel);
}


// The follower asks only when what it would ask changes; the controller it
// last told may meanwhile have been asked for other levels, or replaced.
TEST_F(MusicLayersTest, TheDepthFollowerTellsEveryChangeAndEveryNewController) {
  AudioController* c = &LayeredController();
  // Without easing, a level equals its goal after a frame, so the exact comparison in levelsAre is
  // possible.
  c->layerFadeSeconds = 0.0f;  // a level is what was asked at once
  // The follower sits on an entity of its own, so it is still there when the controller is
  // destroyed and replaced later.
  world.Engine().CreateEntity("Follower").AddComponent<dropshaft::MusicDepthFollower>();
  // Captures the pointer by reference, so after c is set to the new controller the same check
  // looks at that one.
  const auto levelsAre = [&](const dropshaft::MusicDepth::Levels& want) {
    return c->MusicLayerLevel(0) == want[0] && c->MusicLayerLevel(1) == want[1];
  };
  world.RunFrames(2);
  EXPECT_TRUE(levelsAre(dropshaft::MusicDepth::InMenu()));

  // Someone else's levels are taken back at the next frame, as when it asked every frame.
  const float someoneElses[] = {1.0f, 1.0f};
  c->SetMusicLayerLevels(someoneElses);
  world.RunFrames(2);
  EXPECT_TRUE(levelsAre(dropshaft::MusicDepth::InMenu())) << "the follower's levels stand again";

  // A run comes and goes: its rows' levels, then the menu's again.
  engine::Entity& run = world.Engine().CreateEntity("Run");
  // The presence of this component is what tells the follower that a run is on; destroying its
  // entity brings the menu's levels back.
  run.AddComponent<dropshaft::InGameUIController>();
  world.RunFrames(2);
  EXPECT_TRUE(levelsAre(dropshaft::MusicDepth::AtRows(0)));
  engine::Destroy(run);
  world.RunFrames(2);
  EXPECT_TRUE(levelsAre(dropshaft::MusicDepth::InMenu()));

  // The controller gives way to a new one, which is told too (a new one
  // wants every layer silent).
  engine::Destroy(c->GetEntity());
  // Gives the destruction its frame. The registry must be empty before a new controller is made,
  // since a newcomer gives way to one that is still registered.
  world.RunFrames(1);
  ASSERT_FALSE(Singletons::Has<AudioController>());
  c = &LayeredController();
  c->layerFadeSeconds = 0.0f;
  // The new controller wants silence at first. A follower that only remembered its own last levels
  // would see no change and tell it nothing.
  world.RunFrames(2);
  EXPECT_TRUE(levelsAre(dropshaft::MusicDepth::InMenu())) << "the new controller is told";
}

}  // namespace
