#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/Engine.h"
#include "support/TestWorld.h"

namespace {
using engine::Entity;
using engine::Vector3;
using testing_support::TestWorld;

// A child's world values are kept between reads; every change up its chain
// must reach them. Each case reads the chain first (so that its values are
// kept), changes one thing, and reads again.
//   grandparent at (10, 0), scale (2, 2, 1)
//   parent      at (1, 1) under it, scale (3, 1, 1)
//   child       at (1, 2) under the parent: world (18, 6), scale (6, 2, 1)
//   other, a root at (-5, 0)
struct Chain {
  Entity& grandparent;
  Entity& parent;
  Entity& child;
  Entity& other;
};

struct MoveCase {
  std::string name;
  std::function<void(Chain&)> change;
  Vector3 childPosition;
  Vector3 childScale;
};

class KeptWorldValues : public ::testing::TestWithParam<MoveCase> {};

TEST_P(KeptWorldValues, FollowEveryChangeUpTheChain) {
  TestWorld world;
  engine::Engine& engine = world.Engine();
  Chain chain{engine.CreateEntity("grandparent"), engine.CreateEntity("parent"), engine.CreateEntity("child"),
              engine.CreateEntity("other")};
  chain.grandparent.GetTransform().SetPosition({10, 0, 0});
  chain.grandparent.GetTransform().SetLocalScale({2, 2, 1});
  chain.parent.GetTransform().SetParent(chain.grandparent.Id(), false);
  chain.parent.GetTransform().SetLocalPosition({1, 1, 0});
  chain.parent.GetTransform().SetLocalScale({3, 1, 1});
  chain.child.GetTransform().SetParent(chain.parent.Id(), false);
  chain.child.GetTransform().SetLocalPosition({1, 2, 0});
  chain.other.GetTransform().SetPosition({-5, 0, 0});
  const engine::Transform& child = chain.child.GetTransform();
  ASSERT_EQ(child.Position(), (Vector3{18, 6, 0}));
  ASSERT_EQ(child.LossyScale(), (Vector3{6, 2, 1}));

  GetParam().change(chain);
  EXPECT_EQ(child.Position(), GetParam().childPosition);
  EXPECT_EQ(child.LossyScale(), GetParam().childScale);
  EXPECT_EQ(child.Position(), GetParam().childPosition) << "read again, kept";
}

INSTANTIATE_TEST_SUITE_P(
    Transform, KeptWorldValues,
    ::testing::Values(
        MoveCase{"TheGrandparentMoves", [](Chain& c) { c.grandparent.GetTransform().SetPosition({20, 0, 0}); },
                 {28, 6, 0}, {6, 2, 1}},
        MoveCase{"TheGrandparentShrinks", [](Chain& c) { c.grandparent.GetTransform().SetLocalScale({1, 1, 1}); },
                 {14, 3, 0}, {3, 1, 1}},
        MoveCase{"TheParentMovesUnderIt", [](Chain& c) { c.parent.GetTransform().SetLocalPosition({0, 0, 0}); },
                 {16, 4, 0}, {6, 2, 1}},
        MoveCase{"TheParentIsPlacedInTheWorld", [](Chain& c) { c.parent.GetTransform().SetPosition({0, 0, 0}); },
                 {6, 4, 0}, {6, 2, 1}},
        MoveCase{"TheChildMoves", [](Chain& c) { c.child.GetTransform().SetLocalPosition({0, 0, 0}); },
                 {12, 2, 0}, {6, 2, 1}},
        MoveCase{"TheParentBecomesARootWhereItStood",
                 [](Chain& c) { c.parent.GetTransform().SetParent({}, true); }, {15, 4, 0}, {3, 1, 1}},
        MoveCase{"TheParentMovesUnderAnother",
                 [](Chain& c) { c.parent.GetTransform().SetParent(c.other.Id(), false); }, {-1, 3, 0}, {3, 1, 1}},
        MoveCase{"TheChildMovesUnderAnother",
                 [](Chain& c) { c.child.GetTransform().SetParent(c.other.Id(), false); }, {-4, 2, 0}, {1, 1, 1}},
        MoveCase{"TheChildBecomesARoot", [](Chain& c) { c.child.GetTransform().SetParent({}, false); },
                 {1, 2, 0}, {1, 1, 1}}),
    [](const ::testing::TestParamInfo<MoveCase>& move) { return move.param.name; });

TEST(Transform, AChildThatOutlivesItsParentStandsOnItsOwnValues) {
  // Placed under a parent already being destroyed, the child is not taken
  // with it: once the parent has gone, its own values are its world values.
  TestWorld world;
  engine::Engine& engine = world.Engine();
  Entity& parent = engine.CreateEntity("parent");
  parent.GetTransform().SetPosition({5, 5, 0});
  Entity& child = engine.CreateEntity("child");
  const engine::EntityId childId = child.Id();
  engine.Destroy(parent.Id());
  child.GetTransform().SetParent(parent.Id(), false);
  child.GetTransform().SetLocalPosition({1, 0, 0});
  EXPECT_EQ(child.GetTransform().Position(), (Vector3{6, 5, 0})) << "the parent is still there this frame";
  world.RunFrames(1);
  ASSERT_NE(engine.Find(childId), nullptr);
  EXPECT_EQ(engine.Find(childId)->GetTransform().Position(), (Vector3{1, 0, 0}));
}

}  // namespace
