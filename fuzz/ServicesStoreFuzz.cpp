// The local game service's records file ("services.json") on arbitrary
// contents. Whatever the file holds, loading must not crash; the file must
// be moved aside exactly when it is not a whole records file (judged here,
// independently of the service); a whole one must show as it was; and after
// a change and a flush, what was written must load again whole: the same
// records, nothing more moved aside.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "fuzz/support/DuplicateKeys.h"
#include "fuzz/support/LogLines.h"
#include "fuzz/support/ScratchFolder.h"
#include "engine/prefs/JsonFileStore.h"
#include "services/LocalGameServices.h"

namespace {

namespace fs = std::filesystem;
using services::LocalGameServices;
using Json = nlohmann::json;

// Short ids, so the fuzzer finds them (the seeds use them too).
constexpr const char* kPlain = "A";
constexpr const char* kSteps = "S";
constexpr const char* kBoard = "B";

fs::path g_folder;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "ServicesStoreFuzz: %s\n", what);
  std::abort();
}

bool Int64(const Json& v) {
  if (v.is_number_unsigned()) return v.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<std::int64_t>::max());
  return v.is_number_integer();
}

bool NonNegativeInt(const Json& v) {
  if (v.is_number_unsigned()) return v.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<int>::max());
  return v.is_number_integer() && v.get<std::int64_t>() >= 0 && v.get<std::int64_t>() <= std::numeric_limits<int>::max();
}

// Whether arrays and objects nest deeper than `limit`, walked on the parsed
// document (never more than `limit` + 1 calls deep).
bool DeeperThan(const Json& v, int limit) {
  if (!v.is_structured()) return false;
  if (limit == 0) return true;
  for (const auto& child : v)
    if (DeeperThan(child, limit - 1)) return true;
  return false;
}

// Whether the text is a whole records file, by the format alone.
bool WholeRecordsFile(const std::string& text) {
  if (text.size() > engine::JsonFileStoreDef::DefaultMaxBytes) return false;
  // JSON text has no NUL byte; the parser would stop at one and call the
  // rest fine.
  if (text.find('\0') != std::string::npos) return false;
  // A store names each key once; a file that does not is damaged.
  if (fuzzing::NamesAKeyTwice(text)) return false;
  Json doc;
  try {
    doc = Json::parse(text);
  } catch (const Json::exception&) {
    return false;
  }
  if (!doc.is_object() || DeeperThan(doc, engine::JsonFileStoreDef::DefaultMaxDepth)) return false;
  if (doc.contains("achievements")) {
    const Json& list = doc["achievements"];
    if (!list.is_object()) return false;
    for (const auto& entry : list) {
      if (!entry.is_object() || !entry.contains("steps") || !entry.contains("unlocked")) return false;
      if (!NonNegativeInt(entry["steps"]) || !entry["unlocked"].is_boolean()) return false;
    }
  }
  if (doc.contains("leaderboards")) {
    const Json& boards = doc["leaderboards"];
    if (!boards.is_object()) return false;
    for (const auto& board : boards) {
      if (!board.is_array()) return false;
      for (const auto& e : board) {
        if (!e.is_object() || !e.contains("player") || !e.contains("score") || !e.contains("date")) return false;
        if (!e["player"].is_string() || !e["date"].is_string() || !Int64(e["score"])) return false;
      }
    }
  }
  return true;
}

services::LocalGameServicesOptions Options() {
  services::LocalGameServicesOptions o;
  o.catalog.achievements = {{kPlain, "Plain", 0}, {kSteps, "Steps", 3}};
  o.catalog.leaderboards = {{kBoard, "Best"}};
  o.dataFolder = g_folder;
  o.playerName = "P";
  o.signInFrames = 1;
  o.avatarFrames = 1 << 20;  // never: drawing the avatar is not what is tested
  o.today = [] { return std::string("2025-01-01"); };
  return o;
}

void SignIn(LocalGameServices& s) {
  s.Initialize(s.ConfigureDefault());
  s.Activate();
  bool ok = false;
  s.Authenticate([&ok](bool success) { ok = success; });
  for (int i = 0; i < 3; ++i) s.Update(0.0f);
  if (!ok) Fail("the local sign-in failed");
}

// What the service shows of its records: every achievement row and the
// whole leaderboard.
struct Shown {
  std::vector<LocalGameServices::AchievementRow> achievements;
  std::vector<LocalGameServices::LeaderboardRow> board;
  bool operator==(const Shown& o) const {
    if (achievements.size() != o.achievements.size() || board.size() != o.board.size()) return false;
    for (std::size_t i = 0; i < achievements.size(); ++i) {
      const auto &a = achievements[i], &b = o.achievements[i];
      if (a.id != b.id || a.unlocked != b.unlocked || a.currentSteps != b.currentSteps) return false;
    }
    for (std::size_t i = 0; i < board.size(); ++i) {
      const auto &a = board[i], &b = o.board[i];
      if (a.rank != b.rank || a.player != b.player || a.score != b.score || a.date != b.date) return false;
    }
    return true;
  }
};

Shown Show(LocalGameServices& s) {
  Shown shown;
  shown.achievements = s.AchievementRows();
  s.ShowLeaderboard(kBoard);
  shown.board = s.LeaderboardRows(std::numeric_limits<std::size_t>::max());
  s.CloseScreen();
  return shown;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::Log::Init(engine::LogLevel::Off);
  fuzzing::ScratchFolder::Make("services");
  g_folder = fuzzing::ScratchFolder::Path();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  engine::LogCapture log;
  fuzzing::ScratchFolder::Clear();
  {
    std::ofstream out(g_folder / LocalGameServices::FileName, std::ios::binary);
    out << text;
  }
  const bool whole = WholeRecordsFile(text);

  Shown before;
  {
    LocalGameServices s(Options());
    const bool movedAside = !fs::exists(g_folder / LocalGameServices::FileName);
    if (movedAside == whole) Fail(whole ? "a whole records file was moved aside" : "a damaged file was kept");
    if (fuzzing::ScratchFolder::FileCount() != 1) Fail("loading left other than one file");
    SignIn(s);
    // Changes, so that the flush writes the records anew unless the file
    // already held them all.
    s.IncrementAchievement(kSteps, 1);
    s.ReportScore(std::numeric_limits<std::int64_t>::max(), kBoard, {});
    s.UnlockAchievement(kPlain);
    s.Update(0.0f);
    if (!s.Flush()) Fail("the flush failed");
    before = Show(s);
  }
  const std::size_t files = fuzzing::ScratchFolder::FileCount();
  LocalGameServices again(Options());
  SignIn(again);
  if (fuzzing::ScratchFolder::FileCount() != files) Fail("the file we wrote was judged damaged and moved aside");
  if (!(Show(again) == before)) Fail("the records read back differ from those written");
  if (!fuzzing::EveryLineIsOneLine(log)) Fail("a log line that is not one printable line");
  return 0;
}
