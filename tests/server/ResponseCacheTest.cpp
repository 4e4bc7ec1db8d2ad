// The boards' short-lived page cache: one build for everyone who asks at
// once, and nothing kept that may be from before a change.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "server/http/ResponseCache.h"

namespace dropshaft::test {
namespace {

using server::Response;
using server::ResponseCache;

Response Page(int status, const std::string& body) {
  Response r;
  r.status = status;
  r.body = body;
  return r;
}

TEST(ResponseCache, RequestsThatComeWhileAPageIsBuiltWaitForThatOneBuild) {
  ResponseCache cache{std::chrono::seconds(60)};
  std::atomic<int> builds{0};
  std::atomic<bool> release{false};
  const auto slow = [&] {
    ++builds;
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return Page(200, "top");
  };
  std::vector<std::thread> readers;
  std::vector<std::string> bodies(16);
  for (std::size_t i = 0; i < bodies.size(); ++i)
    readers.emplace_back([&, i] { bodies[i] = cache.GetOrBuild("all-time", slow).body; });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // every reader is in by now, or finds the page kept
  release = true;
  for (auto& t : readers) t.join();
  EXPECT_EQ(builds, 1);
  for (const auto& body : bodies) EXPECT_EQ(body, "top");
}

TEST(ResponseCache, KeepsOnlySuccessesAndNothingBuiltAcrossAClear) {
  ResponseCache cache{std::chrono::seconds(60)};
  int builds = 0;
  const auto failing = [&] { return ++builds, Page(503, "busy"); };
  EXPECT_EQ(cache.GetOrBuild("k", failing).status, 503);
  EXPECT_EQ(cache.GetOrBuild("k", failing).status, 503);
  EXPECT_EQ(builds, 2) << "a failure is not kept";

  // A page whose build began before a change this process made (Clear) is
  // answered once but not kept.
  const auto beforeTheChange = [&] {
    cache.Clear();
    return Page(200, "old");
  };
  EXPECT_EQ(cache.GetOrBuild("k", beforeTheChange).body, "old");
  EXPECT_EQ(cache.GetOrBuild("k", [] { return Page(200, "new"); }).body, "new");
  EXPECT_EQ(cache.GetOrBuild("k", [] { return Page(200, "newer"); }).body, "new") << "kept now";
}

TEST(ResponseCache, PeekingGivesOnlyAFreshKeptPageAndBuildsNothing) {
  ResponseCache cache{std::chrono::milliseconds(200)};
  EXPECT_FALSE(cache.Peek("k"));
  cache.GetOrBuild("k", [] { return Page(503, "busy"); });
  EXPECT_FALSE(cache.Peek("k")) << "a failure is not kept";
  cache.GetOrBuild("k", [] { return Page(200, "top"); });
  ASSERT_TRUE(cache.Peek("k"));
  EXPECT_EQ(cache.Peek("k")->body, "top");
  EXPECT_FALSE(cache.Peek("other"));
  cache.Clear();
  EXPECT_FALSE(cache.Peek("k")) << "cleared by a change";
  cache.GetOrBuild("k", [] { return Page(200, "top"); });
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  EXPECT_FALSE(cache.Peek("k")) << "expired";
}

TEST(ResponseCache, ATtlOfZeroKeepsNothing) {
  ResponseCache cache{std::chrono::milliseconds(0)};
  int builds = 0;
  for (int i = 0; i < 3; ++i) cache.GetOrBuild("k", [&] { return ++builds, Page(200, "x"); });
  EXPECT_EQ(builds, 3);
}

}  // namespace
}  // namespace dropshaft::test
