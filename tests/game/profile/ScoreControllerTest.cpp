/*
 * Checks how the best score is kept in the preferences: as two encrypted entries, the decimal text
 * and a keyed hash of it, which load as 0 when they do not hold up. Two small helpers build the
 * expected entries, and one group of tests has python3 and openssl confirm the format
 * independently. ScoreController keeps its score and secret between calls for the whole process,
 * so tests use Forget() to start clean and to force a new load. Later groups cover reporting to
 * the leaderboard, where the secret comes from, and what is on disk after a kill or a loss of
 * focus.
 */
#include "game/profile/ScoreController.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "engine/base/ArgumentErrors.h"
#include "engine/prefs/Persistence.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/PrefsStore.h"
#include "game/clients/Clients.h"
#include "game/clients/GPGSIds.h"
#include "services/testing/FakeGameServices.h"
#include "services/testing/FakeRewardedAds.h"
#include "support/TempFolder.h"
#include "support/TestWorld.h"
#include "toolkit/Encryption.h"

namespace {

using dropshaft::ScoreController;
using engine::LogLevel;
using engine::PrefsStore;
using Velmora::Encryption;

constexpr std::string_view kSecret = ScoreController::DEFAULT_SCORE_SECRET;
// The equal length lets it pass as a valid secret, so tests that use it differ from the normal
// case by the key alone.
constexpr std::string_view kOtherSecret = "another-secret";  // 14 characters as well

// The same text and secret give the same result under one salt. That is what lets the entry names
// be encrypted too and still be looked up.
std::string E(std::string_view text, std::string_view secret = kSecret) {
  return Encryption::EncryptString(text, secret);
}
// The HMAC-SHA256 of the decimal text, keyed with the secret and written as 64 hex digits. Note
// the order of arguments: HMACHash takes the secret first, EncryptString the text first.
std::string H(std::string_view decimal, std::string_view secret = kSecret) {
  return Encryption::HMACHash(secret, decimal, "HMACSHA256", Velmora::HashStringFormat::HEXIT);
}

// Every test starts from a forgotten score, the built-in secret and salt
// (whatever the environment says), and its own store.
class ScoreStore : public ::testing::Test {
 protected:
  // Forget() also drops a secret set from code, so the secret has to be set after it. The members
  // already exist when this body runs, so the store is in use by then.
  ScoreStore() {
    ScoreController::Forget();
    ScoreController::SetScoreSecret(kSecret);
    Encryption::SetKeySalt(Encryption::DEFAULT_KEY_SALT);
  }
  // The body runs before the members are destroyed, so the score is forgotten while its store
  // still exists. The salt is process-wide and is handed back as well.
  ~ScoreStore() override {
    ScoreController::Forget();
    Encryption::ResetKeySalt();
  }

  // The next use of the class loads again from the store.
  int Reload() {
    // A best that was never saved is lost here, which tests use to tell memory from store. The
    // secret goes with it and must be set again before the next use.
    ScoreController::Forget();
    ScoreController::SetScoreSecret(kSecret);
    return ScoreController::Score();
  }

  // Writes a valid pair directly, without ScoreController's rule that only a higher score counts.
  // The hash is taken over the plain decimal and then encrypted itself. The store is left dirty,
  // and a score already loaded does not change until Reload().
  void Store(int score) {
    const std::string decimal = std::to_string(score);
    store.SetString(E("score"), E(decimal));
    store.SetString(E("hash"), E(H(decimal)));
  }

