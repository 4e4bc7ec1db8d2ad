#include "services/testing/FakeGameServices.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using services::FakeGameServices;
using Request = FakeGameServices::Request;

// Counts the answers to a request and keeps the latest. The optional separates "no answer yet"
// from an answer of false. The callback stores this, so an Answer must stay alive and in place
// until its request is answered.
struct Answer {
  int count = 0;
  std::optional<bool> value;
  auto Callback() {
    return [this](bool ok) {
      ++count;
      value = ok;
    };
  }
};

TEST(FakeGameServices, RecordsEveryCallWithItsArguments) {
  FakeGameServices fake;
  fake.Initialize(fake.ConfigureDefault());
  fake.SetDebugLogging(true);
  fake.Activate();
  // The empty callback is what makes hasCallback false below, and the score is too large for 32
  // bits, so a narrowed value would show.
  fake.ReportScore(1234567890123, "board", {});
  fake.IncrementAchievement("ach", 2);
  fake.UnlockAchievement("other", [](bool) {});
  fake.ShowLeaderboard("board");
  fake.ShowAchievements();
  (void)fake.IsAuthenticated();

  std::vector<std::string> methods;
  for (const auto& c : fake.Calls()) methods.push_back(c.method);
  EXPECT_EQ(methods, (std::vector<std::string>{"ConfigureDefault", "Initialize", "SetDebugLogging", "Activate",
                                                "ReportScore", "IncrementAchievement", "UnlockAchievement",
                                                "ShowLeaderboard", "ShowAchievements", "IsAuthenticated"}));
  // The record has one numeric value field, so the flag true is read back as 1.
  EXPECT_EQ(fake.CallsOf("SetDebugLogging")[0].value, 1);
  const auto report = fake.CallsOf("ReportScore")[0];
  EXPECT_EQ(report.id, "board");
  EXPECT_EQ(report.value, 1234567890123);
  EXPECT_FALSE(report.hasCallback);
  EXPECT_EQ(fake.CallsOf("IncrementAchievement")[0].value, 2);
  EXPECT_TRUE(fake.CallsOf("UnlockAchievement")[0].hasCallback);
  EXPECT_EQ(fake.CountOf("ShowLeaderboard"), 1u);
}

TEST(FakeGameServices, AnswersTrueAtTheNextUpdateByDefault) {
  FakeGameServices fake;
  Answer a;
  fake.Authenticate(a.Callback());
  EXPECT_EQ(a.count, 0);
  EXPECT_FALSE(fake.IsAuthenticated());
  // No time passes here: answers fall due by the number of updates, not by elapsed seconds.
  fake.Update(0);
  EXPECT_EQ(a.value, std::optional<bool>(true));
  EXPECT_TRUE(fake.IsAuthenticated()) << "a successful sign-in signs the player in";
  EXPECT_EQ(fake.UserName(), "Test Player");
  fake.Update(0);
  EXPECT_EQ(a.count, 1);
  fake.SignOut();
  EXPECT_FALSE(fake.IsAuthenticated());
}

TEST(FakeGameServices, FailsWhenTold) {
  FakeGameServices fake;
  fake.FailAnswers(Request::Authenticate);
  Answer signIn, report;
  fake.Authenticate(signIn.Callback());
  fake.ReportScore(1, "b", report.Callback());
  fake.Update(0);
  EXPECT_EQ(signIn.value, std::optional<bool>(false));
  EXPECT_FALSE(fake.IsAuthenticated());
  EXPECT_EQ(report.value, std::optional<bool>(true)) << "other kinds are untouched";

  // Without a kind the switch reaches score reports too, which the call above left alone.
  fake.FailAnswers();
  fake.ReportScore(1, "b", report.Callback());
  fake.Update(0);
  EXPECT_EQ(report.value, std::optional<bool>(false));
}

TEST(FakeGameServices, HoldsAnswersUntilReleasedAndDeliversThemFromUpdate) {
  FakeGameServices fake;
  fake.HoldAnswers(Request::Authenticate);
  Answer signIn, report;
  fake.Authenticate(signIn.Callback());
  fake.ReportScore(1, "b", report.Callback());
  // The score report is answered during these updates while the sign-in stays held, so holding one
  // kind does not block another.
  for (int i = 0; i < 5; ++i) fake.Update(0);
  EXPECT_EQ(signIn.count, 0);
  EXPECT_EQ(report.count, 1);
  EXPECT_EQ(fake.HeldCount(), 1u);
  EXPECT_EQ(fake.HeldCount(Request::Authenticate), 1u);

  EXPECT_EQ(fake.ReleaseHeld(Request::Authenticate, true), 1u);
  EXPECT_EQ(signIn.count, 0) << "released answers still come from Update";
  fake.Update(0);
  EXPECT_EQ(signIn.value, std::optional<bool>(true));
  EXPECT_TRUE(fake.IsAuthenticated());
}

TEST(FakeGameServices, ReleasesHeldAnswersOneAtATimeOrAllTogether) {
  FakeGameServices fake;
  fake.HoldAnswers();
  Answer first, second, third;
  fake.UnlockAchievement("a", first.Callback());
  fake.IncrementAchievement("b", 1, second.Callback());
  fake.ReportScore(3, "c", third.Callback());
  // Three answers are held in request order, so this releases the achievement "a" and leaves two
  // for ReleaseHeld.
  EXPECT_TRUE(fake.ReleaseOldest(false));
  fake.Update(0);
  EXPECT_EQ(first.value, std::optional<bool>(false));
  EXPECT_EQ(second.count + third.count, 0);
  EXPECT_EQ(fake.ReleaseHeld(true), 2u);
  fake.Update(0);
  EXPECT_EQ(second.value, std::optional<bool>(true));
  EXPECT_EQ(third.value, std::optional<bool>(true));
  EXPECT_FALSE(fake.ReleaseOldest(true));

  // Ends the holding begun above. first still contains false from its earlier release, so the true
  // below can only come from this new request.
  fake.AnswerNextUpdate();
  fake.UnlockAchievement("a", first.Callback());
  fake.Update(0);
  EXPECT_EQ(first.value, std::optional<bool>(true));
}

TEST(FakeGameServices, AvatarOnlyWhileSignedIn) {
  FakeGameServices fake;
  engine::Image avatar;
  avatar.width = avatar.height = 2;
  // 2 x 2 pixels at 4 bytes each make 16 bytes.
  avatar.rgba.assign(16, 255);
  fake.SetAvatar(avatar);
  EXPECT_EQ(fake.AvatarImage(), nullptr);
  fake.SetAuthenticated(true);
  ASSERT_NE(fake.AvatarImage(), nullptr);
  EXPECT_EQ(fake.AvatarImage()->width, 2);
}

}  // namespace
