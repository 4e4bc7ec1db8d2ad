#include <gtest/gtest.h>

#include "engine/base/Log.h"

// Tests assert on exact log lines through LogCapture; the console stays quiet
// unless DROPSHAFT_TEST_LOG is set, so a failing test's own output is readable.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  engine::Log::Init(std::getenv("DROPSHAFT_TEST_LOG") != nullptr ? engine::LogLevel::Info
                                                                 : engine::LogLevel::Off);
  return RUN_ALL_TESTS();
}