  engine::LogCapture log;
  PrefsStore store;
  // Declared after the store it points to, so it is destroyed first and the preferences never
  // refer to a dead store.
  engine::ScopedPlayerPrefs use{store};
};

// ------------------------------------------------------------------ stored format

TEST_F(ScoreStore, AFreshInstallHasNoBestScoreAndAFirstNewBestIsStored) {
  EXPECT_EQ(ScoreController::Score(), 0);
  EXPECT_FALSE(store.Dirty()) << "loading writes nothing";

  ScoreController::SetScore(12, true);
  EXPECT_EQ(ScoreController::Score(), 12);
  // The exact texts are compared because they are the stored format: other names, another cipher
  // or another hash would make the scores players already have load as 0.
  EXPECT_EQ(store.GetString(E("score")), E("12"));
  EXPECT_EQ(store.GetString(E("hash")), E(H("12")));
  EXPECT_EQ(Reload(), 12);
}

TEST_F(ScoreStore, EntryLengthsFollowTheCipherBlocks) {
  // The middle values sit on either side of a cipher block boundary. "9999999" fits one block of
  // 16 bytes, 24 Base64 characters; "10000000" needs two, 32 bytes or 44 characters. This fits two
  // bytes per character plus padding. The 64 hash digits then make 128 bytes and a padding block,
  // 144 bytes or 192 characters.
  for (int score : {0, 9999999, 10000000, 2147483647}) {
    Store(0);  // any old entries are overwritten below
    ScoreController::Forget();
    ScoreController::SetScoreSecret(kSecret);
    ScoreController::SetScore(score, true);
    // For 0 the call above has nothing higher to record, so the save is asked for explicitly.
    ScoreController::SaveScore();
    const std::string name = E("score");
    EXPECT_EQ(name.size(), 24u);
    EXPECT_EQ(E("hash").size(), 24u);
    EXPECT_EQ(store.GetString(name).size(), score < 10000000 ? 24u : 44u) << score;
    EXPECT_EQ(store.GetString(E("hash")).size(), 192u);
    EXPECT_EQ(Reload(), score);
  }
}

TEST_F(ScoreStore, OnlyAHigherScoreChangesAnythingAndOnlyASaveWritesIt) {
  Store(30);
  EXPECT_EQ(ScoreController::Score(), 30);
  // Store() left the store dirty; flushing it means a later Dirty() can only come from SetScore.
  ASSERT_TRUE(store.Flush());

  ScoreController::SetScore(30, true);
  ScoreController::SetScore(5, true);
  EXPECT_EQ(ScoreController::Score(), 30);
  EXPECT_FALSE(store.Dirty()) << "an equal or lower score writes nothing, even with save";

  ScoreController::SetScore(40, false);
  EXPECT_EQ(ScoreController::Score(), 40);
  EXPECT_FALSE(store.Dirty()) << "without save the new best stays in memory";
  EXPECT_EQ(Reload(), 30);

  // After the reload the best is 30 again, so 40 counts as higher once more, and this time the
  // save writes it.
  ScoreController::SetScore(40, false);
  ScoreController::SaveScore();
  EXPECT_EQ(Reload(), 40);
}

// A replay's best score lives in memory: the store (here one holding a best
// of 30) is neither read nor written, and no key is derived, until Forget.
TEST_F(ScoreStore, AScoreKeptInMemoryNeverTouchesTheStoreOrDerivesAKey) {
  Store(30);
  ASSERT_TRUE(store.Flush());
  // Store() above has already derived keys. Without dropping them, a use of the cipher could be
  // served from the kept keys and the counter would not show it.
  Encryption::ForgetDerivedKeys();
  const std::uint64_t derivations = Encryption::KeyDerivationsForTesting();
  // Has to come before the first read of the score, which would otherwise load the stored 30.
  ScoreController::KeepInMemory();
  EXPECT_EQ(ScoreController::Score(), 0) << "the stored best is not read";
  ScoreController::SetScore(12, true);
  ScoreController::SaveScore();
  EXPECT_EQ(ScoreController::Score(), 12);
  ScoreController::SetScore(7, true);
  EXPECT_EQ(ScoreController::Score(), 12);
  EXPECT_FALSE(store.Dirty()) << "nothing is written";
  EXPECT_EQ(Encryption::KeyDerivationsForTesting(), derivations);

  EXPECT_EQ(Reload(), 30) << "after Forget the store is the player's again";
}

// ------------------------------------------------------------------ every failure loads 0

struct DamageCase {
  // Becomes part of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  // Changes a store that holds a valid best score of 12.
  std::function<void(PrefsStore&)> damage;
};

// GoogleTest finds this by argument lookup and prints the name for a failing case; otherwise it
// would dump the struct's bytes.
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class DamagedStore : public ScoreStore, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedStore, LoadsZeroWithoutThrowingAndLeavesTheEntries) {
  Store(12);
  GetParam().damage(store);
  // Clears the dirty mark left by the damage, so the check below sees only what loading does.
  ASSERT_TRUE(store.Flush());

  // Starts at -1, so a 0 can only have come from Score() and not from a call that threw.
  int score = -1;
  EXPECT_NO_THROW(score = ScoreController::Score());
  EXPECT_EQ(score, 0);
  EXPECT_FALSE(store.Dirty()) << "a failed check deletes and rewrites nothing";
  EXPECT_TRUE(log.Lines().empty()) << "a failed check is silent";

  // The next new best replaces whatever was there.
  ScoreController::SetScore(3, true);
  // Reads the pair back through the full check, so leftovers of the damage must not have spoiled
  // the new entries.
  EXPECT_EQ(Reload(), 3);
}

