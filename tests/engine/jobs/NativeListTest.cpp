/*
 * Checks a growable list whose copies share one storage: adding, clearing or disposing through one
 * handle shows in the others. Bad indexes, a negative capacity and use without storage throw. A
 * live count per allocator goes down on Dispose, not when the last handle goes.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/base/ArgumentErrors.h"
#include "engine/base/Vector3.h"
#include "engine/jobs/NativeList.h"

namespace {
using engine::Allocator;
using engine::NativeList;
using engine::Vector3;

TEST(NativeList, StartsEmptyWithTheRequestedRoomAndGrowsPastIt) {
  NativeList<Vector3> list(30, Allocator::TempJob);
  EXPECT_TRUE(list.IsCreated());
  EXPECT_EQ(list.Length(), 0);
  EXPECT_EQ(list.Capacity(), 30);
  // Puts 31 items in room for 30: the last Add, at index 30, has to grow the storage, and the
  // earlier items must survive it.
  for (int i = 0; i < 31; ++i) list.Add(Vector3(static_cast<float>(i), -1.0f, 2.0f));
  EXPECT_EQ(list.Length(), 31);
  EXPECT_GE(list.Capacity(), 31);
  EXPECT_EQ(list[30], Vector3(30.0f, -1.0f, 2.0f));
  list[0].z = 5.0f;
  EXPECT_EQ(list[0], Vector3(0.0f, -1.0f, 5.0f));
  list.Dispose();
}

TEST(NativeList, CopiesShareOneStorage) {
  NativeList<int> a(2, Allocator::TempJob);
  const NativeList<int> b = a;
  b.Add(7);
  a.Add(8);
  EXPECT_EQ(a.Length(), 2);
  EXPECT_EQ(b[1], 8);
  int sum = 0;
  for (int v : b) sum += v;
  EXPECT_EQ(sum, 15);
  a.Clear();
  EXPECT_EQ(b.Length(), 0);
  // Clear drops the items but keeps the room, here the 2 asked for.
  EXPECT_EQ(b.Capacity(), 2);
  a.Dispose();
  EXPECT_FALSE(b.IsCreated());  // disposed through another copy
  EXPECT_THROW(b.Add(1), std::logic_error);
}

TEST(NativeList, RefusesBadIndexesAndUseWithoutStorage) {
  NativeList<int> list(1, Allocator::TempJob);
  list.Add(1);
  EXPECT_THROW(list[1], engine::ArgumentOutOfRangeError);
  EXPECT_THROW(list[-1], engine::ArgumentOutOfRangeError);
  list.Dispose();
  EXPECT_THROW(list.Dispose(), std::logic_error);  // a second Dispose is a bug, not a no-op

  NativeList<int> never;
  EXPECT_FALSE(never.IsCreated());
  EXPECT_THROW((void)never.Length(), std::logic_error);
  EXPECT_THROW(NativeList<int>(-1, Allocator::TempJob), engine::ArgumentOutOfRangeError);
}

TEST(NativeList, DisposeIsWhatTheLiveCountTracks) {
  // Only differences from this count are checked, so lists left over from elsewhere do not matter.
  const auto before = engine::LiveNativeContainers(Allocator::TempJob);
  {
    NativeList<int> forgotten(4, Allocator::TempJob);
    NativeList<int> freed(4, Allocator::TempJob);
    EXPECT_EQ(engine::LiveNativeContainers(Allocator::TempJob), before + 2);
    // Takes the count from before + 2 to before + 1; the end of the scope takes off nothing more.
    freed.Dispose();
  }
  // The forgotten list's memory went with its last handle, but it still
  // counts as not disposed.
  EXPECT_EQ(engine::LiveNativeContainers(Allocator::TempJob), before + 1);
}

}  // namespace
