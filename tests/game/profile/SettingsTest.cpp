/*
 * Checks how the game settings load from the installed preferences store, stay in memory and go
 * back to disk. The settings are process-wide state, so both the fixture and the one test without
 * it call Forget before and after use. A test puts values into the store first, since the first
 * use of the settings loads them all and later store changes go unseen. Setters are then judged by
 * the file they leave, and by listeners that note what was on disk when an event fired.
 */
#include "game/profile/Settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>

#include "engine/application/Application.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/PrefsStore.h"
#include "support/TempFolder.h"
#include "support/TestWorld.h"

namespace {

using dropshaft::InputMode;
using dropshaft::Settings;
using dropshaft::TiltSensivity;
using engine::PrefsStore;

const char* const kAllNineKeys[] = {"music",    "sound",    "inputMode",  "tiltModeIntroduced", "tapnholdModeIntroduced",
                                    "quality",  "loggedIn", "introduced", "tiltSensivity"};

// A file-backed store in a fresh folder, installed for the test; the settings
// forget what an earlier test loaded. What the file holds is read back with a
// second store on the same folder, so "written" means "flushed to disk".
class SettingsTest : public ::testing::Test {
 protected:
  // The members below are built before this body runs, so the new store is already installed when
  // the old values are dropped.
  SettingsTest() { Settings::Forget(); }
  ~SettingsTest() override { Settings::Forget(); }

  std::map<std::string, int> OnDisk() const {
    PrefsStore disk(folder.Path());
    std::map<std::string, int> values;
    // A key missing from the file is left out of the map, so its size counts the keys really
    // written.
    for (const char* k : kAllNineKeys)
      if (disk.HasKey(k)) values[k] = disk.GetInt(k, -999);
    return values;
  }