// The cases cover missing entries, hashes that do not match, values that cannot be decoded or
// decrypted, and texts that are no acceptable score. Several of the last kind carry a hash made
// from the altered text, so the hash check passes and the reading of the number has to turn them
// down.
INSTANTIATE_TEST_SUITE_P(
    ScoreStore, DamagedStore,
    ::testing::Values(
        DamageCase{"NoEntriesAtAll", [](PrefsStore& s) { s.DeleteAll(); }},
        DamageCase{"HashEntryMissing", [](PrefsStore& s) { s.DeleteKey(E("hash")); }},
        DamageCase{"ScoreEntryMissing", [](PrefsStore& s) { s.DeleteKey(E("score")); }},
        DamageCase{"ScoreReplacedByAnotherNumber", [](PrefsStore& s) { s.SetString(E("score"), E("13")); }},
        DamageCase{"HashUnderAnotherSecret",
                   [](PrefsStore& s) { s.SetString(E("hash"), E(H("12", kOtherSecret))); }},
        DamageCase{"BothEntriesUnderAnotherSecret",
                   [](PrefsStore& s) {
                     // The pair written next is consistent in itself, but its names are encrypted
                     // under the other secret, so a lookup with the built-in one finds nothing.
                     s.DeleteAll();
                     s.SetString(E("score", kOtherSecret), E("12", kOtherSecret));
                     s.SetString(E("hash", kOtherSecret), E(H("12", kOtherSecret), kOtherSecret));
                   }},
        DamageCase{"ValuesEncryptedUnderAnotherSecret",
                   [](PrefsStore& s) {
                     // The names and the hash's own key are right here; only the encryption of the
                     // two values uses the wrong secret.
                     s.SetString(E("score"), E("12", kOtherSecret));
                     s.SetString(E("hash"), E(H("12"), kOtherSecret));
                   }},
        DamageCase{"HashInUpperCase",
                   [](PrefsStore& s) {
                     // The same digest in other letters: the hash is compared as text, so
                     // upper-case hex does not match. The cast to unsigned char is needed because
                     // toupper is undefined for negative values.
                     std::string upper = H("12");
                     for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                     s.SetString(E("hash"), E(upper));
                   }},
        DamageCase{"ScoreNotBase64", [](PrefsStore& s) { s.SetString(E("score"), "not*base64!"); }},
        DamageCase{"HashNotBase64", [](PrefsStore& s) { s.SetString(E("hash"), "%%%%"); }},
        DamageCase{"ScoreCiphertextOfFifteenBytes",
                   [](PrefsStore& s) { s.SetString(E("score"), "AAAAAAAAAAAAAAAAAAAA"); }},
        DamageCase{"HashCiphertextOfSeventeenBytes",
                   [](PrefsStore& s) { s.SetString(E("hash"), "AAAAAAAAAAAAAAAAAAAAAAA="); }},
        DamageCase{"ScoreEmptyText", [](PrefsStore& s) { s.SetString(E("score"), ""); }},
        DamageCase{"ScoreHeldAsAnInt", [](PrefsStore& s) { s.SetInt(E("score"), 12); }},
        DamageCase{"ScoreDecryptsToAWord",
                   [](PrefsStore& s) {
                     s.SetString(E("score"), E("twelve"));
                     s.SetString(E("hash"), E(H("twelve")));
                   }},
        DamageCase{"ScoreWithTrailingText",
                   [](PrefsStore& s) {
                     // A parser that stops at the first non-digit would read 12 here; the whole
                     // text has to be a number.
                     s.SetString(E("score"), E("12a"));
                     s.SetString(E("hash"), E(H("12a")));
                   }},
        DamageCase{"ScoreDecryptsToNothing",
                   [](PrefsStore& s) {
                     s.SetString(E("score"), E(""));
                     s.SetString(E("hash"), E(H("0")));
                   }},
        // Scores are never negative: an entry that says so was forged, even
        // with a matching hash.
        DamageCase{"NegativeScoreWithAMatchingHash",
                   [](PrefsStore& s) {
                     s.SetString(E("score"), E("-5"));
                     s.SetString(E("hash"), E(H("-5")));
                   }},
        // The same bytes under a second Base64 text: the last character
        // before "==" with one of its unused low bits set.
        DamageCase{"ScoreTextWithBitsBeyondItsLastByte",
                   [](PrefsStore& s) {
                     std::string text = E("12");
                     // Sixteen bytes make 24 characters ending in "==", so the last character that
                     // carries data is at index 21, which is 24 - 3.
                     const std::size_t last = text.size() - 3;
                     static const std::string alphabet =
                         "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
                     // That character holds two data bits and four unused ones, which the encoder
                     // leaves at zero. Setting the lowest turns "A" into "B" or "Q" into "R", so
                     // the text differs while a lenient decoder returns the same bytes.
                     text[last] = alphabet[alphabet.find(text[last]) | 1];
                     s.SetString(E("score"), text);
                   }},
        DamageCase{"ScoreOverflowsAnInt",
                   [](PrefsStore& s) {
                     // One more than the largest int. The hash matches, so the number must be
                     // refused for its range and neither wrapped nor cut down to 2147483647.
                     s.SetString(E("score"), E("2147483648"));
                     s.SetString(E("hash"), E(H("2147483648")));
                   }}),
    [](const ::testing::TestParamInfo<DamageCase>& p) { return std::string(p.param.name); });

