/*
 * Checks how KLogger turns a format and its arguments into captured log lines: the optional owner
 * prefix, the level, and the text when a placeholder has no argument. The configuration is shared
 * by the whole process, so the fixture saves it before a test and puts it back afterwards. Tests
 * that vary the settings call Use first, then open a LogCapture, log, and compare what was
 * captured.
 */
#include "toolkit/KLogger.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/Log.h"

namespace demo {
class Singletons {};
}  // namespace demo

namespace {

using engine::LogLevel;
using engine::LogLine;
using Velmora::KLogger;

// Restores the process-wide configuration after each test.
class KLoggerTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = KLogger::Config(); }
  void TearDown() override { KLogger::SetConfig(saved_); }

  // Starts from DEFAULT_CONFIG, not from the current settings, so the colour fields keep their
  // defaults and nothing carries over from an earlier loop pass.
  static void Use(bool insertNamePrefix, bool useRichText) {
    KLogger::Configuration config = KLogger::DEFAULT_CONFIG;
    config.InsertNamePrefix = insertNamePrefix;
    config.UseRichText = useRichText;
    KLogger::SetConfig(config);
  }

 private:
  KLogger::Configuration saved_;
};

TEST_F(KLoggerTest, DefaultConfigurationAndTheStartingOne) {
  const KLogger::Configuration& d = KLogger::DEFAULT_CONFIG;
  EXPECT_TRUE(d.InsertNamePrefix);
  EXPECT_FALSE(d.UseRichText);  // the engine runs no editor
  EXPECT_EQ(d.DefaultLogLevelsColor, "");
  EXPECT_EQ(d.LogLevelsColors, (std::map<int, std::string>{{0, ""}, {1, ""}, {2, ""}}));
  EXPECT_EQ(KLogger::Config(), KLogger::DEFAULT_CONFIG);
}

TEST_F(KLoggerTest, NameIsTheSimpleClassName) {
  EXPECT_EQ(KLogger(typeid(demo::Singletons)).OwnerName(), "Singletons");
}

TEST_F(KLoggerTest, PrefixFollowsTheConfiguration) {
  struct Case {
    bool insertNamePrefix, useRichText;
    const char* name;
    const char* expected;
  };
  // Rich text shows only where a prefix is written: it puts the name in bold tags and leaves the
  // message alone. An empty name drops the whole prefix, so no empty brackets appear.
  const Case cases[] = {
      {true, false, "Singletons", "[Singletons]: AudioController singleton set."},
      {true, true, "Singletons", "<b>[Singletons]:</b> AudioController singleton set."},
      {false, false, "Singletons", "AudioController singleton set."},
      {false, true, "Singletons", "AudioController singleton set."},
      {true, false, "", "AudioController singleton set."},
      {true, true, "", "AudioController singleton set."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    Use(c.insertNamePrefix, c.useRichText);
    // A new capture for each case, so that Lines() holds just this case's line.
    engine::LogCapture log;
    KLogger(std::string(c.name)).InfoFormat("{0} singleton set.", "AudioController");
    EXPECT_EQ(log.Lines(), (std::vector<LogLine>{{LogLevel::Info, c.expected}}));
  }
}

TEST_F(KLoggerTest, EachFormatWritesAtItsLevelWithPositionalArguments) {
  Use(true, false);
  const KLogger logger(typeid(demo::Singletons));
  engine::LogCapture log;
  logger.InfoFormat("{0} of {1}", 3, "x");
  // Placeholders go by index, not by order of appearance, and may repeat: 1 and 2 come out as
  // 2-1-2.
  logger.WarningFormat("{1}-{0}-{1}", 1, 2);
  logger.ErrorFormat("no arguments");
  EXPECT_EQ(log.Lines(), (std::vector<LogLine>{{LogLevel::Info, "[Singletons]: 3 of x"},
                                               {LogLevel::Warning, "[Singletons]: 2-1-2"},
                                               {LogLevel::Error, "[Singletons]: no arguments"}}));
}

TEST_F(KLoggerTest, PlaceholderBeyondTheArgumentsIsReportedNotThrown) {
  const KLogger logger(typeid(demo::Singletons));
  engine::LogCapture log;
  EXPECT_NO_THROW(logger.WarningFormat("{0} and {1}", "only one"));
  EXPECT_EQ(log.Texts(LogLevel::Error).size(), 1u);
  // The message is not lost: the raw format still goes out at its own level, with the prefix,
  // beside the one error line.
  EXPECT_EQ(log.Texts(LogLevel::Warning), std::vector<std::string>{"[Singletons]: {0} and {1}"});
}

}  // namespace
