/*
 * Follows entities from creation to destruction through handles, ids and lookups. Destroy makes an
 * entity read as gone at once, and after the next frame its slot can serve a new entity under a
 * different id. Marker counts its updates and is the component most lookups ask for, while
 * Exterminator destroys from inside the update walk. Further tests cover children, inactive
 * entities and the moment of Awake.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Engine.h"
#include "engine/core/EntityId.h"
#include "engine/core/Ref.h"
#include "support/TestWorld.h"

namespace {
using testing_support::TestWorld;

struct Marker : engine::Component {
  int updates = 0;
  void Update() override { ++updates; }
};

TEST(EntityLifetime, HandleOfDestroyedEntityReadsAsNoneAndSlotReuseDoesNotRevive) {
  TestWorld world;
  auto& e = world.Engine().CreateEntity("a");
  engine::Ref<Marker> marker = &e.AddComponent<Marker>();
  const engine::EntityId id = e.Id();
  world.Engine().Destroy(id);
  EXPECT_FALSE(marker) << "an entity being destroyed already reads as none";
  EXPECT_FALSE(world.Engine().IsAlive(id));
  world.RunFrames(1);
  EXPECT_EQ(world.Engine().Find(id), nullptr);
  auto& reused = world.Engine().CreateEntity("b");
  EXPECT_EQ(reused.Id().index, id.index) << "the slot is reused";
  // Same index, other generation: this is what keeps the old handle from pointing at b.
  EXPECT_NE(reused.Id(), id);
  EXPECT_FALSE(marker);
}

TEST(EntityLifetime, IdsThatDifferOnlyInGenerationHashApart) {
  // size_t is 32 bits on wasm32 and 32-bit ARM: the generation must not be
  // shifted out of the hash there.
  const std::hash<engine::EntityId> hash;
  EXPECT_NE(hash({7, 1}), hash({7, 2}));
  EXPECT_NE(hash({7, 0}), hash({7, 1}));
  EXPECT_NE(hash({7, 1}), hash({8, 1}));
}

// Destroys every Marker entity it can find, including itself, during Update.
struct Exterminator : engine::Component {
  void Update() override {
    for (Marker* m : GetEngine().FindObjectsOfType<Marker>()) GetEngine().Destroy(m->Id());
    // The entity removes itself while its own Update still runs, which works only because Destroy
    // leaves the object in place until the end of the frame.
    GetEngine().Destroy(Id());
  }
};

TEST(EntityLifetime, DestroyingDuringTheWalkIsSafeAndSkipsTheDoomed) {
  TestWorld world;
  auto& killer = world.Engine().CreateEntity();
  killer.AddComponent<Exterminator>();
  std::vector<engine::Ref<Marker>> markers;
  for (int i = 0; i < 5; ++i) markers.emplace_back(&world.Engine().CreateEntity().AddComponent<Marker>());
  world.RunFrames(2);
  for (auto& m : markers) EXPECT_FALSE(m);
  EXPECT_EQ(world.Engine().FindObjectOfType<Marker>(), nullptr);
}

TEST(EntityLifetime, DestroyTakesChildrenAndParentMovesChildren) {
  TestWorld world;
  auto& parent = world.Engine().CreateEntity("parent");
  auto& child = world.Engine().CreateEntity("child");
  child.GetTransform().SetPosition({1, 1, 0});
  child.GetTransform().SetParent(parent.Id(), true);
  parent.GetTransform().SetPosition({0, -3, 0});
  // World position is parent plus local: (0, -3, 0) + (1, 1, 0) = (1, -2, 0).
  EXPECT_EQ(child.GetTransform().Position(), (engine::Vector3{1, -2, 0}));
  EXPECT_EQ(child.GetTransform().LocalPosition(), (engine::Vector3{1, 1, 0}));
  const auto childId = child.Id();
  world.Engine().Destroy(parent.Id());
  world.RunFrames(1);
  EXPECT_EQ(world.Engine().Find(childId), nullptr);
}

TEST(EntityLifetime, InactiveEntitiesAreNotUpdatedNorFound) {
  TestWorld world;
  auto& e = world.Engine().CreateEntity();
  auto& m = e.AddComponent<Marker>();
  world.RunFrames(1);
  e.SetActive(false);
  world.RunFrames(3);
  // The one update is from the frame before SetActive(false); the three inactive frames add none.
  EXPECT_EQ(m.updates, 1);
  EXPECT_EQ(world.Engine().FindObjectOfType<Marker>(), nullptr);
  e.SetActive(true);
  world.RunFrames(1);
  EXPECT_EQ(m.updates, 2);
}

TEST(EntityLifetime, AwakeWaitsForAnInactiveEntityToBecomeActive) {
  struct Woke : engine::Component {
    bool woke = false;
    void Awake() override { woke = true; }
  };
  TestWorld world;
  auto& e = world.Engine().CreateEntity();
  e.SetActive(false);
  auto& w = e.AddComponent<Woke>();
  // AddComponent on an inactive entity holds Awake back; SetActive(true) then runs it within the
  // call, with no frame needed.
  EXPECT_FALSE(w.woke);
  e.SetActive(true);
  EXPECT_TRUE(w.woke);
}

}  // namespace