TEST_F(ScoreStore, AStoredZeroLoadsAsZeroAndAnIntMaxAsItself) {
  Store(0);
  EXPECT_EQ(ScoreController::Score(), 0);
  // The 0 is already loaded, so the new entries are seen only through Reload(). As a failed load
  // gives 0 too, this half shows that a valid pair is really read.
  Store(2147483647);
  EXPECT_EQ(Reload(), 2147483647);
}

// ------------------------------------------------------------------ tools that are not ours

class ScoreOracle : public ScoreStore {
 protected:
  // Skipping in SetUp keeps the test body from running, so a machine without these tools reports a
  // skip and not a failure.
  void SetUp() override {
    if (std::system("command -v python3 >/dev/null 2>&1 && command -v openssl >/dev/null 2>&1") != 0)
      GTEST_SKIP() << "python3 and the openssl command are needed for the oracle";
  }

  // Runs the oracle script; `argument` is digits or Base64, quoted as is.
  static std::string Oracle(const std::string& command, const std::string& argument) {
    // The argument stands between single quotes in a shell command, so it must not contain one;
    // digits, Base64 and the plain words used here do not.
    const std::string line = "python3 '" DROPSHAFT_FIXTURES_DIR "/score_store/score_oracle.py' " + command + " '" +
                             argument + "'";
    FILE* pipe = popen(line.c_str(), "r");
    // Failures come back as texts in angle brackets, which the caller's comparison then shows in
    // its message.
    if (pipe == nullptr) return "<popen failed>";
    std::string out;
    std::array<char, 256> buffer{};
    while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe) != nullptr) out += buffer.data();
    if (pclose(pipe) != 0) return "<oracle failed>";
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
  }
};

TEST_F(ScoreOracle, AFixtureMadeWithHashlibAndOpensslLoadsAsItsScore) {
  dropshaft::test::TempFolder folder;
  // Works on a copy, so nothing the store does can change the fixture file itself.
  std::filesystem::copy_file(DROPSHAFT_FIXTURES_DIR "/score_store/prefs.json", folder / PrefsStore::FileName);
  PrefsStore fixture(folder.Path());
  // Takes over from the base fixture's store until the end of this test. The score has not been
  // read yet, so the first Score() loads from the copied file.
  engine::ScopedPlayerPrefs useFixture(fixture);
  EXPECT_EQ(ScoreController::Score(), 4217);
}

TEST_F(ScoreOracle, WhatWeWriteDecryptsWithThoseToolsToTheDecimalAndHmacTexts) {
  ScoreController::SetScore(987654321, true);

  const std::string scoreName = Oracle("encrypt", "score");
  const std::string hashName = Oracle("encrypt", "hash");
  // Finding the entry under a name the outside tool encrypted shows that the names agree as well
  // as the values.
  ASSERT_TRUE(store.HasKey(scoreName)) << scoreName;
  ASSERT_TRUE(store.HasKey(hashName)) << hashName;
  EXPECT_EQ(Oracle("decrypt", store.GetString(scoreName)), "987654321");
  const std::string hmac = Oracle("hmac", "987654321");
  // Also guards the comparison below: had the script failed both times, the two identical failure
  // texts would compare equal.
  EXPECT_EQ(hmac.size(), 64u);
  EXPECT_EQ(Oracle("decrypt", store.GetString(hashName)), hmac);
}

