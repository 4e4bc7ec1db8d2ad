#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "support/TestWorld.h"

namespace {
using engine::Camera;

TEST(MainCamera, TheKeptAnswerFollowsCamerasSwitchedRetaggedAndDestroyed) {
  // The main camera is the first enabled one tagged "MainCamera", else the
  // first enabled one; the answer is kept between asks, so every change it
  // depends on must reach it.
  testing_support::TestWorld world;
  engine::Engine& engine = world.Engine();
  Camera& plain = engine.CreateEntity("plain").AddComponent<Camera>();
  engine::Entity& taggedEntity = engine.CreateEntity("tagged");
  taggedEntity.SetTag("MainCamera");
  Camera& tagged = taggedEntity.AddComponent<Camera>();
  EXPECT_EQ(Camera::MainOf(engine), &tagged);

  tagged.SetEnabled(false);
  EXPECT_EQ(Camera::MainOf(engine), &plain) << "a disabled camera is not the main one";
  tagged.SetEnabled(true);
  EXPECT_EQ(Camera::MainOf(engine), &tagged);

  taggedEntity.SetTag("Untagged");
  EXPECT_EQ(Camera::MainOf(engine), &plain) << "without the tag, the first enabled camera";
  taggedEntity.SetTag("MainCamera");
  EXPECT_EQ(Camera::MainOf(engine), &tagged);

  taggedEntity.SetActive(false);
  EXPECT_EQ(Camera::MainOf(engine), &plain);
  taggedEntity.SetActive(true);
  engine.Destroy(taggedEntity.Id());
  EXPECT_EQ(Camera::MainOf(engine), &plain) << "one being destroyed is gone at once";
  world.RunFrames(1);
  EXPECT_EQ(Camera::MainOf(engine), &plain);

  // Another engine asks afresh, whatever the first one kept.
  testing_support::TestWorld other;
  EXPECT_EQ(Camera::MainOf(other.Engine()), nullptr);
}

}  // namespace
