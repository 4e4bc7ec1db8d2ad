/*
 * Checks the Singletons registry, which maps an object's exact run-time class to one registered
 * pointer. Set fills an empty entry and refuses a second object, Get and Has look the class up,
 * and Remove or Clear empty it again. The registry and the logger configuration are shared by the
 * whole process, so the fixture resets both around each test. Many tests also compare the captured
 * log lines, since a refused Set, a failed Get and a needless Remove are reported there and not
 * thrown.
 */
#include "toolkit/Singletons.h"

#include <gtest/gtest.h>

#include <typeindex>

#include "engine/base/ArgumentErrors.h"
#include "engine/base/Log.h"
#include "toolkit/KLogger.h"

namespace game {
// Stand-ins for components: polymorphic, as components are.
struct Component {
  virtual ~Component() = default;
};
struct AudioController : Component {
  int id = 0;
};
// Adds no members; it exists only to have a run-time class of its own that differs from its base.
struct LoudAudioController : AudioController {};
struct InputController : Component {};
// A second base, so the object's address differs from the Component part's.
struct Tagged {
  virtual ~Tagged() = default;
  int tag = 0;
};
// The order of the bases matters: with Tagged first, the Component part lies at an offset inside
// the object.
struct CameraController : Tagged, Component {};
}  // namespace game

namespace {

using engine::LogLevel;
using engine::LogLine;
using game::AudioController;
using Velmora::Singletons;

// Lines carry the registry's logger prefix under the default configuration.
class SingletonsTest : public ::testing::Test {
 protected:
  // Sets the default configuration because the expected lines contain the plain "[Singletons]: "
  // prefix.
  void SetUp() override {
    savedConfig_ = Velmora::KLogger::Config();
    Velmora::KLogger::SetConfig(Velmora::KLogger::DEFAULT_CONFIG);
    Singletons::Clear();
  }
  // The entries point at locals of the test body, which are gone by now, so they must not stay for
  // the next test.
  void TearDown() override {
    Singletons::Clear();
    Velmora::KLogger::SetConfig(savedConfig_);
  }