// ------------------------------------------------------------------ reporting

class ScoreReport : public ScoreStore {
 protected:
  services::FakeGameServices services;
  services::FakeRewardedAds ads;
  // Declared after the two fakes it points to, so it is destroyed before them.
  dropshaft::ScopedClients clients{&services, &ads};
};

TEST_F(ScoreReport, SignedOutSendsNothingAndSaysSo) {
  Store(8);
  ScoreController::ReportScore();
  EXPECT_EQ(services.CountOf("ReportScore"), 0u);
  EXPECT_EQ(log.Texts(LogLevel::Info), std::vector<std::string>{"Can't report score as user isn't logged in."});
}

TEST_F(ScoreReport, SignedInSubmitsTheBestScoreAndLogsTheAnswer) {
  for (const bool success : {true, false}) {
    log.Clear();
    services.ClearCalls();
    services.SetAuthenticated(true);
    // The answer is lined up before the request and handed over by Update(), which gives the test
    // a moment in between to see that nothing is logged early.
    services.AnswerNextUpdate(services::FakeGameServices::Request::ReportScore, success);
    // The second round needs a higher score because the first round's best is still held;
    // 2000000000 again would change nothing.
    ScoreController::SetScore(success ? 2000000000 : 2000000001, false);

    ScoreController::ReportScore();
    const auto calls = services.CallsOf("ReportScore");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].value, success ? 2000000000 : 2000000001);
    EXPECT_EQ(calls[0].id, dropshaft::GPGSIds::leaderboard_top_score);
    EXPECT_TRUE(log.Lines().empty()) << "nothing until the client answers";

    services.Update(0.0f);
    if (success) {
      EXPECT_EQ(log.Lines(), (std::vector<engine::LogLine>{{LogLevel::Info, "Score reported successfully."}}));
    } else {
      EXPECT_EQ(log.Lines(), (std::vector<engine::LogLine>{{LogLevel::Error, "Failed to report score."}}));
    }
  }
}

// ------------------------------------------------------------------ the secret

// Sets an environment variable for one test (each test runs in its own
// process under ctest, and the old value is put back for plain runs).
class ScopedEnv {
 public:
  // The old value is copied into a string because setenv may invalidate the pointer getenv
  // returned.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value, 1);
  }
  ~ScopedEnv() {
    // A variable that was not set is removed again, which is different from setting it to an empty
    // value.
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name must stay valid as long as this object.
  const char* name_;
  std::optional<std::string> old_;
};

TEST_F(ScoreStore, TheEnvironmentSecretIsUsedWhenValid) {
  ScopedEnv env(ScoreController::ScoreSecretEnvironmentVariable, std::string(kOtherSecret).c_str());
  ScoreController::Forget();  // drops the secret the fixture set from code
  ScoreController::SetScore(55, true);
  // The secret encrypts the names as well as the values, so the whole pair sits under other names
  // than with the built-in secret.
  EXPECT_EQ(store.GetString(E("score", kOtherSecret)), E("55", kOtherSecret));
  EXPECT_EQ(store.GetString(E("hash", kOtherSecret)), E(H("55", kOtherSecret), kOtherSecret));
  EXPECT_FALSE(store.HasKey(E("score")));
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ScoreStore, AnEnvironmentSecretThatIsNotFourteenAsciiCharactersIsRefusedOnce) {
  // The first two have 9 and 15 characters. The third is 14 bytes long, so its length would pass,
  // but two of those bytes are one non-ASCII letter.
  for (const char* bad : {"too-short", "fifteen-chars!!", "14-but-\xC3\xA9-utf8"}) {
    ScopedEnv env(ScoreController::ScoreSecretEnvironmentVariable, bad);
    ScoreController::Forget();
    log.Clear();
    // A 9 left from the previous round would load as the best, and SetScore(9) would then write
    // nothing.
    store.DeleteAll();

    ScoreController::SetScore(9, true);
    ScoreController::SaveScore();
    EXPECT_EQ(ScoreController::Score(), 9);
    EXPECT_EQ(store.GetString(E("score")), E("9")) << "the built-in secret is used";
    const auto lines = log.Lines();
    // Three calls have used the score by now, yet there is one line: the refusal is not repeated
    // at each use.
    ASSERT_EQ(lines.size(), 1u) << bad;
    EXPECT_EQ(lines[0].level, LogLevel::Error);
    EXPECT_EQ(lines[0].text,
              "DROPSHAFT_SCORE_SECRET is not 14 ASCII characters; it is ignored and the built-in score secret is used.");
  }
}

