#pragma once

namespace engine {

// Scene loading by build index on the current engine, as components use it.
class SceneManager {
 public:
  // Deferred: the load happens at the end of the frame.
  static void LoadScene(int buildIndex);
  static int ActiveSceneIndex();
};

}  // namespace engine
