// Kills the running program (SIGKILL: no handler, no flush, no goodbye) at
// many moments, some of them in the middle of writing its files, and checks
// that the data folder always loads as a whole: the old state or a newer
// one, never a damaged store; and that a store moved aside stays on disk.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "RunProgram.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/PrefsStore.h"
#include "game/clients/GPGSIds.h"
#include "game/profile/ScoreController.h"
#include "services/LocalGameServices.h"
#include "support/TempFolder.h"
#include "toolkit/Encryption.h"


namespace {

using dropshaft::ScoreController;
using dropshaft::test::TempFolder;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// When to kill a run: `after` the moment the program has begun writing its
// n-th preference store (its temporary file made, not yet renamed), so the
// kill lands somewhere in the write, the sync or the rename; or after a
// delay, when that comes first.
struct KillPoint {
  std::chrono::microseconds delay{0};
  int onWrite = 0;  // 0: by delay only
  std::chrono::microseconds after{0};
};

struct RunEnd {
  bool killed = false;     // false: it ended by itself first
  bool inFlush = false;    // it was killed in the middle of writing a file
  int exitCode = -1;
};

bool IsTemporary(const fs::path& p) {
  const std::string name = p.filename().string();
  return name.rfind(".prefs.json.tmp-", 0) == 0 || name.rfind(".services.json.tmp-", 0) == 0;
}

std::set<std::string> TemporaryFiles(const fs::path& folder) {
  std::set<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (IsTemporary(it->path())) names.insert(it->path().filename().string());
  return names;
}

std::vector<fs::path> MovedAside(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().find(".corrupt-") != std::string::npos) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

// Starts the program headless with the autopilot on `data`, playing `runs`
// games (or ten hours of game time: several seconds of the machine's, where
// one hour now takes well under the one second a kill may wait), and kills
// it at `when` unless it ends first. The folder is watched with
// inotify, so a kill on a write is sent the moment the temporary file is
// made, while its bytes are being written and synced.
RunEnd RunAndKill(const fs::path& data, std::uint64_t seed, KillPoint when, int runs = 1000) {
  const std::vector<std::string> args{DROPSHAFT_PROGRAM, "--headless",  "--autoplay",  "--fixed-dt",
                                      "--seconds",       "36000",       "--runs",      std::to_string(runs),
                                      "--seed",          std::to_string(seed),         "--data-dir",
                                      data.string(),     "--log-level", "error"};

  RunEnd end;
  fs::create_directories(data);
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (watch < 0 || inotify_add_watch(watch, data.c_str(), IN_CREATE) < 0) {
    ADD_FAILURE() << "cannot watch " << data;
    if (watch >= 0) close(watch);
    return end;
  }
  // Temporary files left by earlier kills are not this run's writes.
  const std::set<std::string> leftOver = TemporaryFiles(data);

  const pid_t pid = dropshaft::test::SpawnQuietly(args);
  if (pid == -1) {
    close(watch);
    ADD_FAILURE() << "cannot start " << DROPSHAFT_PROGRAM;
    return end;
  }

  const auto started = Clock::now();
  int writes = 0;
  std::optional<Clock::time_point> writeSeen;
  int status = 0;
  for (;;) {
    if (waitpid(pid, &status, WNOHANG) == pid) {
      end.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      break;
    }
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = read(watch, buffer, sizeof buffer)) > 0;) {
      for (char* p = buffer; p < buffer + n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(p);
        if (event->len > 0 && std::string_view(event->name).rfind(".prefs.json.tmp-", 0) == 0) ++writes;
        p += sizeof(inotify_event) + event->len;
      }
    }
    if (when.onWrite > 0 && writes >= when.onWrite && !writeSeen) writeSeen = Clock::now();
    const bool byWrite = writeSeen && Clock::now() - *writeSeen >= when.after;
    const bool byTime = Clock::now() - started >= when.delay;
    if (byWrite || byTime) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      end.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
      if (!end.killed) end.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      break;
    }
    if (writeSeen) continue;  // spin: the kill is due within microseconds
    pollfd ready{watch, POLLIN, 0};
    poll(&ready, 1, 1);  // a new file, or a millisecond
  }
  close(watch);
  // A temporary file that this run made and did not rename: the kill came
  // in the middle of a write.
  for (const auto& name : TemporaryFiles(data))
    if (leftOver.count(name) == 0) end.inFlush = true;
  return end;
}

