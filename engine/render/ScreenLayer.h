#pragma once

namespace engine {

class Engine;
class Painter;

// Something drawn over the world in screen space (the UI canvas, the
// clients' overlays), after the world, in ascending Order.
class ScreenLayer {
 public:
  virtual ~ScreenLayer() = default;
  virtual int Order() const { return 0; }
  virtual void DrawScreen(Engine& engine, Painter& painter) = 0;
};

}  // namespace engine