  testing_support::TestWorld world;
  dropshaft::test::TempFolder folder;
  // Declaration order matters: the store needs the folder's path, and the scope below needs the
  // store. Destruction runs in reverse, so the store is uninstalled before it goes, and the folder
  // goes after both.
  PrefsStore store{folder.Path()};
  engine::ScopedPlayerPrefs use{store};
};

TEST_F(SettingsTest, FirstRunGivesTheDefaultsAndWritesNothingUntilTheFirstSet) {
  // Must precede the first settings call, which takes this level as the default quality.
  world.Engine().App().SetQualityLevel(1);

  EXPECT_TRUE(Settings::Music());
  EXPECT_TRUE(Settings::Sound());
  EXPECT_EQ(Settings::GetInputMode(), InputMode::TILT);
  EXPECT_EQ(Settings::GetTiltSensivity(), TiltSensivity::MEDIUM);
  EXPECT_EQ(Settings::Quality(), 1) << "the engine's level when the store loaded";
  EXPECT_FALSE(Settings::TiltModeIntroduced());
  EXPECT_FALSE(Settings::TapnHoldModeIntroduced());
  EXPECT_FALSE(Settings::LoggedIn());
  EXPECT_FALSE(Settings::Introduced());

  // A later change of the engine's level is not the stored setting.
  world.Engine().App().SetQualityLevel(0);
  EXPECT_EQ(Settings::Quality(), 1);

  EXPECT_FALSE(store.Dirty());
  // Gives a save put off to a later frame the chance to show up as a file.
  world.RunFrames(2);
  EXPECT_FALSE(std::filesystem::exists(store.FilePath())) << "loading writes nothing";

  Settings::SetIntroduced(true);
  // Only introduced was set; the rest are defaults. Quality is 1, taken at load, although the
  // engine's level is 0 by now.
  const std::map<std::string, int> expected{
      {"music", 1},    {"sound", 1},    {"inputMode", 0},  {"tiltModeIntroduced", 0}, {"tapnholdModeIntroduced", 0},
      {"quality", 1},  {"loggedIn", 0}, {"introduced", 1}, {"tiltSensivity", 1}};
  EXPECT_EQ(OnDisk(), expected);
}

TEST_F(SettingsTest, StoredIntegersAreTakenAsTheyAre) {
  // All six values go in before Music() below triggers the load. For the booleans any nonzero
  // number counts as true, so 5 and -1 both come back as 1 after the save.
  store.SetInt("music", 5);
  store.SetInt("sound", 0);
  store.SetInt("inputMode", 7);
  store.SetInt("tiltSensivity", -3);
  store.SetInt("quality", 42);
  store.SetInt("loggedIn", -1);

  EXPECT_TRUE(Settings::Music());
  EXPECT_FALSE(Settings::Sound());
  EXPECT_EQ(static_cast<int>(Settings::GetInputMode()), 7);
  EXPECT_EQ(static_cast<int>(Settings::GetTiltSensivity()), -3);
  EXPECT_EQ(Settings::Quality(), 42);
  EXPECT_TRUE(Settings::LoggedIn());

  // A change of any one setting normalises the booleans and keeps the odd
  // enumeration values and the quality index exactly.
  Settings::SetTiltModeIntroduced(true);
  const auto disk = OnDisk();
  EXPECT_EQ(disk.at("music"), 1);
  EXPECT_EQ(disk.at("sound"), 0);
  EXPECT_EQ(disk.at("inputMode"), 7);
  EXPECT_EQ(disk.at("tiltSensivity"), -3);
  EXPECT_EQ(disk.at("quality"), 42);
  EXPECT_EQ(disk.at("loggedIn"), 1);
  EXPECT_EQ(disk.at("tiltModeIntroduced"), 1);
}

// The cases below fill this by position, so a new or moved field means changing each of them.
struct SetterCase {
  const char* name;
  std::function<void()> set;  // assigns the value already held
  const char* key;
  int storedValue;
  // How often each listener must run, 0 or 1; six of the nine cases expect no event at all.
  int musicEvents, soundEvents, inputModeEvents;
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name in place of the
// struct's raw bytes.
void PrintTo(const SetterCase& c, std::ostream* os) { *os << c.name; }

class EverySetter : public SettingsTest, public ::testing::WithParamInterface<SetterCase> {};

// Each setter on a fresh store, given the default it already holds: it still
// writes all nine keys, flushes before its event fires, and raises only its
// own event.
TEST_P(EverySetter, WritesAllNineFlushesAndThenRaisesOnlyItsEvent) {
  const SetterCase& c = GetParam();

  int music = 0, sound = 0, input = 0;
  // Stays empty unless a listener runs.
  std::map<std::string, int> diskWhenRaised;
  // The listener made here keeps references to the counter passed in and to the map above, so it
  // must not outlive the test body.
  auto listen = [&](int& count) {
    return [&] {
      ++count;
      // Reads the file from inside the event: had the event come before the flush, this copy would
      // lack the new file's keys.
      diskWhenRaised = OnDisk();
    };
  };
  // Adding a listener already loads the settings, so the setter under test works on loaded values.
  const int h1 = Settings::musicChanged.AddListener(listen(music));
  const int h2 = Settings::soundChanged.AddListener(listen(sound));
  const int h3 = Settings::inputModeChanged.AddListener(listen(input));

  c.set();

  EXPECT_EQ(music, c.musicEvents);
  EXPECT_EQ(sound, c.soundEvents);
  EXPECT_EQ(input, c.inputModeEvents);
  const auto disk = OnDisk();
  EXPECT_EQ(disk.size(), 9u) << "all nine keys reach the file at once";
  EXPECT_EQ(disk.at(c.key), c.storedValue);
  // Without an event the copy is empty and would never equal the nine keys on disk.
  if (music + sound + input > 0) {
    EXPECT_EQ(diskWhenRaised, disk) << "the event comes after the save";
  }

  // These listeners refer to locals of this body, so they are taken off before it ends.
  Settings::musicChanged.RemoveListener(h1);
  Settings::soundChanged.RemoveListener(h2);
  Settings::inputModeChanged.RemoveListener(h3);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, EverySetter,
    ::testing::Values(
        SetterCase{"Music", [] { Settings::SetMusic(true); }, "music", 1, 1, 0, 0},
        SetterCase{"Sound", [] { Settings::SetSound(true); }, "sound", 1, 0, 1, 0},
        SetterCase{"InputMode", [] { Settings::SetInputMode(InputMode::TILT); }, "inputMode", 0, 0, 0, 1},
        SetterCase{"TiltModeIntroduced", [] { Settings::SetTiltModeIntroduced(false); }, "tiltModeIntroduced", 0, 0, 0,
                   0},
        SetterCase{"TapnHoldModeIntroduced", [] { Settings::SetTapnHoldModeIntroduced(false); },
                   "tapnholdModeIntroduced", 0, 0, 0, 0},
        SetterCase{"Quality", [] { Settings::SetQuality(2); }, "quality", 2, 0, 0, 0},
        SetterCase{"LoggedIn", [] { Settings::SetLoggedIn(false); }, "loggedIn", 0, 0, 0, 0},
        SetterCase{"Introduced", [] { Settings::SetIntroduced(false); }, "introduced", 0, 0, 0, 0},
        SetterCase{"TiltSensivity", [] { Settings::SetTiltSensivity(TiltSensivity::MEDIUM); }, "tiltSensivity", 1,
                   0, 0, 0}),
    [](const ::testing::TestParamInfo<SetterCase>& p) { return std::string(p.param.name); });

TEST_F(SettingsTest, AddingAListenerIsAFirstUseThatLoads) {
  store.SetInt("music", 0);
  // The empty listener is never meant to run; adding it is what loads music as 0.
  const int handle = Settings::musicChanged.AddListener([] {});
  store.SetInt("music", 1);  // too late: the settings have loaded
  EXPECT_FALSE(Settings::Music());
  Settings::musicChanged.RemoveListener(handle);
}

TEST_F(SettingsTest, ValuesStayInMemoryWhenTheStoreChangesUnderneath) {
  EXPECT_TRUE(Settings::Sound());
  store.SetInt("sound", 0);
  EXPECT_TRUE(Settings::Sound()) << "there is no reload";
}

TEST(SettingsWithoutStore, UseBeforeAStoreIsInstalledThrowsAndLoadsLater) {
  // Values left in memory would let Music() answer without a store, and nothing would throw.
  Settings::Forget();
  ASSERT_EQ(engine::PlayerPrefs::Current(), nullptr);
  EXPECT_THROW(Settings::Music(), std::logic_error);
  PrefsStore store;
  store.SetInt("music", 0);
  engine::ScopedPlayerPrefs use(store);
  EXPECT_FALSE(Settings::Music()) << "the failed first use did not count as a load";
  // No fixture destructor does this here, and a later test would otherwise start with music off.
  Settings::Forget();
}

}  // namespace