// What the data folder holds, as the game would load it next time.
struct Loaded {
  std::map<std::string, nlohmann::json> prefs;  // empty: no prefs.json
  bool prefsClean = true;                        // loaded without being moved aside
  bool servicesClean = true;
  int best = 0;
  bool bestStored = false;  // both entries of the best score are in the file
  int unlocked = 0;
};

// The names the best score's two entries are stored under.
std::array<std::string, 2> ScoreEntryNames() {
  // The secret the program and ScoreController choose: the environment's, when valid.
  const char* env = std::getenv(ScoreController::ScoreSecretEnvironmentVariable);
  const std::string secret = ScoreController::ParseScoreSecret(env != nullptr ? env : "")
                                 .value_or(std::string(ScoreController::DEFAULT_SCORE_SECRET));
  return {Velmora::Encryption::EncryptString(ScoreController::key, secret),
          Velmora::Encryption::EncryptString(ScoreController::hashKey, secret)};
}

// Removes the stored best score (as the game writes the store: whole and
// atomically), so that the next run has a new best to write at its first
// lost ball.
// The best run goes with the best score it stood for: a best-run.json that
// claims more than the protected best is a file that lies.
void ForgetBestScore(const fs::path& data) {
  engine::PrefsStore store(data);
  for (const auto& name : ScoreEntryNames()) store.DeleteKey(name);
  ASSERT_TRUE(store.Flush());
  fs::remove(data / "best-run.json");
}

// Loads a copy of the folder's two stores in this process, the way the game
// does at start, so loading a damaged copy cannot change the folder itself.
Loaded LoadCopy(const fs::path& data) {
  TempFolder copy;
  for (const char* name : {"prefs.json", "services.json"})
    if (fs::exists(data / name)) fs::copy_file(data / name, copy / name);

  Loaded loaded;
  if (fs::exists(copy / "prefs.json")) {
    const auto doc = nlohmann::json::parse(TempFolder::ReadText(copy / "prefs.json"), nullptr, false);
    if (doc.is_object()) loaded.prefs = doc.get<std::map<std::string, nlohmann::json>>();
  }
  const auto names = ScoreEntryNames();
  loaded.bestStored = loaded.prefs.count(names[0]) > 0 && loaded.prefs.count(names[1]) > 0;
  {
    engine::PrefsStore store(copy.Path());
    engine::ScopedPlayerPrefs use(store);
    ScoreController::Forget();
    loaded.best = ScoreController::Score();
    ScoreController::Forget();
  }
  {
    services::LocalGameServicesOptions options;
    options.catalog = dropshaft::GPGSIds::Catalog();
    options.dataFolder = copy.Path();
    services::LocalGameServices service(std::move(options));
    for (const auto& row : service.AchievementRows()) loaded.unlocked += row.unlocked ? 1 : 0;
  }
  for (const auto& aside : MovedAside(copy.Path())) {
    const std::string name = aside.filename().string();
    if (name.rfind("prefs.json", 0) == 0) loaded.prefsClean = false;
    if (name.rfind("services.json", 0) == 0) loaded.servicesClean = false;
  }
  return loaded;
}

