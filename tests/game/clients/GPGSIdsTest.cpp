/*
 * Checks the generated identifier constants and the achievement catalog against the JSON
 * configuration. Both tests parse the file afresh through one helper and share no other state. The
 * first compares constants with entries by position, the second looks achievements up by id and
 * compares name and step count. Adding, removing or reordering entries in the configuration
 * therefore has to be matched by the table and the counts written here.
 */
#include "game/clients/GPGSIds.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <vector>

namespace {

using dropshaft::GPGSIds;

// The generated header must say what the configuration file says: read the
// file here independently of the CMake step that wrote the header.
nlohmann::json Config() {
  std::ifstream in(std::string(DROPSHAFT_SOURCE_DIR) + "/game/clients/gpgs_ids.json");
  return nlohmann::json::parse(in);
}

TEST(GPGSIds, TwelveConstantsInDeclarationOrderMatchTheConfiguration) {
  const std::vector<std::pair<const char*, const char*>> constants = {
      {"achievement_donator", GPGSIds::achievement_donator},
      {"achievement_champion", GPGSIds::achievement_champion},
      {"achievement_easy_peasy", GPGSIds::achievement_easy_peasy},
      {"achievement_holy_shi", GPGSIds::achievement_holy_shi},
      {"leaderboard_top_score", GPGSIds::leaderboard_top_score},
      {"achievement_ad_watcher", GPGSIds::achievement_ad_watcher},
      {"achievement_try_hard", GPGSIds::achievement_try_hard},
      {"achievement_almost_pro", GPGSIds::achievement_almost_pro},
      {"achievement_find_easter_egg", GPGSIds::achievement_find_easter_egg},
      {"achievement_pledger", GPGSIds::achievement_pledger},
      {"achievement_first_steps", GPGSIds::achievement_first_steps},
      {"achievement_try_harder", GPGSIds::achievement_try_harder},
  };
  // Declared without a reference, so the array is copied out of the temporary document and
  // outlives this statement.
  const auto config = Config()["identifiers"];
  // Must be fatal: the loop indexes config by the table's positions, and a const JSON array does
  // not check its bounds.
  ASSERT_EQ(config.size(), constants.size());
  for (std::size_t i = 0; i < constants.size(); ++i) {
    SCOPED_TRACE(constants[i].first);
    EXPECT_EQ(config[i]["constant"], constants[i].first);
    EXPECT_EQ(config[i]["id"], constants[i].second);
    // Catches an id that was cut or padded in the configuration itself, where header and file
    // would still agree.
    EXPECT_EQ(std::string(constants[i].second).size(), 18u);
  }
}

TEST(GPGSIds, CatalogHasTheElevenAchievementsAndTheLeaderboard) {
  const auto catalog = GPGSIds::Catalog();
  ASSERT_EQ(catalog.achievements.size(), 11u);
  ASSERT_EQ(catalog.leaderboards.size(), 1u);
  EXPECT_EQ(catalog.leaderboards[0].id, GPGSIds::leaderboard_top_score);

  // The three achievements that a watched video increments are incremental;
  // the score and easter-egg achievements are plain.
  for (const char* id : {GPGSIds::achievement_donator, GPGSIds::achievement_ad_watcher, GPGSIds::achievement_pledger}) {
    // Must be fatal, because the next line dereferences the result.
    ASSERT_NE(catalog.FindAchievement(id), nullptr);
    EXPECT_TRUE(catalog.FindAchievement(id)->Incremental());
  }
  for (const char* id : {GPGSIds::achievement_champion, GPGSIds::achievement_first_steps,
                         GPGSIds::achievement_find_easter_egg, GPGSIds::achievement_try_harder}) {
    ASSERT_NE(catalog.FindAchievement(id), nullptr);
    EXPECT_FALSE(catalog.FindAchievement(id)->Incremental());
  }
  // A named copy: a range-for over a member of a temporary reads freed memory.
  const auto config = Config();
  for (const auto& entry : config["identifiers"]) {
    if (entry["kind"] != "achievement") continue;
    const auto* def = catalog.FindAchievement(entry["id"].get<std::string>());
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->name, entry["name"]);
    // An entry without a step count stands for 0, so the catalog must hold 0 for it too.
    EXPECT_EQ(def->totalSteps, entry.value("steps", 0));
  }
}

}  // namespace
