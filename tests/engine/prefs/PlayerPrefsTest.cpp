/*
 * Checks the static PlayerPrefs front against a PrefsStore held by the test, so a call can be
 * confirmed on the store itself. The current store is shared static state: ScopedPlayerPrefs
 * installs one for the length of a scope and then puts the previous one back. With no store in
 * place, the calls tested here throw std::logic_error.
 */
#include "engine/prefs/PlayerPrefs.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using engine::PlayerPrefs;
using engine::PrefsStore;
using engine::ScopedPlayerPrefs;

TEST(PlayerPrefs, ForwardsEveryOperationToTheCurrentStore) {
  PrefsStore store;
  ScopedPlayerPrefs use(store);

  PlayerPrefs::SetInt("music", 1);
  PlayerPrefs::SetString("name", "x");
  EXPECT_EQ(store.GetInt("music"), 1);
  EXPECT_EQ(store.GetString("name"), "x");
  EXPECT_TRUE(PlayerPrefs::HasKey("music"));
  EXPECT_EQ(PlayerPrefs::GetInt("music"), 1);
  EXPECT_EQ(PlayerPrefs::GetInt("missing", 4), 4);
  EXPECT_EQ(PlayerPrefs::GetString("name"), "x");
  EXPECT_EQ(PlayerPrefs::GetString("missing", "d"), "d");
  EXPECT_TRUE(PlayerPrefs::Flush());
  EXPECT_FALSE(store.Dirty());

  PlayerPrefs::DeleteKey("music");
  EXPECT_FALSE(store.HasKey("music"));
  PlayerPrefs::DeleteAll();
  EXPECT_FALSE(store.HasKey("name"));
}

TEST(PlayerPrefs, ScopedStoreRestoresThePreviousOne) {
  PrefsStore outer, inner;
  ScopedPlayerPrefs useOuter(outer);
  {
    ScopedPlayerPrefs useInner(inner);
    PlayerPrefs::SetInt("k", 2);
  }
  // The inner scope has ended, so this write has to reach outer. Using one key with two values, 2
  // and 1, shows which store took which write.
  PlayerPrefs::SetInt("k", 1);
  EXPECT_EQ(inner.GetInt("k"), 2);
  EXPECT_EQ(outer.GetInt("k"), 1);
  EXPECT_EQ(PlayerPrefs::Current(), &outer);
}

TEST(PlayerPrefs, UseWithoutAStoreFailsLoudly) {
  PlayerPrefs::Use(nullptr);
  EXPECT_THROW(PlayerPrefs::GetInt("music"), std::logic_error);
  EXPECT_THROW(PlayerPrefs::SetInt("music", 1), std::logic_error);
  EXPECT_THROW(PlayerPrefs::Flush(), std::logic_error);
  try {
    PlayerPrefs::HasKey("music");
    FAIL() << "no exception";
  } catch (const std::logic_error& e) {
    EXPECT_NE(std::string(e.what()).find("PlayerPrefs::Use"), std::string::npos);
  }
}

}  // namespace
