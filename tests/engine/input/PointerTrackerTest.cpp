// The pointer rules both input backends share, driven as a backend drives
// them: BeginPoll, what happened since the last poll, EndPoll.
#include "engine/input/PointerTracker.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using engine::InputState;
using engine::PointerTracker;
using engine::TouchPhase;
using engine::Vector2;

// Tracker and record both live through a whole test, so a contact held in one Frame call is still
// held in the next, and each test reads as a run of consecutive polls.
class PointerTrackerTest : public ::testing::Test {
 protected:
  // One frame: the record forgets its events, then the tracker hears `events`.
  void Frame(const std::function<void()>& events = [] {}) {
    state.BeginFrame();
    tracker.BeginPoll(state);
    events();
    tracker.EndPoll(state);
  }
  // Keeps the order of state.touches, so one comparison checks how many touches there are, their
  // order and their phases.
  std::vector<TouchPhase> Phases() const {
    std::vector<TouchPhase> phases;
    for (const auto& t : state.touches) phases.push_back(t.phase);
    return phases;
  }

  PointerTracker tracker;
  InputState state;
};

TEST_F(PointerTrackerTest, AContactThatBeginsAndEndsBetweenPollsTakesTwoFrames) {
  Frame([&] {
    tracker.Began(7, {10, 20}, state);
    tracker.Ended(7, {12, 20}, state);
  });
  EXPECT_TRUE(state.pointerDown);
  EXPECT_FALSE(state.pointerUp) << "a press and a release never share a frame";
  EXPECT_EQ(Phases(), std::vector<TouchPhase>{TouchPhase::Began});
  // No new events here: the tracker held the end back from the first poll and reports it now, at
  // the place where the contact ended, (12, 20).
  Frame();
  EXPECT_FALSE(state.pointerDown);
  EXPECT_TRUE(state.pointerUp);
  EXPECT_FALSE(state.pointerHeld);
  EXPECT_EQ(state.pointerPosition, (Vector2{12, 20}));
  EXPECT_EQ(Phases(), std::vector<TouchPhase>{TouchPhase::Ended});
  Frame();
  EXPECT_TRUE(state.touches.empty());
  EXPECT_FALSE(state.pointerUp);
}

TEST_F(PointerTrackerTest, APressInTheFrameOfAReleaseBecomesThePointerInTheNext) {
  Frame([&] { tracker.Began(1, {10, 10}, state); });
  Frame([&] {
    tracker.Ended(1, {10, 10}, state);
    tracker.Began(2, {50, 50}, state);
  });
  // Contact 1 keeps the pointer for its release frame, so the position stays (10, 10); the two
  // touches are 1 ending and 2 beginning.
  EXPECT_TRUE(state.pointerUp);
  EXPECT_FALSE(state.pointerDown);
  EXPECT_EQ(state.pointerPosition, (Vector2{10, 10}));
  EXPECT_EQ(state.TouchCount(), 2) << "the new finger is a touch at once";
  Frame();
  EXPECT_TRUE(state.pointerDown);
  EXPECT_FALSE(state.pointerUp);
  EXPECT_EQ(state.pointerPosition, (Vector2{50, 50}));
}

TEST_F(PointerTrackerTest, ThePointerFollowsTheFirstContactHeldUntilItEnds) {
  Frame([&] { tracker.Began(1, {10, 10}, state); });
  Frame([&] {
    tracker.Began(2, {90, 90}, state);
    tracker.Moved(2, {95, 95}, state);
    tracker.Moved(1, {20, 10}, state);
  });
  EXPECT_FALSE(state.pointerDown) << "a second finger is no new press";
  EXPECT_EQ(state.pointerPosition, (Vector2{20, 10}));
  // Contact 2 began and moved within one poll and still reads as Began. Its finger id is 1, so ids
  // are not the source numbers passed in.
  EXPECT_EQ(Phases(), (std::vector<TouchPhase>{TouchPhase::Moved, TouchPhase::Began}));
  EXPECT_EQ(state.touches[1].fingerId, 1);
  Frame([&] { tracker.Ended(1, {20, 10}, state); });
  EXPECT_TRUE(state.pointerUp);
  // Unlike a press that arrives after the release, contact 2 was already down when contact 1
  // ended, so even moving it leaves the pointer unheld.
  Frame([&] { tracker.Moved(2, {99, 99}, state); });
  EXPECT_FALSE(state.pointerDown) << "a finger held before the pointer's release does not take it over";
  EXPECT_FALSE(state.pointerHeld);
  tracker.LetGoOfEverything(state);
  EXPECT_FALSE(tracker.IsHeld(2));
}

TEST_F(PointerTrackerTest, AHoveringMouseMovesThePointerOnlyWhileNothingHoldsIt) {
  constexpr PointerTracker::Source Mouse = -1;
  Frame([&] { tracker.Hover(Mouse, {5, 5}, state); });
  EXPECT_EQ(state.pointerPosition, (Vector2{5, 5}));
  EXPECT_TRUE(state.touches.empty());
  Frame([&] { tracker.Began(3, {40, 40}, state); });
  // Contact 3 is still held from the frame before, so the hover to (6, 6) is ignored.
  Frame([&] { tracker.Hover(Mouse, {6, 6}, state); });
  EXPECT_EQ(state.pointerPosition, (Vector2{40, 40}));
}

}  // namespace
