/*
 * Checks that the Vector2Exts helpers return a changed copy: x is replaced, added to or
 * multiplied, while y and the argument stay as they were.
 */
#include <gtest/gtest.h>

#include "toolkit/extensions/Vector2Exts.h"

namespace {
using engine::Vector2;
using Velmora::Vector2Exts;

TEST(Vector2Exts, ChangesOnlyXAndLeavesTheArgument) {
  const Vector2 v{2.0f, -3.0f};
  EXPECT_EQ(Vector2Exts::SetX(v, 7.0f), (Vector2{7.0f, -3.0f}));
  EXPECT_EQ(Vector2Exts::AddX(v, 0.5f), (Vector2{2.5f, -3.0f}));
  EXPECT_EQ(Vector2Exts::MultiplyX(v, -4.0f), (Vector2{-8.0f, -3.0f}));
  EXPECT_EQ(v, (Vector2{2.0f, -3.0f}));
}

}  // namespace
