/*
 * Checks that the Vector3Exts helpers return a copy with one component set or reduced, the other
 * two and the argument staying as they were.
 */
#include <gtest/gtest.h>

#include "toolkit/extensions/Vector3Exts.h"

namespace {
using engine::Vector3;
using Velmora::Vector3Exts;

TEST(Vector3Exts, ChangesOnlyTheNamedComponent) {
  const Vector3 v{1.0f, 2.0f, 3.0f};
  EXPECT_EQ(Vector3Exts::SetX(v, -5.0f), (Vector3{-5.0f, 2.0f, 3.0f}));
  EXPECT_EQ(Vector3Exts::SetY(v, 9.0f), (Vector3{1.0f, 9.0f, 3.0f}));
  EXPECT_EQ(Vector3Exts::SubtractY(v, 0.5f), (Vector3{1.0f, 1.5f, 3.0f}));
  EXPECT_EQ(v, (Vector3{1.0f, 2.0f, 3.0f}));
}

}  // namespace
