#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Entity.h"
#include "support/TestWorld.h"

namespace {
using testing_support::TestWorld;

struct Shape : engine::Component {};
struct Square : Shape {};
struct Circle : Shape {};
struct Other : engine::Component {};
// A second base ahead of Component, so the Shape inside sits at an offset
// from the start of the object: a query must hand out the adjusted pointer.
struct Tagged {
  virtual ~Tagged() = default;
  int tag = 7;
};
struct TaggedShape : Tagged, Shape {};

template <typename T>
std::vector<T*> All(const engine::Entity& e) {
  std::vector<T*> out;
  for (T* t : e.GetComponents<T>()) out.push_back(t);
  return out;
}

TEST(ComponentQuery, FindsEveryComponentOfATypeOrDerivedInTheOrderAdded) {
  TestWorld world;
  engine::Entity& e = world.Engine().CreateEntity("shapes");
  Square& square = e.AddComponent<Square>();
  e.AddComponent<Other>();
  Circle& circle = e.AddComponent<Circle>();
  EXPECT_EQ(All<Shape>(e), (std::vector<Shape*>{&square, &circle}));
  EXPECT_EQ(e.GetComponent<Shape>(), &square);
  EXPECT_EQ(e.GetComponent<Circle>(), &circle);
  EXPECT_EQ(e.GetComponent<TaggedShape>(), nullptr);
  EXPECT_TRUE(e.GetComponents<TaggedShape>().empty());
}

TEST(ComponentQuery, AComponentAddedAfterAQuerySeesTheNextQuery) {
  // The answers are kept per type; a newcomer must join every kept answer it belongs to.
  TestWorld world;
  engine::Entity& e = world.Engine().CreateEntity("shapes");
  EXPECT_EQ(e.GetComponent<Shape>(), nullptr);
  EXPECT_TRUE(e.GetComponents<Circle>().empty());
  Square& square = e.AddComponent<Square>();
  EXPECT_EQ(e.GetComponent<Shape>(), &square);
  EXPECT_TRUE(e.GetComponents<Circle>().empty());
  Circle& circle = e.AddComponent<Circle>();
  EXPECT_EQ(All<Shape>(e), (std::vector<Shape*>{&square, &circle}));
  EXPECT_EQ(All<Circle>(e), (std::vector<Circle*>{&circle}));
}

TEST(ComponentQuery, HandsOutThePointerAsTheTypeAskedFor) {
  TestWorld world;
  engine::Entity& e = world.Engine().CreateEntity("tagged");
  TaggedShape& both = e.AddComponent<TaggedShape>();
  Shape* asShape = e.GetComponent<Shape>();
  ASSERT_NE(asShape, nullptr);
  EXPECT_EQ(asShape, static_cast<Shape*>(&both));
  EXPECT_EQ(dynamic_cast<Tagged*>(asShape)->tag, 7);
  EXPECT_EQ(e.GetComponents<engine::Component>()[0], static_cast<engine::Component*>(&both));
}

TEST(ComponentQuery, EntitiesKeepTheirOwnAnswers) {
  TestWorld world;
  engine::Entity& a = world.Engine().CreateEntity("a");
  engine::Entity& b = world.Engine().CreateEntity("b");
  Square& onA = a.AddComponent<Square>();
  EXPECT_EQ(b.GetComponent<Shape>(), nullptr);
  Circle& onB = b.AddComponent<Circle>();
  EXPECT_EQ(a.GetComponent<Shape>(), &onA);
  EXPECT_EQ(b.GetComponent<Shape>(), &onB);
}

// The scene-wide lookups keep their answers up to date as components come
// and go, instead of searching again after every change.
TEST(SceneQuery, FindsWhatWasAddedAfterTheFirstLookupAndForgetsWhatWasDestroyed) {
  TestWorld world;
  engine::Engine& e = world.Engine();
  Square& first = e.CreateEntity("a").AddComponent<Square>();
  EXPECT_EQ(e.FindObjectsOfType<Shape>(), (std::vector<Shape*>{&first}));
  EXPECT_EQ(e.FindObjectOfType<Circle>(), nullptr);

  engine::Entity& b = e.CreateEntity("b");
  Circle& circle = b.AddComponent<Circle>();
  Square& second = e.CreateEntity("c").AddComponent<Square>();
  EXPECT_EQ(e.FindObjectsOfType<Shape>(), (std::vector<Shape*>{&first, &circle, &second}));
  EXPECT_EQ(e.FindObjectOfType<Circle>(), &circle);

  e.Destroy(b.Id());
  EXPECT_EQ(e.FindObjectsOfType<Shape>(), (std::vector<Shape*>{&first, &second})) << "destroyed reads as gone at once";
  world.RunFrames(1);
  EXPECT_EQ(e.FindObjectsOfType<Shape>(), (std::vector<Shape*>{&first, &second}));
  EXPECT_EQ(e.FindObjectOfType<Circle>(), nullptr);
  // Made again, perhaps where the old one lay in memory: found once, as the new one.
  Circle& again = e.CreateEntity("d").AddComponent<Circle>();
  EXPECT_EQ(e.FindObjectsOfType<Circle>(), (std::vector<Circle*>{&again}));
}

}  // namespace
