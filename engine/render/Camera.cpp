/*
 * Converts between screen pixels, viewport fractions and world units for an orthographic view, and
 * finds the main camera. Pixels are divided by the screen size into viewport fractions, which
 * OnView spreads around the entity's position; WorldToScreenPoint runs the same steps backwards.
 * The view takes no account of rotation.
 */
#include "engine/render/Camera.h"

#include "engine/core/Engine.h"

namespace engine {

float Camera::Aspect() const {
  const Engine& e = GetEngine();
  // A screen without height counts as square, which avoids a division by zero.
  return e.ScreenHeight() > 0 ? static_cast<float>(e.ScreenWidth()) / static_cast<float>(e.ScreenHeight()) : 1.0f;
}

namespace {
// A viewport point seen from `p` with a view of half sizes halfW by halfH.
Vector3 OnView(Vector3 p, float halfW, float halfH, Vector3 v) {
  // 0.5 is the centre: with halfW 2.5, v.x of 0, 0.5 and 1 gives p.x - 2.5, p.x and p.x + 2.5.
  return {p.x + (v.x - 0.5f) * 2.0f * halfW, p.y + (v.y - 0.5f) * 2.0f * halfH, p.z + v.z};
}
}  // namespace

Vector3 Camera::ViewportToWorldPoint(Vector3 v) const {
  const Vector3 p = GetEntity().GetTransform().Position();
  const float halfH = orthographicSize;
  const float halfW = orthographicSize * Aspect();
  return OnView(p, halfW, halfH, v);
}

Camera::Corners Camera::ViewportCorners(float z) const {
  const Vector3 p = GetEntity().GetTransform().Position();
  const float halfH = orthographicSize;
  const float halfW = orthographicSize * Aspect();
  return {OnView(p, halfW, halfH, {0.0f, 0.0f, z}), OnView(p, halfW, halfH, {1.0f, 1.0f, z})};
}

Vector2 Camera::ScreenToWorldPoint(Vector2 px) const {
  const Engine& e = GetEngine();
  const Vector3 w = ViewportToWorldPoint({px.x / static_cast<float>(e.ScreenWidth()),
                                          px.y / static_cast<float>(e.ScreenHeight()), 0.0f});
  return w.XY();
}

Vector2 Camera::WorldToScreenPoint(Vector3 world) const {
  const Engine& e = GetEngine();
  const Vector3 p = GetEntity().GetTransform().Position();
  const float halfH = orthographicSize;
  const float halfW = orthographicSize * Aspect();
  const float vx = (world.x - p.x) / (2.0f * halfW) + 0.5f;
  const float vy = (world.y - p.y) / (2.0f * halfH) + 0.5f;
  return {vx * static_cast<float>(e.ScreenWidth()), vy * static_cast<float>(e.ScreenHeight())};
}

float Camera::PixelsPerUnit() const {
  // A 960 pixel high screen with size 5 shows 10 units, so 96 pixels each.
  return static_cast<float>(GetEngine().ScreenHeight()) / (2.0f * orthographicSize);
}

Camera* Camera::Main() { return Engine::HasCurrent() ? MainOf(Engine::Current()) : nullptr; }

Camera* Camera::MainOf(const Engine& engine) {
  // Asked many times a frame: the answer is kept while the engine's lookups
  // stand (a camera enabled or disabled, or a tag changed, moves them too).
  thread_local struct {
    std::uint64_t foundAt = 0;  // no engine's version
    Camera* camera = nullptr;
  } kept;
  // A null result is kept as well, so a scene without a camera is not searched again until the
  // version moves.
  if (kept.foundAt == engine.LookupVersion()) return kept.camera;
  // Two passes, so that a tagged camera wins even over an untagged one that the search would meet
  // earlier.
  Camera* found = engine.FindObjectOfType<Camera>(
      [](const Camera* c) { return c->Enabled() && c->GetEntity().CompareTag("MainCamera"); });
  if (found == nullptr) found = engine.FindObjectOfType<Camera>([](const Camera* c) { return c->Enabled(); });
  kept = {engine.LookupVersion(), found};
  return found;
}

}  // namespace engine
