#pragma once

namespace engine {
class Engine;
}

namespace dropshaft {

// Told of every scene build, just before and just after the scene's
// entities are made (the old scene's are gone by then).
class SceneObserver {
 public:
  virtual ~SceneObserver() = default;
  virtual void BeforeBuild(engine::Engine& engine, int buildIndex) = 0;
  virtual void AfterBuild(engine::Engine& engine, int buildIndex) = 0;
};

// Puts the program's scenes in the build: the scene builders by build index.
// The run boots build index 0. An observer, when given, must outlive the
// engine's scenes.
void RegisterScenes(engine::Engine& engine, SceneObserver* observer = nullptr);

// The build index the run starts in.
inline constexpr int BootSceneIndex = 0;

}  // namespace dropshaft