 private:
  Velmora::KLogger::Configuration savedConfig_;
};

TEST_F(SingletonsTest, SecondSetIsRefusedAndTheFirstStays) {
  AudioController first, second;
  engine::LogCapture log;
  EXPECT_TRUE(Singletons::Set(&first));
  EXPECT_FALSE(Singletons::Set(&second));
  EXPECT_EQ(Singletons::Get<AudioController>(), &first);
  EXPECT_EQ(log.Lines(), (std::vector<LogLine>{{LogLevel::Info, "[Singletons]: AudioController singleton set."},
                                               {LogLevel::Warning,
                                                "[Singletons]: AudioController singleton is set already."}}));
}

TEST_F(SingletonsTest, RemoveGoesByClassNotByInstance) {
  AudioController first, second;
  Singletons::Set(&first);
  engine::LogCapture log;
  // The second object was never registered, but it has the same class, so the first one's entry
  // goes.
  Singletons::Remove(&second);
  EXPECT_FALSE(Singletons::Has(typeid(AudioController)));
  EXPECT_EQ(log.Lines(), (std::vector<LogLine>{{LogLevel::Info, "[Singletons]: AudioController singleton removed."}}));
  EXPECT_TRUE(Singletons::Set(&second));  // room again
}

// Get keeps its answer between changes: every change must reach it.
TEST_F(SingletonsTest, GetFollowsEveryChangeOfTheEntry) {
  // Two objects of one class are needed: after the entry changes from first to second, an answer
  // kept from the earlier Get would show as the wrong address.
  AudioController first, second;
  Singletons::Set(&first);
  EXPECT_EQ(Singletons::Get<AudioController>(), &first);
  Singletons::Remove(&first);
  Singletons::Set(&second);
  EXPECT_EQ(Singletons::Get<AudioController>(), &second);
  Singletons::Clear();
  engine::LogCapture log;
  // Asked twice on purpose: a missing result must not be remembered silently, so both lookups
  // write a line.
  EXPECT_EQ(Singletons::Get<AudioController>(), nullptr);
  EXPECT_EQ(Singletons::Get<AudioController>(), nullptr);
  EXPECT_EQ(log.Lines().size(), 2u) << "a missing entry is reported at every lookup";
  Singletons::Set(&first);
  EXPECT_EQ(Singletons::Get<AudioController>(), &first);
}

// Get answers null with an error line, while Remove only warns. Neither throws, and neither leaves
// an entry behind.
TEST_F(SingletonsTest, MissingEntriesAreLoggedAndNothingChanges) {
  AudioController stray;
  engine::LogCapture log;
  EXPECT_EQ(Singletons::Get<AudioController>(), nullptr);
  Singletons::Remove(&stray);
  EXPECT_FALSE(Singletons::Has<AudioController>());
  EXPECT_EQ(log.Lines(),
            (std::vector<LogLine>{
                {LogLevel::Error, "[Singletons]: Could not find singleton of AudioController!"},
                {LogLevel::Warning, "[Singletons]: AudioController singleton isn't set, but was tried to remove it."}}));
}

TEST_F(SingletonsTest, HasLooksAtTheExactClassAndLogsNothing) {
  AudioController first, second;
  game::LoudAudioController loud;
  Singletons::Set(&first);
  engine::LogCapture log;
  // True although second itself was never set: Has uses the pointer only to find its class. The
  // derived object and the base class below are different keys.
  EXPECT_TRUE(Singletons::Has(&second));
  EXPECT_TRUE(Singletons::Has(std::type_index(typeid(AudioController))));
  EXPECT_FALSE(Singletons::Has(&loud));
  EXPECT_FALSE(Singletons::Has(typeid(game::Component)));
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(SingletonsTest, KeyIsTheRunTimeClassWhateverThePointerType) {
  game::LoudAudioController loud;
  // The classes are polymorphic, so typeid on the object behind a base pointer gives
  // LoudAudioController, not Component.
  game::Component* asBase = &loud;
  engine::LogCapture log;
  EXPECT_TRUE(Singletons::Set(asBase));
  EXPECT_TRUE(log.Contains(LogLevel::Info, "[Singletons]: LoudAudioController singleton set."));
  EXPECT_TRUE(Singletons::Has<game::LoudAudioController>());
  EXPECT_FALSE(Singletons::Has<game::Component>());
  EXPECT_FALSE(Singletons::Has<AudioController>());
  // Only the exact class finds it: not a base.
  EXPECT_EQ(Singletons::Get<AudioController>(), nullptr);
  EXPECT_EQ(Singletons::Get<game::LoudAudioController>(), &loud);
}

TEST_F(SingletonsTest, GetReturnsTheWholeObjectWhenRegisteredThroughAnotherBase) {
  game::CameraController camera;
  camera.tag = 42;
  game::Component* asComponent = &camera;
  // Guards the test itself: if both addresses were equal, the checks below would pass without any
  // pointer adjustment.
  ASSERT_NE(static_cast<void*>(asComponent), static_cast<void*>(&camera));
  Singletons::Set(asComponent);
  game::CameraController* found = Singletons::Get<game::CameraController>();
  // Set was given the address of the Component part. Get has to return the start of the whole
  // object, or reading tag would look at the wrong memory.
  EXPECT_EQ(found, &camera);
  EXPECT_EQ(found->tag, 42);
  // Removing through the base pointer works because the key again comes from the object's run-time
  // class.
  Singletons::Remove(asComponent);
  EXPECT_FALSE(Singletons::Has<game::CameraController>());
}

TEST_F(SingletonsTest, OneEntryPerClass) {
  AudioController audio;
  game::InputController input;
  Singletons::Set(&audio);
  Singletons::Set(&input);
  EXPECT_EQ(Singletons::Get<AudioController>(), &audio);
  EXPECT_EQ(Singletons::Get<game::InputController>(), &input);
  Singletons::Remove(&audio);
  EXPECT_EQ(Singletons::Get<game::InputController>(), &input);
}

// The class is read from the object, so null has none to offer. The expected error is
// ArgumentError, not the std::bad_typeid that typeid throws for a dereferenced null pointer to a
// polymorphic class.
TEST_F(SingletonsTest, NullObjectIsAnArgumentError) {
  AudioController* none = nullptr;
  EXPECT_THROW(Singletons::Set(none), engine::ArgumentError);
  EXPECT_THROW(Singletons::Has(none), engine::ArgumentError);
  EXPECT_THROW(Singletons::Remove(none), engine::ArgumentError);
}

}  // namespace