// The kill points of one loop: delays spread over a run's first few hundred
// milliseconds, very short ones that land while it starts, and kills within
// the first or second write of the preference store, from the moment it
// begins to some milliseconds later (a write with its syncs lasts about that
// long on a disk).
std::vector<KillPoint> KillPoints(int count) {
  std::vector<KillPoint> points;
  for (int i = 0; i < count; ++i) {
    KillPoint p;
    switch (i % 3) {
      case 0: p.delay = std::chrono::microseconds(1000 + 23'000 * (i / 3)); break;   // 1 ms .. ~300 ms
      case 1:  // inside a flush, or at a second when there is none
        p.onWrite = 1 + (i / 3) % 2;
        p.after = std::chrono::microseconds(std::array{0, 300, 1000, 2500, 5000, 9000}[(i / 3) % 6]);
        p.delay = std::chrono::seconds(1);
        break;
      default: p.delay = std::chrono::microseconds(150'000 + 37'000 * (i / 3)); break;  // later in the run
    }
    points.push_back(p);
  }
  return points;
}

class CrashSafety : public ::testing::Test {
 protected:
  void TearDown() override { ScoreController::Forget(); }
  TempFolder scratch;
  fs::path data = scratch / "data";
};

TEST_F(CrashSafety, AKilledRunLeavesTheOldOrANewerStoreNeverABrokenOne) {
  // A whole run first, which ends by itself: settings and a best score stored.
  const RunEnd first = RunAndKill(data, 1, KillPoint{std::chrono::seconds(60)}, 1);
  ASSERT_FALSE(first.killed) << "a one-run autopilot game ends within seconds";
  ASSERT_EQ(first.exitCode, 0);
  Loaded old = LoadCopy(data);
  ASSERT_TRUE(old.bestStored);
  ASSERT_GT(old.best, 0) << "the first run stored a best score";
  ASSERT_TRUE(old.prefs.count("music") > 0 && old.prefs.count("loggedIn") > 0) << "settings were stored";

  int killed = 0, inFlush = 0;
  std::uint64_t seed = 2;
  for (const KillPoint& point : KillPoints(36)) {
    // Every other run starts without a best score, so that it writes one.
    if (seed % 2 == 0) {
      ForgetBestScore(data);
      old = LoadCopy(data);
      ASSERT_FALSE(old.bestStored);
    }
    const RunEnd end = RunAndKill(data, seed++, point);
    killed += end.killed ? 1 : 0;
    inFlush += end.inFlush ? 1 : 0;
    if (!end.killed) {
      EXPECT_EQ(end.exitCode, 0);
    }
    const std::string where = "after the run with seed " + std::to_string(seed - 1) +
                              (end.inFlush ? " (killed while writing)" : "");

    ASSERT_TRUE(fs::exists(data / "prefs.json")) << where;
    const Loaded now = LoadCopy(data);
    EXPECT_TRUE(now.prefsClean) << "prefs.json was damaged " << where;
    EXPECT_TRUE(now.servicesClean) << "services.json was damaged " << where;
    EXPECT_TRUE(MovedAside(data).empty()) << "the game found a damaged store " << where;
    // The old state or a newer one: nothing stored is lost, the best score
    // still checks out and never goes down, unlocked achievements stay.
    for (const auto& [key, value] : old.prefs) {
      ASSERT_EQ(now.prefs.count(key), 1u) << key << " lost " << where;
      EXPECT_EQ(now.prefs.at(key).type(), value.type()) << key << " " << where;
    }
    EXPECT_GE(now.best, old.best) << where;
    if (now.bestStored) {
      EXPECT_GT(now.best, 0) << "the best score's entries do not check out " << where;
    }
    EXPECT_GE(now.unlocked, old.unlocked) << where;
    old = now;
  }
  EXPECT_EQ(killed, 36) << "every run is killed: none plays its ten hours in the time";
  // Not asserted (it depends on the machine's timing), but shown: how many
  // kills landed while a file was being written.
  RecordProperty("kills", killed);
  RecordProperty("kills_while_writing", inFlush);
  std::printf("[ info     ] %d kills, %d of them while a file was being written\n", killed, inFlush);
}

TEST_F(CrashSafety, AStoreMovedAsideStaysOnDiskThroughKills) {
  const std::string damagedPrefs = "{\"music\": 1, \"sound\": ";  // cut off mid-write by some other program
  const std::string damagedServices = "[not records]";
  fs::create_directories(data);
  TempFolder::WriteText(data / "prefs.json", damagedPrefs);
  TempFolder::WriteText(data / "services.json", damagedServices);

  // Where each damaged file's bytes are: still in place, or moved aside.
  auto placesOf = [&](const std::string& name, const std::string& bytes) {
    std::vector<fs::path> places;
    if (fs::exists(data / name) && TempFolder::ReadText(data / name) == bytes) places.push_back(data / name);
    for (const auto& aside : MovedAside(data))
      if (aside.filename().string().rfind(name + ".corrupt-", 0) == 0 && TempFolder::ReadText(aside) == bytes)
        places.push_back(aside);
    return places;
  };

  std::set<fs::path> everAside;
  std::uint64_t seed = 100;
  for (const KillPoint& point : KillPoints(12)) {
    RunAndKill(data, seed++, point);
    const std::string where = "after the run with seed " + std::to_string(seed - 1);
    EXPECT_EQ(placesOf("prefs.json", damagedPrefs).size(), 1u) << where;
    EXPECT_EQ(placesOf("services.json", damagedServices).size(), 1u) << where;
    for (const auto& aside : MovedAside(data)) everAside.insert(aside);
    for (const auto& aside : everAside) EXPECT_TRUE(fs::exists(aside)) << aside << " went " << where;
    // Once moved aside, the store in place is a whole one (or none yet).
    const auto places = placesOf("prefs.json", damagedPrefs);
    if (!places.empty() && places.front() != data / "prefs.json") {
      EXPECT_TRUE(LoadCopy(data).prefsClean) << where;
    }
  }
  EXPECT_EQ(everAside.size(), 2u) << "each damaged store was moved aside once, and only once";
}

}  // namespace
