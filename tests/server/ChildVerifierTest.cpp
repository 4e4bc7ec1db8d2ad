// A verification cannot take the server past its ceilings: whatever the
// child does, it ends within them and the outcome says what happened.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>

#include "ServerProcess.h"
#include "server/verify/ChildVerifier.h"
#include "support/TempFolder.h"

namespace dropshaft::test {
namespace {

using server::ChildVerifier;
using server::VerifyLimits;
using Kind = server::VerifyOutcome::Kind;

class ChildVerifierTest : public ::testing::Test {
 protected:
  // A stand-in verifier: a shell script doing `body`.
  std::string Script(const std::string& name, const std::string& body) {
    // Scripts sit beside the scratch folder, not in it, so they don't count when a test checks
    // that scratch is empty.
    const auto file = folder_ / name;
    TempFolder::WriteText(file, "#!/bin/sh\n" + body + "\n");
    ::chmod(file.c_str(), 0700);
    return file.string();
  }
  std::string Scratch() const { return (folder_ / "scratch").string(); }

  TempFolder folder_;
};

TEST_F(ChildVerifierTest, TheGamesVerifierTellsAGenuineRunFromAForgedOneAndGarbage) {
  ChildVerifier verifier(DROPSHAFT_VERIFY_PROGRAM, Scratch(), {});
  const std::string genuine = RecordRun(7, 20);
  auto verified = verifier.Verify(genuine);
  EXPECT_EQ(verified.kind, Kind::Verified) << verified.detail;
  const int score = nlohmann::json::parse(genuine)["score"];
  EXPECT_EQ(verified.replayedScore, score);

  auto forged = nlohmann::json::parse(genuine);
  // Only the claim changes. The recorded run still replays to the old score, so the outcome must
  // carry both numbers, 5 apart.
  forged["score"] = score + 5;
  auto mismatch = verifier.Verify(forged.dump());
  EXPECT_EQ(mismatch.kind, Kind::Mismatch);
  EXPECT_EQ(mismatch.claimedScore, score + 5);
  EXPECT_EQ(mismatch.replayedScore, score);

  EXPECT_EQ(verifier.Verify("not a replay").kind, Kind::Unreadable);
}

TEST_F(ChildVerifierTest, AChildThatBreaksItsCeilingsIsStoppedAndSaidSo) {
  struct Case {
    const char* what;
    std::string body;
    Kind kind;
  };
  const VerifyLimits limits{128u << 20, 1, 2};
  // The child left behind inherits the script's output and keeps it open after the shell has
  // exited, so the verified line already printed must not count. Exit status 0 without a result
  // line is a failure too. In the memory case 300 << 20 bytes exceed the 128 << 20 allowed: Python
  // stops on an uncaught MemoryError with status 1 before it prints, and that status is expected
  // to read as Mismatch.
  const Case cases[] = {
      {"spins past its CPU time", "while :; do :; done", Kind::OverLimits},
      {"sleeps past the wall clock", "exec sleep 30", Kind::OverLimits},
      {"leaves a child behind that holds the output", "sleep 30 & echo verify claimed_score=1 replayed_score=1 verified",
       Kind::OverLimits},
      {"crashes", "kill -SEGV $$", Kind::Failed},
      {"says nothing and succeeds", "exit 0", Kind::Failed},
      {"cannot read it", "exit 2", Kind::Unreadable},
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
      // Under a sanitizer the address-space ceiling is left off (see ChildVerifier).
      {"wants more memory than allowed",
       "exec python3 -c \"b = bytearray(300 << 20); print('verify claimed_score=1 replayed_score=1 verified')\"",
       Kind::Mismatch},
#endif
  };
  for (const auto& c : cases) {
    // Each pass overwrites the same script file, so a case's verifier must be done before the next
    // case starts.
    ChildVerifier verifier(Script("verifier", c.body), Scratch(), limits);
    const auto started = std::chrono::steady_clock::now();
    const auto outcome = verifier.Verify("{}");
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(outcome.kind, c.kind) << c.what << ": " << outcome.detail;
    // The sleeping scripts would run for 30 seconds, so a verifier that waited for them to finish
    // would fail this bound.
    EXPECT_LT(took, std::chrono::seconds(10)) << c.what;  // bounded by the ceilings, with room for a loaded machine
  }
  // A program that cannot be started is reported as an outcome like the others, not thrown.
  ChildVerifier missing((folder_ / "nothing").string(), Scratch(), limits);
  EXPECT_EQ(missing.Verify("{}").kind, Kind::Failed);
}

TEST_F(ChildVerifierTest, TheReplayFileAndTheChildsFolderAreGoneAfterwards) {
  ChildVerifier verifier(Script("verifier", "echo verify claimed_score=1 replayed_score=1 verified"), Scratch(), {});
  EXPECT_EQ(verifier.Verify("{\"a\":1}").kind, Kind::Verified);
  // The scratch folder itself has to remain: is_empty throws when the path does not exist.
  EXPECT_TRUE(std::filesystem::is_empty(Scratch()));
}

}  // namespace
}  // namespace dropshaft::test
