/*
 * Checks that copies of an array are handles to one storage: a write or a Dispose through one
 * shows in the other. Bad indexes, negative lengths and use without storage throw.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/base/ArgumentErrors.h"
#include "engine/base/Vector3.h"
#include "engine/jobs/NativeArray.h"

namespace {
using engine::Allocator;
using engine::NativeArray;

TEST(NativeArray, IsZeroFilledAndSharedByCopies) {
  NativeArray<float> a(3, Allocator::TempJob);
  EXPECT_EQ(a.Length(), 3);
  for (float v : a) EXPECT_EQ(v, 0.0f);
  const NativeArray<float> b = a;
  // Writing through a const handle works, since const covers the handle and not the elements.
  b[2] = -1.5f;
  EXPECT_EQ(a[2], -1.5f);

  NativeArray<engine::Vector3> vectors(2, Allocator::Persistent);
  EXPECT_EQ(vectors[1], engine::Vector3(0.0f, 0.0f, 0.0f));
  vectors.Dispose();

  a.Dispose();
  EXPECT_FALSE(b.IsCreated());
  EXPECT_THROW(b[0], std::logic_error);
}

TEST(NativeArray, RefusesBadIndexesAndLengths) {
  NativeArray<float> a(1, Allocator::TempJob);
  EXPECT_THROW(a[1], engine::ArgumentOutOfRangeError);
  EXPECT_THROW(a[-1], engine::ArgumentOutOfRangeError);
  a.Dispose();
  EXPECT_THROW(NativeArray<float>(-2, Allocator::TempJob), engine::ArgumentOutOfRangeError);
  NativeArray<float> empty(0, Allocator::TempJob);
  EXPECT_EQ(empty.Length(), 0);
  empty.Dispose();
  // A zero-length array is still created and can be disposed; a default-constructed one has no
  // storage, so Dispose throws.
  NativeArray<float> never;
  EXPECT_THROW(never.Dispose(), std::logic_error);
}

}  // namespace