TEST_F(ScoreStore, SecretsSetFromCodeMustBeFourteenAsciiCharacters) {
  EXPECT_THROW(ScoreController::SetScoreSecret("short"), engine::ArgumentError);
  // This is 9 ASCII characters and 5 other bytes, 14 in all, so it is refused for its content and
  // not its length. From code a bad secret throws, while one from the environment is logged and
  // replaced.
  EXPECT_THROW(ScoreController::SetScoreSecret("fourteen-\xC3\xA9\xC3\xA9\xC3"), engine::ArgumentError);
  EXPECT_EQ(ScoreController::ParseScoreSecret("exactly-14-chr"), std::optional<std::string>("exactly-14-chr"));
}

// ------------------------------------------------------------------ a crash after a save

// Runs `body` in a child process that then kills itself with SIGKILL (no
// destructors, no exit handlers, no flush on the way out). True when the
// child died of that signal.
bool RunAndKill(const std::function<void()>& body) {
  // Output still buffered would be copied into the child by fork and could be printed twice.
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    try {
      body();
    } catch (...) {
      // _exit leaves at once, without the exit handlers copied from the parent and without letting
      // the child run on into further tests. Codes 3 and 4 are ordinary exits, so both make the
      // result false.
      _exit(3);
    }
    _exit(4);  // body must not return
  }
  int status = 0;
  // Waits again when the call is interrupted by a signal.
  while (waitpid(pid, &status, 0) < 0) {
  }
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// The folder is what child and parent share: fork gives the child its own copy of memory, so a
// score set there reaches the parent only through the file. The kill also skips the child's
// destructors, so the folder is still there to read.
class ScoreCrash : public ::testing::TestWithParam<int> {
 protected:
  ScoreCrash() { ScoreController::Forget(); }
  ~ScoreCrash() override { ScoreController::Forget(); }
  dropshaft::test::TempFolder folder;
};

// Parameter: frames run between the save and the kill.
TEST_P(ScoreCrash, ANewBestScoreSurvivesAKillAFrameAfterTheSave) {
  const int frames = GetParam();
  ASSERT_TRUE(RunAndKill([&] {
    testing_support::TestWorld world;
    PrefsStore store(folder.Path());
    engine::ScopedPlayerPrefs use(store);
    // Registration lets the engine flush this store at the end of a frame; without it the
    // one-frame case would find no 77 on disk.
    world.Engine().Stores().Register(store);
    ScoreController::SetScore(77, true);
    world.RunFrames(frames);
    ::kill(::getpid(), SIGKILL);
  }));

  // A new store on the same folder, in a process that has not loaded a score since Forget(), so
  // the result comes from disk.
  PrefsStore store(folder.Path());
  engine::ScopedPlayerPrefs use(store);
  // Without a frame the save is only in memory: SaveScore does not flush, the
  // end of the frame does.
  EXPECT_EQ(ScoreController::Score(), frames == 0 ? 0 : 77);
}

INSTANTIATE_TEST_SUITE_P(ScoreStore, ScoreCrash, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& frames) {
                           return frames.param == 0 ? std::string("killed_before_the_frame_ends")
                                                    : std::string("killed_a_frame_later");
                         });

TEST(ScoreFocusLoss, FocusLossAndPausePersistTheStoreAtOnce) {
  for (const bool viaPause : {false, true}) {
    // Without this the second round would still hold 5 as its best, and setting 5 again would
    // write nothing to persist.
    ScoreController::Forget();
    dropshaft::test::TempFolder folder;
    testing_support::TestWorld world;
    PrefsStore store(folder.Path());
    engine::ScopedPlayerPrefs use(store);
    world.Engine().Stores().Register(store);
    ScoreController::SetScore(5, true);
    if (viaPause) {
      world.Engine().NotifyPause(true);
    } else {
      world.Engine().NotifyFocus(false);
    }
    // No frame has been run, so the flush must come from the notification itself.
    EXPECT_FALSE(store.Dirty());
    EXPECT_TRUE(std::filesystem::exists(store.FilePath()));
  }
  // This test has no fixture to clean up after it, so it drops the remembered 5 itself.
  ScoreController::Forget();
}

}  // namespace
