/*
 * Checks the order in which ObjectPool calls its four callbacks and which objects it keeps. Add
 * runs Enter and queues the object while there is room; otherwise the object goes to Remove and
 * Add returns false. Get takes the oldest queued object, or calls Create when the queue is empty,
 * and runs Leave on the result either way. The callbacks are assigned after construction and
 * before the first Add or Get.
 */
#include "toolkit/ObjectPool.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Velmora::ObjectPool;

// A pool of ints whose callbacks write down what happened, in order.
struct Journal {
  std::vector<std::string> events;
  // Starts far from the small numbers the tests add, so a 100 in the journal can only be a created
  // object.
  int nextNew = 100;

  // The callbacks capture this journal's address, so it has to stay alive and in place while the
  // pool may call them.
  void Wire(ObjectPool<int>& pool) {
    pool.Create = [this] {
      events.push_back("create " + std::to_string(nextNew));
      return nextNew++;
    };
    pool.Enter = [this](int& o) { events.push_back("enter " + std::to_string(o)); };
    pool.Leave = [this](int& o) { events.push_back("leave " + std::to_string(o)); };
    pool.Remove = [this](int o) { events.push_back("remove " + std::to_string(o)); };
  }
};

TEST(ObjectPoolTest, CapacityTwoKeepsTwoAndHandsThemOutOldestFirst) {
  ObjectPool<int> pool(2);
  Journal j;
  j.Wire(pool);
  EXPECT_TRUE(pool.Add(1));
  EXPECT_TRUE(pool.Add(2));
  EXPECT_FALSE(pool.Add(3));
  EXPECT_EQ(pool.Get(), 1);
  EXPECT_EQ(pool.Get(), 2);
  EXPECT_EQ(pool.Get(), 100);
  // The refused 3 goes straight to Remove and never sees Enter, while the created 100 passes
  // through Leave without having entered.
  EXPECT_EQ(j.events, (std::vector<std::string>{"enter 1", "enter 2", "remove 3", "leave 1", "leave 2",
                                                "create 100", "leave 100"}));
}

TEST(ObjectPoolTest, ZeroAndNegativeCapacitiesKeepNothing) {
  for (const int capacity : {0, -1, -5}) {
    SCOPED_TRACE(capacity);
    ObjectPool<int> pool(capacity);
    Journal j;
    j.Wire(pool);
    EXPECT_FALSE(pool.Add(1));
    EXPECT_FALSE(pool.Add(2));
    EXPECT_EQ(pool.Get(), 100);
    EXPECT_EQ(pool.Count(), 0u);
    EXPECT_EQ(j.events, (std::vector<std::string>{"remove 1", "remove 2", "create 100", "leave 100"}));
  }
}

TEST(ObjectPoolTest, DefaultCapacityIsMinusOne) {
  ObjectPool<int> pool;
  EXPECT_EQ(pool.Capacity(), -1);
  Journal j;
  j.Wire(pool);
  EXPECT_FALSE(pool.Add(1));
  EXPECT_EQ(j.events, std::vector<std::string>{"remove 1"});
}

// The pool does not look for duplicates: 7 takes two of the three places and is handed out twice.
TEST(ObjectPoolTest, TheSameObjectAddedTwiceIsQueuedTwice) {
  ObjectPool<int> pool(3);
  Journal j;
  j.Wire(pool);
  EXPECT_TRUE(pool.Add(7));
  EXPECT_TRUE(pool.Add(7));
  EXPECT_EQ(pool.Count(), 2u);
  EXPECT_EQ(pool.Get(), 7);
  EXPECT_EQ(pool.Get(), 7);
  EXPECT_EQ(pool.Count(), 0u);
}

TEST(ObjectPoolTest, QueuedObjectsKeepTheStateEnterLeftThemIn) {
  ObjectPool<std::string> pool(1);
  pool.Create = [] { return std::string("new"); };
  pool.Enter = [](std::string& s) { s += " parked"; };
  pool.Leave = [](std::string& s) { s += " out"; };
  pool.Remove = [](std::string) {};
  pool.Add("a");
  // Enter and Leave work on the stored string itself: "a" becomes "a parked" in Add and "a parked
  // out" in Get. The second Get finds the queue empty, so its new string only gets the Leave part.
  EXPECT_EQ(pool.Get(), "a parked out");
  EXPECT_EQ(pool.Get(), "new out");
}

TEST(ObjectPoolTest, MoveOnlyObjectsPassThroughAndRefusedOnesGoToRemove) {
  ObjectPool<std::unique_ptr<int>> pool(1);
  std::vector<int> disposed;
  pool.Create = [] { return std::make_unique<int>(0); };
  pool.Enter = [](std::unique_ptr<int>&) {};
  pool.Leave = [](std::unique_ptr<int>&) {};
  // Remove receives ownership, so the int is freed when the callback ends; its value is copied out
  // before that.
  pool.Remove = [&](std::unique_ptr<int> p) { disposed.push_back(*p); };
  EXPECT_TRUE(pool.Add(std::make_unique<int>(1)));
  EXPECT_FALSE(pool.Add(std::make_unique<int>(2)));
  EXPECT_EQ(disposed, std::vector<int>{2});
  EXPECT_EQ(*pool.Get(), 1);
  EXPECT_EQ(*pool.Get(), 0);
}

}  // namespace
